// TF_Pallet: the barcode reader, the reading and mounting modes, label input and closing.
#include "pallet/U_Pallet.h"

#include "common/routines/Rotinas.h"
#include "pallet/U_PalletMontar.h"
#include "pallet/rules/MontagemPallet.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

using fl::devices::SerialPort;

namespace {

// Speeds accepted from the reader parameters. Any other number leaves the port's rate untouched:
// 9600 is applied, 115200 is not.
const QList<int> kBaudLeitor = {2400, 4800, 9600, 14400, 19200, 38400};

} // namespace

// --- reader ----------------------------------------------------------------------------------

void TF_Pallet::ConfiguraPortaLeitor()
{
    // Only reader type "S" uses the serial port. An open port is left as it is, so new settings
    // take effect only if fechaLeitor() runs first, as preparaLeitor() does.
    if (parametroPeriferico.TipoLeitor != QLatin1String("S") || ComPortLeitor->isOpen())
        return;
    const QVariant porta = DadosPallet::valor(m_dados.Q_ParametroLeitor, QStringLiteral("PORTA_LEITOR"));
    // Without a port name the user is told in the label and the port stays closed.
    if (porta.isNull() || porta.toString().isEmpty()) {
        mensagemNoRotulo(QStringLiteral("É necessário configurar a porta do Leitor\rnos \"Parâmetros de Produção\"!"));
        return;
    }
    try {
        auto campo = [this](const char *nome) {
            return DadosPallet::valor(m_dados.Q_ParametroLeitor, QString::fromLatin1(nome));
        };
        ComPortLeitor->setPortName(porta.toString());
        // A null or non-numeric parameter converts to 0, which is not in the list, so the port
        // keeps its present rate. The data bits below work the same way, with 5 to 8 accepted.
        const int baud = campo("BITS_SEGUNDOS_LEITOR").toInt();
        if (kBaudLeitor.contains(baud))
            ComPortLeitor->setBaudRate(baud);
        const int dados = campo("BITS_DADOS_LEITOR").toInt();
        if (dados >= 5 && dados <= 8)
            ComPortLeitor->setDataBits(dados);
        // 1 gives one stop bit and 1.5 gives one and a half; everything else, including the 0 of a
        // null parameter, gives two.
        const double parada = campo("BITS_PARADA_LEITOR").toDouble();
        ComPortLeitor->setStopBits(parada == 1 ? SerialPort::StopBits::One
                                   : parada == 1.5 ? SerialPort::StopBits::OneAndHalf
                                                   : SerialPort::StopBits::Two);
        // The parameter holds the Portuguese caption, and a text that matches none of the four
        // selects Space. "Ímpar" needs QStringLiteral because its accented letter takes two bytes
        // in UTF-8, which QLatin1String would read as two characters.
        const QString paridade = campo("PARIDADE_LEITOR").toString();
        ComPortLeitor->setParity(paridade == QLatin1String("Nenhum") ? SerialPort::Parity::None
                                 : paridade == QLatin1String("Par")  ? SerialPort::Parity::Even
                                 : paridade == QStringLiteral("Ímpar") ? SerialPort::Parity::Odd
                                 : paridade == QLatin1String("Marca") ? SerialPort::Parity::Mark
                                                                      : SerialPort::Parity::Space);
        // Unlike parity, an unknown text here changes nothing and the port keeps its flow control.
        const QString fluxo = campo("CONTROLE_FLUXO_LEITOR").toString();
        if (fluxo == QLatin1String("Nenhum"))
            ComPortLeitor->setFlowControl(SerialPort::FlowControl::None);
        else if (fluxo == QLatin1String("Hardware"))
            ComPortLeitor->setFlowControl(SerialPort::FlowControl::Hardware);
        else if (fluxo == QLatin1String("Software"))
            ComPortLeitor->setFlowControl(SerialPort::FlowControl::Software);
        ComDataPacketLeitor->setStartString(QString());
        // A reading ends at CR LF, so the reader has to send both characters after each label.
        ComDataPacketLeitor->setStopString(QStringLiteral("\r\n"));
        // Bytes waiting from before the port was opened are dropped so that they do not become
        // part of the first label.
        if (ComPortLeitor->open())
            ComPortLeitor->clearBuffers();
    } catch (const std::exception &) {
        // A reader that cannot be set up leaves only manual input and the search.
    }
}

void TF_Pallet::SuspendeLeituraPorta()
{
    if (parametroPeriferico.TipoLeitor == QLatin1String("S"))
        ComPortLeitor->setDiscardNull(true);
}

void TF_Pallet::ReiniciaLeituraPorta()
{
    // Does nothing on a closed port. The buffers are emptied before the discard flag is cleared,
    // so input left from the pause is not handled as a new reading.
    if (!ComPortLeitor->isOpen())
        return;
    ComPortLeitor->clearBuffers();
    ComPortLeitor->setDiscardNull(false);
}

void TF_Pallet::fechaLeitor()
{
    // Accepts a missing or already closed port, which lets the mode changes call it without
    // checking the reader type.
    if (ComPortLeitor && ComPortLeitor->isOpen())
        ComPortLeitor->close();
}

// --- input -----------------------------------------------------------------------------------

void TF_Pallet::ComDataPacketLeitorPacket(const QString &texto)
{
    // Common entry for labels typed in the field, entered by hand or found by the search. The
    // reading rules run first because the totals shown afterwards depend on their result.
    m_leitura->ComDataPacketLeitorPacket(texto);
    mostraTotais();
}

void TF_Pallet::EdtCodBarExit()
{
    const QString texto = EdtCodBar->text().trimmed();
    // The field is locked while the label is processed, so a second scan cannot change its text in
    // the meantime.
    EdtCodBar->setReadOnly(true);
    // Unlocks the field in its destructor, which also runs if processing the label throws. Without
    // it an error would leave the field read-only.
    struct Reabre {
        TF_Pallet *tela;
        bool leu;
        ~Reabre()
        {
            tela->EdtCodBar->setReadOnly(false);
            // After a reading the field is emptied and focused for the next label, unless
            // processing has hidden the panel. Leaving an empty field does not pull the focus
            // back, so the user can get out of it.
            if (leu && tela->pnlCodBar->isVisible()) {
                tela->EdtCodBar->clear();
                // The focus is set from the event loop because this code runs while the field is
                // losing it. Visibility is tested again there, since the panel may have been
                // hidden by then, and using the field as context cancels the call if it is
                // destroyed.
                QTimer::singleShot(0, tela->EdtCodBar, [e = tela->EdtCodBar] {
                    if (e->isVisible())
                        e->setFocus(Qt::OtherFocusReason);
                });
            }
        }
    } reabre{this, !texto.isEmpty()};
    if (!texto.isEmpty())
        ComDataPacketLeitorPacket(texto);
}

void TF_Pallet::B_CodBarManualClick()
{
    bool ok = false;
    const QString texto = fl::ui::inputBox(this, QStringLiteral("Código de Barras - Manual"), QStringLiteral("Código de Barras"),
                                           QString(), &ok);
    // Cancelling is told by ok; a confirmed but blank text is ignored as well.
    if (ok && !texto.trimmed().isEmpty())
        ComDataPacketLeitorPacket(texto);
}

void TF_Pallet::B_PesquisaPalletClick()
{
    std::unique_ptr<QDialog> tela;
    QVariant escolhido;
    try {
        tela = fl::pallet::createSubScreen(fl::pallet::SubScreen::Pesquisa, *this);
        if (!tela)
            return;
        fl::ui::runModal(tela.get());
        // A property that was never set reads as false, so closing the search without a choice
        // leaves the current mode alone.
        if (!tela->property("Pesquisou").toBool())
            return;
        escolhido = tela->property("id_pallet");
    } catch (const std::exception &) {
        fl::ui::warning(this, QStringLiteral("Problemas ao pesquisar os pallets."));
        return;
    }
    // The search dialog is destroyed before reading starts; the chosen id was copied above because
    // it lives in a property of that dialog.
    tela.reset();
    // B_LerClick() decides by the caption. Forcing "&Ler" makes it enter reading mode even if that
    // mode was already on, where a plain click would suspend it.
    B_Ler->setText(QStringLiteral("&Ler"));
    B_Sair->setText(QStringLiteral("&Sair"));
    B_LerClick();
    QString id = escolhido.toString();
    // A whole double is written as an integer because the general conversion may use exponent
    // notation: 10000000 has to give "P10000000", not a text with "e+07".
    if (escolhido.typeId() == QMetaType::Double && escolhido.toDouble() == static_cast<qint64>(escolhido.toDouble()))
        id = QString::number(static_cast<qint64>(escolhido.toDouble()));
    ComDataPacketLeitorPacket(QStringLiteral("P") + id);
}

// --- modes -----------------------------------------------------------------------------------

void TF_Pallet::mudaCaptionModo(QPushButton *botao, bool ativo, const QString &caption)
{
    // The caption is also the mode's state: B_LerClick() and B_MontarClick() compare it with
    // "&Ler" and "&Montar". Changing a text here or in a caller means changing those comparisons.
    // Red marks the active mode and blue the inactive one.
    botao->setText(caption);
    botao->setStyleSheet(ativo ? QStringLiteral("QPushButton:enabled { color: red; }") : QStringLiteral("QPushButton:enabled { color: blue; }"));
}

void TF_Pallet::habilitaBotoesModo(bool habilitado, QPushButton *modo)
{
    // The button in modo is that of the opposite mode. The active mode's own button is not
    // touched, so it stays available for suspending.
    for (QPushButton *b : {B_Desmontar, B_Enderecar, B_Consultar, B_SegundaVia, B_Alocar, B_Retirar, B_Etiqueta})
        habilita(b, habilitado);
    habilita(B_Transferir, habilitado);
    habilita(modo, habilitado);
}

void TF_Pallet::preparaLeitor()
{
    if (parametroPeriferico.TipoLeitor != QLatin1String("S")) {
        pnlCodBar->show();
        B_CodBarManual->hide();
        EdtCodBar->clear();
        EdtCodBar->setFocus(Qt::OtherFocusReason);
    } else {
        // The port is closed first because ConfiguraPortaLeitor() skips an open one; this way
        // entering a mode applies the loaded parameters again.
        fechaLeitor();
        ConfiguraPortaLeitor();
        pnlCodBar->hide();
        B_CodBarManual->show();
    }
}

void TF_Pallet::B_LerClick()
{
    if (!B_Ler->isEnabled())
        return;
    // Set on entering and on suspending alike, so "L" tells which mode was used last and not that
    // reading is active.
    m_estado.operacao = QStringLiteral("L");
    if (B_Ler->text() != QLatin1String("&Ler")) {
        mudaCaptionModo(B_Ler, false, QStringLiteral("&Ler"));
        B_Sair->setText(QStringLiteral("&Sair"));
        if (parametroPeriferico.TipoLeitor != QLatin1String("S")) {
            pnlCodBar->hide();
            B_CodBarManual->hide();
            EdtCodBar->clear();
        } else {
            fechaLeitor();
            pnlCodBar->hide();
            B_CodBarManual->show();
        }
        habilitaBotoesModo(true, B_Montar);
    } else {
        preparaLeitor();
        mudaCaptionModo(B_Ler, true, QStringLiteral("&Suspender"));
        // The caption loses its "&" while the mode button reads "&Suspender", which leaves Alt+S
        // to that button alone. Suspending restores it.
        B_Sair->setText(QStringLiteral("Sair"));
        habilitaBotoesModo(false, B_Montar);
    }
    encerrarSegueLinha();
}

void TF_Pallet::saiModoMontagem()
{
    // Undoes what B_MontarClick() set up: port, caption, buttons and reading panel. The operation
    // code stays "M".
    fechaLeitor();
    mudaCaptionModo(B_Montar, false, QStringLiteral("&Montar"));
    habilitaBotoesModo(true, B_Ler);
    encerrarSegueLinha();
    pnlCodBar->hide();
}

void TF_Pallet::B_MontarClick()
{
    if (!B_Montar->isEnabled())
        return;
    m_estado.operacao = QStringLiteral("M");
    if (B_Montar->text() != QLatin1String("&Montar")) {
        saiModoMontagem();
        return;
    }
    // The screen is put in mounting mode before the dialog opens; if the dialog is cancelled,
    // AbreMontagemPallet() takes it back through saiModoMontagem().
    preparaLeitor();
    mudaCaptionModo(B_Montar, true, QStringLiteral("&Suspender"));
    habilitaBotoesModo(false, B_Ler);
    encerrarSegueLinha();
    AbreMontagemPallet();
}

void TF_Pallet::AbreMontagemPallet()
{
    auto dialogo = std::make_unique<TF_PalletMontar>(this);
    // Without an accepted dialog there is no pallet to mount, so the mode ends and the pallet
    // number is cleared before the grid is refreshed.
    if (fl::ui::runModal(dialogo.get()) != QDialog::Accepted) {
        saiModoMontagem();
        B_CodBarManual->show();
        m_estado.numero_pallet.clear();
        AtualizaGradePallets();
        return;
    }
    const double id = dialogo->id_pallet;
    // The id arrives as a double and is cut to an integer for the text, so 1234.0 becomes "1234".
    m_estado.numero_pallet = QString::number(static_cast<qint64>(id));
    InsereClausulaIn(0, id);
    AtualizaGradePallets();
    m_dados.abreBuscaPallet(id);
    const QString recusa = montagem::aplicaLayoutsMontagem(m_estado, dialogo->cb_Layout_Caixa->isChecked(),
                                                            dialogo->Edit_LayOut_Caixa->text(), dialogo->cb_Layout_Pallet->isChecked(),
                                                            dialogo->Edit_LayOut_Pallet->text());
    // The layout fields have been read by now, and destroying the dialog here keeps it from
    // staying alive behind the messages below.
    dialogo.reset();
    // An empty text means the layouts were accepted. A refusal is shown and ends the method, with
    // the pallet still selected and the mounting mode still on.
    if (!recusa.isEmpty()) {
        mensagem(recusa);
        return;
    }
    if (DadosPallet::valor(m_dados.Q_BuscaPallet, QStringLiteral("SITUACAO")).toString() == QLatin1String("E"))
        mensagem(textos_leitura::palletEncerrado);
}

// --- closing ---------------------------------------------------------------------------------

bool TF_Pallet::pressionaEncerrar()
{
    // The result tells the caller whether the button was really pressed; a disabled button gives
    // false and nothing happens.
    if (!B_Encerrar->isEnabled())
        return false;
    B_EncerrarClick();
    return true;
}

void TF_Pallet::B_EncerrarClick()
{
    if (!B_Encerrar->isEnabled())
        return;
    // The pallet is closed before the print setting is looked at, so declining the label later
    // does not undo the closing.
    m_leitura->encerraPallet();
    if (m_dados.impEtiquetaMontagemPallet() != 1)
        return;
    Timer2->stop();
    if (!pergunta(textos_leitura::perguntaImprimir))
        return;
    if (fl::pallet::hasLabelJobStarter()) {
        // Mounting and reading modes disable the label button through habilitaBotoesModo(), so it
        // is enabled before its handler is called.
        habilita(B_Etiqueta, true);
        B_EtiquetaClick();
    } else {
        etiquetaIndisponivel();
    }
    AtualizaGradePallets();
    // While mounting, a closed pallet leads straight to the dialog for the next one; after a
    // reading ("L") the method ends with the grid refresh.
    if (m_estado.operacao == QLatin1String("M")) {
        B_Montar->setText(QStringLiteral("&Montar"));
        AbreMontagemPallet();
        B_Montar->setText(QStringLiteral("&Suspender"));
    }
}
