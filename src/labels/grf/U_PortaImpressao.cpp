/*
 * Loads the stored port into an editable combo box when the window is shown and writes the chosen
 * one back on OK. The window is accepted only after the write succeeded, so acceptance tells the
 * caller that the port is stored.
 */
#include "labels/grf/U_PortaImpressao.h"

#include "labels/grf/PortaGrf.h"
#include "labels/grf/TelasGrf.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

#include <QComboBox>
#include <QGroupBox>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <stdexcept>

TF_PortaImpressao::TF_PortaImpressao(QWidget *parent) : TF_Single_Form5(parent)
{
    setObjectName(QStringLiteral("F_PortaImpressao"));
    setWindowTitle(QStringLiteral("Porta Impressão"));
    resize(300, 150);
    b_OK = fl::labels::grf::botaoAntesDeSair(this, QStringLiteral("b_OK"), QStringLiteral("&OK"),
                                             QStringLiteral("Confirma a Porta de Impressão"));

    auto *layout = new QVBoxLayout(ClientArea);
    GroupBox1 = new QGroupBox(QStringLiteral("Porta"), ClientArea);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *grupo = new QVBoxLayout(GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    // Typed text is not added to the list on Enter; b_OKClick reads it from the edit field.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->addItems({QStringLiteral("PRN"), QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("LPT1"),
                         QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("LPT4"), QStringLiteral("COM1"),
                         QStringLiteral("COM2"), QStringLiteral("COM3"), QStringLiteral("COM4")});
    // Adding items selects the first one, so without this line PRN would show as if it had been
    // chosen.
    ComboBox1->setCurrentIndex(-1);
    grupo->addWidget(ComboBox1);
    layout->addWidget(GroupBox1);
    layout->addStretch();

    connect(b_OK, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { b_OKClick(); }));
}

void TF_PortaImpressao::showEvent(QShowEvent *event)
{
    TF_Single_Form5::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising; reading
    // again then would overwrite what the user has typed.
    if (!event->spontaneous())
        fl::ui::guard(this, [this] {
            if (const std::optional<QString> porta = fl::labels::grf::lePortaGrf())
                ComboBox1->setCurrentText(*porta);
        });
}

void TF_PortaImpressao::b_OKClick()
{
    // Blanks alone count as no choice, and " LPT1 " is stored as "LPT1".
    const QString porta = ComboBox1->currentText().trimmed();
    if (porta.isEmpty()) {
        fl::ui::errorBox(this, QStringLiteral("A porta de impressão não foi selecionada!"));
        return;
    }
    try {
        fl::labels::grf::gravaPortaGrf(porta);
    } catch (const std::runtime_error &e) {
        // The window stays open with the text intact, so the user can try again.
        fl::ui::errorBox(this, QStringLiteral("Não foi possível gravar a porta de impressão: ") + QString::fromStdString(e.what()));
        return;
    }
    accept();
}
