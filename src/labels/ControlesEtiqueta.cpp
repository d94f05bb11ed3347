/*
 * Gives label jobs their access to the screen and to plain-text printing. The work is passed as a
 * lambda to executaNaThreadUi, and the caller waits until it has run; the lambdas capture locals
 * by reference and depend on that wait. Control pointers are tested inside the lambda, on the
 * thread that owns the widgets, so a control can't vanish between test and use. The two query
 * routines turn exceptions into false.
 */
#include "labels/ControlesEtiqueta.h"

#include "common/U_MensagemPadrao.h"
#include "labels/MensagemJob.h"
#include "platform/devices/CupsPrinting.h"
#include "platform/devices/PrinterTransport.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QStatusBar>
#include <QWidget>

namespace fl::labels {

namespace {

// Plain text on the current printer: the lines in a fixed-pitch font, page after page.
fl::devices::DeliveryResult imprimeTextoImpressoraAtual(const QString &texto)
{
    using fl::devices::DeliveryResult;
    // Fonts and painting need a QGuiApplication; a plain QCoreApplication, or none at all, ends
    // here as a failure.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return DeliveryResult::failure(QStringLiteral("no application object to print with"));
    const QString nome = fl::devices::effectiveCurrentPrinter();
    if (nome.isEmpty())
        return DeliveryResult::failure(QStringLiteral("no printer is installed"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(nome);
    if (!printer.isValid())
        return DeliveryResult::failure(QStringLiteral("printer \"%1\" not available").arg(nome));
    printer.setDocName(QStringLiteral("Spooler Document Name"));
    QPainter painter;
    if (!painter.begin(&printer))
        return DeliveryResult::failure(QStringLiteral("printer \"%1\" could not start a document").arg(nome));
    QFont fonte = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fonte.setPointSize(10);
    painter.setFont(fonte);
    // Measured against the printer, because its resolution differs from the screen's and screen
    // metrics would give the wrong line spacing.
    const QFontMetrics metricas(fonte, &printer);
    const int altura = metricas.lineSpacing();
    const QRect area = painter.viewport();
    // drawText takes the baseline, so the first line starts one ascent down. With ascent 8,
    // spacing 10 and height 100, baselines run 8, 18 and so on to 98; 108 exceeds the height and
    // starts a new page at 8.
    int y = metricas.ascent();
    QString normalizado = texto;
    // CR LF pairs must be replaced first, or each would count as two breaks and add a blank line.
    normalizado.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList linhas = normalizado.split(QLatin1Char('\n'));
    // Trailing blank lines are dropped so they can't push out an empty page; blank lines within
    // the text stay.
    while (!linhas.isEmpty() && linhas.last().isEmpty())
        linhas.removeLast();
    for (const QString &linha : linhas) {
        if (y > area.height()) {
            if (!printer.newPage()) {
                painter.end();
                return DeliveryResult::failure(QStringLiteral("printer \"%1\" refused a new page").arg(nome));
            }
            y = metricas.ascent();
        }
        painter.drawText(0, y, linha);
        y += altura;
    }
    if (!painter.end())
        return DeliveryResult::failure(QStringLiteral("printer \"%1\" did not take the document").arg(nome));
    return DeliveryResult::success();
}

} // namespace

void instalaImpressaoEtiquetasUi()
{
    instalaExibidorMensagem([](const QString &texto, int tamanho, bool som) { ExibeMensagem(texto, tamanho, som); });
    // Qt's printing belongs to the user-interface thread: a job's text is printed there while
    // the job waits.
    fl::devices::setCurrentPrinterTextHandler([](const QString &texto) {
        // Filled in by the lambda on the user-interface thread and read only after the wait ends.
        fl::devices::DeliveryResult r;
        executaNaThreadUi([&] { r = imprimeTextoImpressoraAtual(texto); });
        return r;
    });
}

void defineProgresso(const QPointer<QProgressBar> &barra, int maximo, int posicao)
{
    executaNaThreadUi([&] {
        if (barra) {
            // The maximum goes first because QProgressBar ignores a value outside its range:
            // moving from maximum 10 to 20 of 50 would otherwise lose the 20.
            barra->setMaximum(maximo);
            barra->setValue(posicao);
        }
    });
}

void avancaProgresso(const QPointer<QProgressBar> &barra)
{
    executaNaThreadUi([&] {
        if (barra)
            barra->setValue(barra->value() + 1);
    });
}

void defineStatus(const QPointer<QStatusBar> &barra, const QString &texto)
{
    executaNaThreadUi([&] {
        if (barra)
            barra->showMessage(texto);
    });
}

void mostraPainel(const QPointer<QWidget> &painel, bool visivel)
{
    executaNaThreadUi([&] {
        if (painel)
            painel->setVisible(visivel);
    });
}

bool reabreConsulta(const QPointer<ConsultaTela> &consulta)
{
    bool ok = true;
    try {
        executaNaThreadUi([&] {
            if (consulta)
                consulta->reabrir();
        });
    } catch (...) {
        // Failure of the reopening is reported only as false; a query that is null or gone counts
        // as success.
        ok = false;
    }
    return ok;
}

bool reabreSaldoProducao(const QPointer<ConsultaTela> &consulta)
{
    bool ok = true;
    try {
        executaNaThreadUi([&] {
            if (!consulta)
                return;
            const QString coluna = QStringLiteral("CODIGO_PRODUTO");
            // The product must be read before reopening, which loses the current row.
            const QVariant produto = consulta->valorAtual(coluna);
            consulta->reabrir();
            // An empty result closes the query and still returns true.
            if (consulta->vazia()) {
                consulta->fechar();
                return;
            }
            // The outcome of the search isn't checked, so the result is true even if the product
            // is no longer listed.
            consulta->localiza(coluna, produto);
        });
    } catch (...) {
        ok = false;
    }
    return ok;
}

} // namespace fl::labels
