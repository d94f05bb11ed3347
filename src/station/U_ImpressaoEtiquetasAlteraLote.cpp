/*
 * Asks for a lot, checks it against the company, m_origem, m_operacao and database user, and keeps
 * the accepted lot in loteInformado with loteValido set. Leaving the edit, choosing from the
 * search and closing the dialog all go through ValidaLoteInformado, so one rule decides what is
 * accepted. botaoSaida tells done whether the exit is a cancel (2) or must pass that check first
 * (1).
 */
#include "station/U_ImpressaoEtiquetasAlteraLote.h"

#include "common/C_PesquisaGlobal5.h"
#include "common/routines/Rotinas.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Guard.h"
#include "station/AvisoEstacao.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>
#include <QToolButton>

using namespace fl::station;

TF_ImpressaoEtiquetasAlteraLote::TF_ImpressaoEtiquetasAlteraLote(const QString &origem, const QString &operacao,
                                                                 QWidget *parent)
    : TFilter5(parent), m_origem(origem), m_operacao(operacao)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasAlteraLote"));
    setWindowTitle(QStringLiteral("Informe o Lote"));
    auto *grid = new QGridLayout(ClientArea);
    Label1 = new QLabel(QStringLiteral("Lote"), ClientArea);
    Label1->setObjectName(QStringLiteral("Label1"));
    Edit1 = new QLineEdit(ClientArea);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    SpeedButton3 = new QToolButton(ClientArea);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->setText(QStringLiteral("..."));
    SpeedButton3->setToolTip(QStringLiteral("Pesquisa Produto"));
    // Without focus of its own, a click here does not take focus from Edit1 and so does not set
    // off its exit check before the search opens.
    SpeedButton3->setFocusPolicy(Qt::NoFocus);
    Label16 = new QLabel(QStringLiteral("-"), ClientArea);
    Label16->setObjectName(QStringLiteral("Label16"));
    CheckBox1 = new QCheckBox(QStringLiteral("Alterar Definitivo"), ClientArea);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(SpeedButton3, 0, 2);
    grid->addWidget(Label16, 1, 0, 1, 3);
    grid->addWidget(CheckBox1, 2, 0, 1, 3);

    // A refused lot has already shown its message, so the exit is aborted silently instead of
    // reporting it twice.
    fl::ui::onExit(Edit1, [this] {
        if (!ValidaLoteInformado())
            throw fl::ui::SilentAbort();
    });
    connect(SpeedButton3, &QToolButton::clicked, this, fl::ui::guarded(this, [this] { SpeedButton3Click(); }));
    keys().bind(QKeyCombination(Qt::Key_F3), [this] {
        if (focusWidget() == Edit1 && SpeedButton3->isEnabled())
            SpeedButton3->click();
    });
}

// An empresa of zero or less means none was set, and the current company is used: 0 gives
// EmpresaAtual(), 5 gives 5.
qint64 TF_ImpressaoEtiquetasAlteraLote::empresaDoLote() const
{
    return empresa > 0 ? empresa : EmpresaAtual().toLongLong();
}

void TF_ImpressaoEtiquetasAlteraLote::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    // A cancel leaves 2 behind; without this reset, a reused dialog would skip validation at its
    // next closing.
    botaoSaida = 1;
    Edit1->setFocus();
}

// An empty edit is checked as lot "0". Returns false after showing the message for a refused lot,
// but throws when the text is not a number.
bool TF_ImpressaoEtiquetasAlteraLote::ValidaLoteInformado()
{
    if (Edit1->text().trimmed().isEmpty())
        Edit1->setText(QStringLiteral("0"));
    const ValidacaoLote v = validaLoteInformado(empresaDoLote(), Edit1->text(), m_origem, m_operacao, UsuarioBanco());
    // Thrown before loteValido and loteInformado are touched, so both still hold the previous
    // result.
    if (v.estado == ValidacaoLote::NaoNumero)
        throw fl::ui::UserError(v.mensagem);
    loteValido = v.estado == ValidacaoLote::Valido;
    if (loteValido) {
        loteInformado = v.lote;
        Label16->setText(v.lote.descricao);
        return true;
    }
    loteInformado = {};
    avisoEstacao(this, v.mensagem, true, true);
    Edit1->setFocus();
    return false;
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton3Click()
{
    const ComandoPesquisaLote c = pesquisaLotes(empresaDoLote(), m_origem, m_operacao, UsuarioBanco());
    if (!F_PesquisaGlobal5)
        F_PesquisaGlobal5 = new TF_PesquisaGlobal5(nullptr);
    const QVariant escolhido = F_PesquisaGlobal5->Open(c.sql, c.parametros, 1, 2, 3, pgWordSearch);
    // A null choice leaves the typed lot and its last result unchanged.
    if (escolhido.isNull())
        return;
    Edit1->setText(escolhido.toString());
    Edit1->setFocus();
    ValidaLoteInformado();
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton2Click()
{
    botaoSaida = 1;
    // Runs the edit's exit check first; if that refuses, accept is not reached.
    if (!fl::ui::leaveFocusedControl(this))
        return;
    accept();
}

void TF_ImpressaoEtiquetasAlteraLote::SpeedButton1Click()
{
    // Cancel never validates what was typed.
    botaoSaida = 2;
    reject();
}

void TF_ImpressaoEtiquetasAlteraLote::done(int r)
{
    if (botaoSaida != 2) {
        bool valido = false;
        // valido starts false, so an exception during validation keeps the dialog open just as a
        // refused lot does.
        fl::ui::guarded(this, [&] { valido = ValidaLoteInformado(); })();
        if (!valido)
            return;
    }
    TFilter5::done(r);
}
