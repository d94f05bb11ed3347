/*
 * Builds a complete demo plant in a new SQLite file and later reads such a database back to
 * suggest barcodes worth trying. The build checks its arguments before touching the disk, creates
 * the tables, passes one Context (connection, today's date, workstation, seed) through the insert
 * steps inside a transaction, and only then adds indexes, triggers and passwords. The suggestions
 * are found by querying for rows in a given state, so they depend on what the insert steps left
 * behind, above all the history step. Database errors leave both functions as Error. A helper
 * supplies the workstation name when the caller gives none.
 */
#include "hostdb/DemoPlant.h"

#include "hostdb/DemoEstacao.h"
#include "hostdb/DemoInternal.h"
#include "hostdb/Users.h"

#include "platform/db/OracleDate.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSysInfo>

namespace hostdb {

using namespace detail;
using namespace detail::demo;

// Prefers the name of the remote client, which Windows remote sessions put in the environment, and
// falls back to this computer's name. With "PC-07" the result is "PC-07"; with "Console", a local
// session, it is the host name.
QString defaultTerminalName()
{
    const QString client = qEnvironmentVariable("ClientName");
    const QString trimmed = client.trimmed();
    // Names that cannot identify a workstation are turned down: blank, shorter than 4 characters,
    // the two fixed words (compared with case), or holding a question mark or character 0xFF.
    const bool useComputer = trimmed.isEmpty() || trimmed == QLatin1String("Console")
                             || trimmed == QLatin1String("MS Sans Serif") || trimmed.size() < 4
                             || client.contains(QLatin1Char('?')) || client.contains(QChar(0xFF));
    if (!useComputer)
        return client.toUpper();
    // Cut to 15 characters, the length limit of a NetBIOS computer name: "balanca-expedicao-02"
    // becomes "BALANCA-EXPEDIC".
    return QSysInfo::machineHostName().left(15).toUpper();
}

// Throws Error on bad arguments or a failed build. The result carries the row counts, the duration
// and the passwords generated here, which the caller must keep if they are to be known later.
DemoResult buildDemoPlant(const QString &path, const DemoOptions &options)
{
    // An in-memory database would vanish when the connection is closed at the end, leaving the
    // caller with nothing.
    if (path.isEmpty() || path == QLatin1String(":memory:"))
        throw Error("the demo plant needs a file");
    // An existing file is never opened, so a build cannot mix its rows with those of another
    // database.
    if (QFileInfo::exists(path))
        throw Error(QStringLiteral("%1 already exists").arg(path).toStdString());
    if (options.boxes < 0)
        throw Error("the number of boxes cannot be negative");
    QElapsedTimer timer;
    timer.start();

    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        // SQLite normally hands back a connection even when opening fails. The message is copied
        // from it first, because closing frees it.
        const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        sqlite3_close(db);
        throw Error(QStringLiteral("cannot create %1: %2").arg(path, msg).toStdString());
    }
    DemoResult result;
    try {
        // A bulk load nobody else sees: no journal, no syncing, one transaction; indexes and
        // triggers come after the data.
        execScript(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF; PRAGMA temp_store=MEMORY;"
                       "PRAGMA cache_size=-262144; PRAGMA locking_mode=EXCLUSIVE;");
        installPackages(db);
        createTables(db);

        // Rounding down drops the time of day, for example 45000.73 to 45000, so the insert steps
        // can add fractions of a day to a known midnight. A blank workstation name counts as not
        // given.
        Context c{db, std::floor(fl::db::toOracleDate(fl::db::ServerClock::now())),
                  options.terminalName.trimmed().isEmpty() ? defaultTerminalName() : options.terminalName.trimmed().toUpper(),
                  options.seed};
        execScript(db, "BEGIN");
        // The order follows the dependencies: the layouts step updates the company row, and the
        // history step picks from the boxes and pallets that insertBoxes made.
        insertReference(c);
        insertStation(c);
        insertLayouts(c);
        const BoxCounts counts = insertBoxes(c, options.boxes);
        insertHistory(c);
        execScript(db, "COMMIT");
        // Building each index once over the loaded tables costs less than updating it at every
        // insert, and triggers created now do not fire for the demo rows.
        createIndexesAndTriggers(db);
        // Comes after the indexes because it collects the statistics by which the query planner
        // chooses among them.
        execScript(db, "ANALYZE");

        // Users and the role. Passwords given by the caller, or generated and handed back once.
        for (const char *user : {"TARVO", "SUPERVISOR", "OPERADOR"}) {
            // A password given by the caller is used for all three users and not returned.
            // Otherwise each user gets a different one, and the result's map is the only place
            // this function hands it back.
            QString password = options.userPassword;
            if (password.isEmpty()) {
                password = randomPassword(10);
                result.userPasswords.insert(QString::fromLatin1(user), password);
            }
            setUserPassword(db, QString::fromLatin1(user), password);
        }
        // The role's password is generated on every build, even when the caller chose the one for
        // the users.
        result.rolePassword = randomPassword(29);
        setRolePassword(db, QStringLiteral("TARVO_USER"), result.rolePassword);

        // Exclusive locking must end before WAL is switched on: a connection that enters WAL in
        // exclusive mode cannot go back to normal locking while WAL lasts. The WAL setting is
        // stored in the file and so holds for later connections, while the other two settings
        // belong to this connection.
        execScript(db, "PRAGMA locking_mode=NORMAL; PRAGMA synchronous=NORMAL;");
        execScript(db, "PRAGMA journal_mode=WAL;");
        result.boxes = counts.boxes;
        result.pallets = counts.pallets;
        result.terminalName = c.terminal;
    } catch (const SqlError &e) {
        // Both handlers close the connection, since no owner object does it. Only a database error
        // is reworded; anything else goes on unchanged.
        sqlite3_close(db);
        throw Error(QStringLiteral("demo plant: %1").arg(e.message()).toStdString());
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
    result.seconds = static_cast<double>(timer.elapsed()) / 1000.0;
    return result;
}

// Reads only, and returns the entries in the order written here. A query that finds nothing drops
// its entry, so the list's length depends on the data. Pallet barcodes start with P, chambers with
// C and addresses with E; box numbers have no prefix.
QList<SampleLabel> sampleLabels(sqlite3 *db)
{
    QList<SampleLabel> out;
    auto one = [&](const char *sql) -> QString {
        Stmt q(db, sql);
        return q.step() ? q.text(0) : QString();
    };
    // An empty barcode means that the query found no row. Callers must therefore test the key
    // before adding a prefix, as a lone "P" would pass for a real label.
    auto add = [&](const QString &what, const QString &barcode) {
        if (!barcode.isEmpty())
            out.append({what, barcode});
    };
    try {
        const QString open = one(R"(SELECT ID_PALLET FROM "TARVO_PCP.PALLET"
                                     WHERE ORIGEM = 'E' AND SITUACAO = 'I' AND TIPO = 'N' AND CODIGO_CLIENTE IS NULL
                                       AND ID_ORDEM_VENDA IS NULL ORDER BY ID_PALLET LIMIT 1)");
        add(QStringLiteral("open pallet (read it first)"), open.isEmpty() ? QString() : QLatin1Char('P') + open);
        if (!open.isEmpty()) {
            // Up to three of the newest boxes that can still go on the pallet: of its product, on
            // no pallet, not cancelled, not shipped and not tied to an order.
            Stmt q(db, R"(SELECT L.NUMERO_CAIXA, P.CODIGO_PRODUTO, L.PESO, L.DATA_PRODUCAO
                            FROM "TARVO_PCP.LOTE_ENTRADA" L
                            JOIN "TARVO_VEN.PRODUTO" P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
                           WHERE L.ID_PALLET IS NULL AND L.CANCELADO = 0 AND L.EXPEDIDO = 0 AND L.ID_ITEM_PEDIDO_LOTE IS NULL
                             AND L.SEQUENCIAL_PRODUTO = (SELECT SEQUENCIAL_PRODUTO FROM "TARVO_PCP.PALLET" WHERE ID_PALLET = ?)
                           ORDER BY L.ID_LOTE_ENTRADA DESC LIMIT 3)");
            q.bind(1, open);
            bool first = true;
            while (q.step()) {
                add(QStringLiteral("free box of the open pallet's product"), q.text(0));
                if (first) {
                    // The same box as the full 32-character label: product, weight in grams,
                    // production date (DDMMYY), box number.
                    const QDate d = fl::db::fromOracleDate(q.real(3)).date();
                    // Fixed widths make up the label: 8 digits of product, 6 of weight, 6 of date,
                    // then the box number. Product 101 at 18.5 kg made on 5 March 2024 gives
                    // 00000101, 018500 and 050324. Padding does not shorten, so a weight of 1000
                    // kg or more would need a seventh digit and shift the rest.
                    const QString full = QStringLiteral("%1%2%3%4")
                                             .arg(q.text(1).toLongLong(), 8, 10, QLatin1Char('0'))
                                             .arg(std::llround(q.real(2) * 1000), 6, 10, QLatin1Char('0'))
                                             .arg(d.toString(QStringLiteral("ddMMyy")), q.text(0));
                    add(QStringLiteral("the same box, full label"), full);
                    first = false;
                }
            }
        }
        // Product 8 is fixed in the query, so the entry's text holds as long as the open pallet
        // above is of another product.
        add(QStringLiteral("free box of another product (refused on that pallet)"),
            one(R"(SELECT L.NUMERO_CAIXA FROM "TARVO_PCP.LOTE_ENTRADA" L
                    WHERE L.ID_PALLET IS NULL AND L.CANCELADO = 0 AND L.EXPEDIDO = 0 AND L.SEQUENCIAL_PRODUTO = 8
                    ORDER BY L.ID_LOTE_ENTRADA DESC LIMIT 1)"));
        add(QStringLiteral("box already on another open pallet"),
            one(R"(SELECT L.NUMERO_CAIXA FROM "TARVO_PCP.LOTE_ENTRADA" L JOIN "TARVO_PCP.PALLET" P ON P.ID_PALLET = L.ID_PALLET
                    WHERE P.SITUACAO = 'I' AND P.ORIGEM = 'E' AND P.SEQUENCIAL_PRODUTO = 2 LIMIT 1)"));
        // Takes the lowest id, whereas insertHistory puts the complete pallet with the highest id
        // at an address.
        const QString complete = one(R"(SELECT ID_PALLET FROM "TARVO_PCP.PALLET" WHERE SITUACAO = 'C' AND ORIGEM = 'E' ORDER BY ID_PALLET LIMIT 1)");
        add(QStringLiteral("complete pallet (closes when read; can be addressed)"), complete.isEmpty() ? QString() : QLatin1Char('P') + complete);
        const QString closed = one(R"(SELECT ID_PALLET FROM "TARVO_PCP.PALLET" WHERE SITUACAO = 'E' AND ID_ENDERECO_ALMOXARIFADO IS NOT NULL
                                       ORDER BY ID_PALLET DESC LIMIT 1)");
        add(QStringLiteral("closed pallet"), closed.isEmpty() ? QString() : QLatin1Char('P') + closed);
        add(QStringLiteral("shipped box"),
            one(R"(SELECT NUMERO_CAIXA FROM "TARVO_PCP.LOTE_ENTRADA" WHERE EXPEDIDO = 1 ORDER BY ID_LOTE_ENTRADA DESC LIMIT 1)"));
        add(QStringLiteral("cancelled box"),
            one(R"(SELECT NUMERO_CAIXA FROM "TARVO_PCP.LOTE_ENTRADA" WHERE CANCELADO = 1 ORDER BY ID_LOTE_ENTRADA DESC LIMIT 1)"));
        add(QStringLiteral("reversed box (label lookup)"),
            one(R"(SELECT NUMERO_CAIXA FROM "TARVO_PCP.LOTE_ENTRADA_ESTORNO" ORDER BY ID_LOTE_ENTRADA DESC LIMIT 1)"));
        const QString camara = one(R"(SELECT ID_CAMARA FROM "TARVO_MAT.CAMARA" WHERE ATIVO = 1 ORDER BY ID_CAMARA LIMIT 1)");
        add(QStringLiteral("chamber label"), camara.isEmpty() ? QString() : QLatin1Char('C') + camara);
        const QString endereco = one(R"(SELECT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_MAT.ENDERECO_ALMOXARIFADO"
                                         WHERE TIPO_ENDERECO = 'U' AND ALOCADO = 0 AND SITUACAO <> 'B' AND ATIVO = 1 ORDER BY 1 LIMIT 1)");
        add(QStringLiteral("free single address label"), endereco.isEmpty() ? QString() : QLatin1Char('E') + endereco);
        const QString blocked = one(R"(SELECT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_MAT.ENDERECO_ALMOXARIFADO" WHERE SITUACAO = 'B' LIMIT 1)");
        add(QStringLiteral("blocked address label"), blocked.isEmpty() ? QString() : QLatin1Char('E') + blocked);
        // Addressing, transfer and label lookup.
        auto rotulo = [&](const QString &what, QChar prefix, const char *sql) {
            // The key is tested before the prefix is added, for the reason given at add.
            const QString key = one(sql);
            add(what, key.isEmpty() ? QString() : prefix + key);
        };
        // Free room is found by counting the pallets that point to the address against its number
        // of positions, not from the ALOCADO flag. A null mixing flag counts as allowed.
        rotulo(QStringLiteral("collective address label (4 pallets)"), QLatin1Char('E'),
               R"(SELECT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_MAT.ENDERECO_ALMOXARIFADO" E
                   WHERE TIPO_ENDERECO = 'C' AND SITUACAO <> 'B' AND ATIVO = 1 AND COALESCE(PERMITE_MISTURAR_PRODUTOS, 1) = 1
                     AND (SELECT COUNT(*) FROM "TARVO_PCP.PALLET" P WHERE P.ID_ENDERECO_ALMOXARIFADO = E.ID_ENDERECO_ALMOXARIFADO)
                         < NUMERO_POSICOES ORDER BY 1 LIMIT 1)");
        // Only an explicit 0 matches here; addresses with a null flag fall under the query above.
        rotulo(QStringLiteral("one-product collective address label"), QLatin1Char('E'),
               R"(SELECT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_MAT.ENDERECO_ALMOXARIFADO"
                   WHERE TIPO_ENDERECO = 'C' AND SITUACAO <> 'B' AND PERMITE_MISTURAR_PRODUTOS = 0 ORDER BY 1 LIMIT 1)");
        rotulo(QStringLiteral("free floor area label"), QLatin1Char('E'),
               R"(SELECT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_MAT.ENDERECO_ALMOXARIFADO" WHERE TIPO_ENDERECO = 'L' ORDER BY 1 LIMIT 1)");
        rotulo(QStringLiteral("occupied single address label"), QLatin1Char('E'),
               R"(SELECT ID_ENDERECO_ALMOXARIFADO FROM "TARVO_MAT.ENDERECO_ALMOXARIFADO" WHERE TIPO_ENDERECO = 'U' AND ALOCADO = 1
                   ORDER BY 1 LIMIT 1)");
        rotulo(QStringLiteral("stored pallet (exit takes it out of its address)"), QLatin1Char('P'),
               R"(SELECT ID_PALLET FROM "TARVO_PCP.PALLET" WHERE SITUACAO IN ('C', 'I') AND ID_ENDERECO_ALMOXARIFADO IS NOT NULL
                   ORDER BY ID_PALLET LIMIT 1)");
        // insertHistory writes blocking, disqualification and movements for the same box, so
        // looking for the blocking rows is enough to find it.
        add(QStringLiteral("box with blocking, disqualification and movements (label lookup)"),
            one(R"(SELECT L.NUMERO_CAIXA FROM "TARVO_PCP.LOTE_ENTRADA" L
                    WHERE EXISTS (SELECT 1 FROM "TARVO_PCP.HIST_BLOQUEIO_LOTE_ENTRADA" H WHERE H.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA)
                    LIMIT 1)"));
        // The invoice is matched through the order, so any box of an invoiced order can be
        // returned, not just the one that insertHistory started from.
        add(QStringLiteral("shipped and invoiced box (label lookup)"),
            one(R"(SELECT L.NUMERO_CAIXA FROM "TARVO_PCP.LOTE_ENTRADA" L
                    JOIN "TARVO_VEN.ITEM_PEDIDO_LOTE" IPL ON IPL.ID_ITEM_PEDIDO_LOTE = L.ID_ITEM_PEDIDO_LOTE
                    JOIN "TARVO_VEN.ITEM_PEDIDO" IP ON IP.SEQUENCIAL_ITEM_PEDIDO = IPL.SEQUENCIAL_ITEM_PEDIDO
                    JOIN "TARVO_MAT.NOTA_SAIDA" NS ON NS.SEQUENCIAL_PEDIDO = IP.SEQUENCIAL_PEDIDO LIMIT 1)"));
        add(QStringLiteral("box consumed in a production order (label lookup)"),
            one(R"(SELECT L.NUMERO_CAIXA FROM "TARVO_PCP.LOTE_ENTRADA" L
                    JOIN "TARVO_PEC.PESAGEM_DESOSSA" PD ON PD.ID_LOTE_ENTRADA = L.ID_LOTE_ENTRADA LIMIT 1)"));
        add(QStringLiteral("received box (label lookup)"),
            one(R"(SELECT NUMERO_CAIXA FROM "TARVO_PCP.LOTE_ENTRADA" WHERE ID_ITEM_RECEPCAO_PRODUTO IS NOT NULL LIMIT 1)"));
        // Stays inside the try block so that a database error in the station's queries also
        // reaches the caller as Error.
        appendStationSamples(db, out);
    } catch (const SqlError &e) {
        throw Error(e.message().toStdString());
    }
    return out;
}

} // namespace hostdb
