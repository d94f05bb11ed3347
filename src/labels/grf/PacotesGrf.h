#pragma once

// The database side of the graphics upload, on "Data_Base": the queries of the package and
// file screens and the history of files sent. IN-clause keys: 99 = the layouts of the calling
// screen (filled by the caller), 1 = the packages chosen.

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

namespace fl::db {
class Query;
}

namespace fl::labels::grf {

inline constexpr int kChaveLayouts = 99;
inline constexpr int kChavePacotes = 1;

namespace sql {
extern const char *const Q_Grf;
extern const char *const Q_Layout;
extern const char *const Q_ExpGRF;
extern const char *const Q_GrfItem;
extern const char *const Q_ArqGRF;
extern const char *const InsereHistorico;
} // namespace sql

// Reopens Q_ExpGRF (its SQL set by the caller) and gives the packages the listed layouts
// need, each once.
QSet<qint64> pacotesDosLayouts(fl::db::Query &Q_ExpGRF);

// Clears key 1 and lists the packages under it.
void listaPacotesEscolhidos(const QList<qint64> &pacotes);

// The stored content of a file, read with Q_ArqGRF (its SQL set by the caller), as UTF-8 bytes,
// unchanged. Throws fl::db::DbError when the file no longer exists.
QByteArray conteudoArquivo(fl::db::Query &Q_ArqGRF, qint64 idArquivo);

// One history row for a file sent: next value of the history sequence, the file, its package
// and name, the server's date, the database user, the workstation and the port. Statements
// commit by themselves.
struct EnvioRegistrado {
    qint64 idArquivo = 0;
    QString descricaoPacote;
    QString nomeArquivo;
    QString porta;
};
void registraEnvio(const EnvioRegistrado &envio);

} // namespace fl::labels::grf
