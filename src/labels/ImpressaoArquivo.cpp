/*
 * Creates label files in a temporary folder of the process, fills them with Windows-1252 text and
 * prints them, either by sending their content to a port or by handing the file to the spooler.
 * The path from criaArquivoEtiqueta, whose name comes from the cleaned box number, is the one to
 * write to and then to print. Writing reports failure by exception, while the two print functions
 * report through the job's message and their return value. The folder is the state shared between
 * calls, and a mutex guards it.
 */
#include "labels/ImpressaoArquivo.h"

#include "labels/ErroEtiqueta.h"
#include "labels/TextoCampo.h"
#include "labels/U_EtiquetaZPL.h"
#include "platform/devices/CupsPrinting.h"
#include "platform/devices/PrinterTransport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <memory>
#include <mutex>

namespace fl::labels {

namespace {

constexpr int kTentativasArquivo = 10;
constexpr int kTamanhoNumeroArquivo = 40;

// Splits a text into lines at CR LF, LF or a lone CR, as a text-file reader does.
QStringList linhasDoTexto(const QString &texto)
{
    QStringList linhas;
    QString atual;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            linhas << atual;
            atual.clear();
            // CR LF is one break, so its LF is skipped; otherwise "A\r\nB" would give an empty
            // line between A and B.
            if (c == QLatin1Char('\r') && i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\n'))
                ++i;
            continue;
        }
        atual += c;
    }
    // Text after the last break is a line of its own, but a final break adds none: "A\r\n" gives
    // one line.
    if (!atual.isEmpty())
        linhas << atual;
    return linhas;
}

} // namespace

QString pastaArquivosEtiqueta()
{
    static std::mutex mutex;
    static std::unique_ptr<QTemporaryDir> pasta;
    std::lock_guard lock(mutex);
    // The folder is checked on each call because it can be deleted while the process runs. A
    // replacement gets another random name, so paths handed out earlier do not point into it.
    if (!pasta || !pasta->isValid() || !QFileInfo::exists(pasta->path())) {
        // QTemporaryDir creates the folder readable and writable by its owner only.
        pasta = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/floorline-etiquetas-XXXXXX"));
        // The invalid object stays in `pasta`, so the next call tries again.
        if (!pasta->isValid())
            return {};
        QFile::setPermissions(pasta->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    return pasta->path();
}

QString numeroCaixaParaArquivo(const QString &numeroCaixa)
{
    QString limpo;
    // One character in gives one character out, so "12/34.5" becomes "12_34_5"; accented letters
    // are replaced too.
    for (const QChar c : numeroCaixa.trimmed()) {
        const bool seguro = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('-') || c == QLatin1Char('_');
        limpo += seguro ? c : QLatin1Char('_');
    }
    limpo.truncate(kTamanhoNumeroArquivo);
    // Only an empty or blank number gets here empty, since replaced characters leave '_' behind.
    return limpo.isEmpty() ? QStringLiteral("SEM_NUMERO") : limpo;
}

QString criaArquivoEtiqueta(const QString &numeroCaixa)
{
    const QString pasta = pastaArquivosEtiqueta();
    if (pasta.isEmpty())
        return {};
    const QString base = QStringLiteral("etiqueta_") + numeroCaixaParaArquivo(numeroCaixa);
    QString nome = base;
    // Eleven names are tried: the plain one, the one with the time, then the time followed by _1
    // to _9. The name built after the last failure is not used.
    for (int tentativa = 0; tentativa <= kTentativasArquivo; ++tentativa) {
        QFile arquivo(pasta + QLatin1Char('/') + nome);
        // NewOnly makes the open fail when the file exists, so checking and creating are one step
        // and two jobs cannot receive the same file.
        if (arquivo.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
            return arquivo.fileName();
        nome = base + QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy_HH_mm_ss"));
        if (tentativa > 0)
            nome += QLatin1Char('_') + QString::number(tentativa);
    }
    return {};
}

void gravaArquivoEtiqueta(const QString &caminho, const QStringList &linhas)
{
    // All lines are encoded first, so that one comparison of the written size detects a partial
    // write.
    QByteArray dados;
    for (const QString &linha : linhas)
        dados += fl::devices::toWindows1252(linha) + QByteArrayLiteral("\r\n");
    QFile arquivo(caminho);
    // The flush pushes Qt's buffer out here, so a full disk, for example, is noticed while the
    // error can still be thrown.
    if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate) || arquivo.write(dados) != dados.size() || !arquivo.flush())
        throw ErroEtiqueta(QStringLiteral("Problemas ao gravar o arquivo de impressão \"") + caminho + QStringLiteral("\"!"),
                           arquivo.errorString());
}

bool ImprimeArquivoPorta(const QString &arquivo, const QString &porta, MensagemJob &msg)
{
    using namespace fl::devices;
    if (!QFileInfo::exists(arquivo))
        return false;
    // Logs the technical cause, shows the operator text and returns false, so each failing step
    // can end with `return falha(...)`.
    auto falha = [&](const QString &texto, const QString &detalhe = {}) {
        if (!detalhe.isEmpty())
            qCWarning(lcLabelMessages).noquote() << "printer port" << porta << ":" << detalhe;
        msg.mostra(texto, kFonteErroLayout, true);
        return false;
    };

    QFile entrada(arquivo);
    if (!entrada.open(QIODevice::ReadOnly))
        return falha(QStringLiteral("Problemas ao acessar o arquivo de impressão \"") + arquivo + QStringLiteral("\"!"),
                     entrada.errorString());
    const QByteArray bruto = entrada.readAll();
    // readAll returns whatever it could read, so only the error state tells a partial read from a
    // complete one.
    if (entrada.error() != QFileDevice::NoError)
        return falha(QStringLiteral("Problemas ao ler o arquivo de impressão \"") + arquivo + QStringLiteral("\"!"),
                     entrada.errorString());
    entrada.close();

    // A label file of several lines reaches a port printer as one line: ZPL needs no breaks.
    const QString texto = linhasDoTexto(fromWindows1252(bruto)).join(QString());
    // A file holding nothing but line breaks also ends here, as the breaks were dropped by the
    // join.
    if (texto.isEmpty())
        return true;

    const QString erroConexao = QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !");
    const PrinterPort destino = classifyPrinterPort(porta, true);
    // ImprimeRawSpooler receives the text without the CR LF that the two other routes append here.
    if (destino.channel == PrinterChannel::RawSpooler) {
        QString erro;
        if (!ImprimeRawSpooler(porta, texto, &erro))
            return falha(erroConexao, erro);
        return true;
    }
    if (destino.channel == PrinterChannel::CurrentPrinter) {
        const DeliveryResult r = printTextOnCurrentPrinter(texto + QStringLiteral("\r\n"));
        if (!r.ok)
            return falha(erroConexao, r.error);
        return true;
    }
    PrinterDevice dispositivo;
    DeliveryResult r = dispositivo.open(porta);
    if (!r.ok)
        return falha(QStringLiteral("Problemas ao abrir a porta ") + porta + QStringLiteral(" da impressora !"), r.error);
    r = dispositivo.write(toWindows1252(texto) + QByteArrayLiteral("\r\n"));
    if (!r.ok) {
        // The port is released before the message, which holds the job until the operator closes
        // it. The result of this close is ignored so that the write error is the one reported.
        dispositivo.close();
        return falha(QStringLiteral("Problemas ao enviar dados para a impressora !"), r.error);
    }
    // A failed close counts as not printed, even though the write succeeded.
    r = dispositivo.close();
    if (!r.ok)
        return falha(QStringLiteral("Problemas ao fechar a conexão com a impressora !"), r.error);
    return true;
}

int ImprimeArquivoSpooler(const QString &arquivo, const QString &impressora, MensagemJob &msg)
{
    using namespace fl::devices;
    const QString nome = impressora.isEmpty() ? effectiveCurrentPrinter() : impressora;
    const SpoolResult r = spoolFile(nome, QStringLiteral("Spooler Document Name"), arquivo);
    if (r.ok)
        return 0;
    const QString codigo = QString::number(r.errorCode);
    QString texto;
    // There is no default case, so a step added to the enumeration needs its own text here or the
    // message would be empty. The Open and None text carries no code; there the cause goes to the
    // log.
    switch (r.step) {
    case SpoolResult::Step::Open:
    case SpoolResult::Step::None:
        texto = QStringLiteral("Impressora Padrão não localizada !\rCaso não exista impressora Padrão Instale uma ou use "
                               "impressão diretamente para porta da Impressora selecionando por exemplo a porta \"LPT1\"!");
        break;
    case SpoolResult::Step::Add:
        texto = QStringLiteral("Problemas ao adicionar a impressão na fila de Impressão!\r\rCódigo Técnico do Erro => ") + codigo;
        break;
    case SpoolResult::Step::Transfer:
        texto = QStringLiteral("Problemas ao transferir dados da impressão para fila de Impressão!\r\rCódigo Técnico do Erro => ") + codigo;
        break;
    case SpoolResult::Step::Schedule:
        texto = QStringLiteral("Problemas ao escalonar impressão na fila de Impressão!\r\rCódigo Técnico do Erro => ") + codigo;
        break;
    }
    qCWarning(lcLabelMessages).noquote() << "spooler" << nome << ":" << r.error;
    msg.mostra(texto, kFonteErroTecnico, true);
    // Zero means success to the caller, so a failure without a code of its own returns 1.
    return r.errorCode != 0 ? r.errorCode : 1;
}

} // namespace fl::labels
