#pragma once

// Per-connection state of the host packages and the registration helpers shared by the
// package sources.

#include "hostdb/SqlUtil.h"

#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace hostdb::detail {

struct Inconsistencia {
    QString chave;
    QString especie;
    QString documento;
    QString descricao;
};

// What a database session remembers between calls: the package variables of the host's
// packages. One per connection, destroyed with it.
struct SessionState {
    explicit SessionState(sqlite3 *connection) : db(connection) {}
    ~SessionState();

    sqlite3 *db;
    double empresa = 1;                         // tarvo.pkg_tarvo
    bool nlsSet = false;                        // tarvo.set_nls_parameters
    QStringList roles;                          // roles enabled by set_role
    std::vector<Inconsistencia> inconsistencias; // tarvo_fis.pkg_inconsistencia_contabil
    // tarvo_pcp.pkg_lote_entrada package variables.
    std::optional<double> cancelandoImpressao;
    std::optional<QString> motivoNaoImpressao;
    // Set while a reversal moves a box out of LOTE_ENTRADA (lets the delete through).
    bool estornando = false;
};

using SessionPtr = std::shared_ptr<SessionState>;

// The state of the function being called.
SessionState &session(sqlite3_context *ctx);

// Whether box deletes are allowed right now: 0 no, 1 undoing a failed label, 2 reversal.
int exclusaoCaixa(const SessionState &s);

using SqlFunction = void (*)(sqlite3_context *, int, sqlite3_value **);

// Registers one SQL function with the session as its user data. Flags: SQLITE_DIRECTONLY for
// procedures with side effects, SQLITE_INNOCUOUS for readers used in triggers and views.
void registerFunction(sqlite3 *db, const SessionPtr &state, const char *name, int nArg, int flags,
                      SqlFunction fn);

// Runs a procedure body inside its own savepoint: on a refusal or a failed statement everything
// it did is rolled back and the caller gets the error; on success the result (null for a
// procedure) is set.
void runProcedure(sqlite3_context *ctx, const std::function<QVariant(sqlite3 *db)> &body);

// Runs a function body (no savepoint: functions only read).
void runFunction(sqlite3_context *ctx, const std::function<QVariant(sqlite3 *db)> &body);

// A product pallet of a pallet screen is complete ('C') while it holds its product's full-pallet
// quantity of boxes in stock, and incomplete ('I') below it (tarvo_pcp.pkg_pallet's rule, also
// applied when a box leaves production).
void atualizaSituacaoPallet(sqlite3 *db, qint64 pallet);

// Registration of each package group (one per source file).
void registerSessionPackages(sqlite3 *db, const SessionPtr &state);
void registerPalletPackages(sqlite3 *db, const SessionPtr &state);
void registerProductionPackages(sqlite3 *db, const SessionPtr &state);
void registerAuthFunctions(sqlite3 *db, const SessionPtr &state);

// Schema parts embedded at build time, in file-name order.
struct SchemaPart {
    const char *name;
    const char *sql;
};
extern const SchemaPart kSchemaParts[];
extern const int kSchemaPartCount;
// The PL/pgSQL of the packages on a PostgreSQL server (pg/*.sql), in file-name order.
extern const SchemaPart kPgPackageParts[];
extern const int kPgPackagePartCount;

// Tables, views and fixed rows; then indexes and triggers (the demo generator loads its bulk
// data in between).
void createTables(sqlite3 *db);
void createIndexesAndTriggers(sqlite3 *db);

} // namespace hostdb::detail
