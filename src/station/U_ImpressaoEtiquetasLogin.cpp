/*
 * Collects the operator's password, production line, process and printer port, then runs the
 * station modally and closes with it. The current row of Q_Linha is the state everything hangs on:
 * the combo only holds a key, linhaEscolhida moves the row to that key, and the origin, the
 * production-place flag, the process list and the station's panels are derived from the row
 * afterwards. The first show loads rights, lines, the default line and the workstation parameters.
 * OK then derives the line's values again and passes through password, line, active order and
 * production place in that order, with the station built just before the last check.
 */
#include "station/U_ImpressaoEtiquetasLogin.h"

#include "common/U_MensagemPadrao.h"
#include "common/routines/Rotinas.h"
#include "devices/Rotinas.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "station/ListaDados.h"
#include "station/U_ImpressaoEtiquetas.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

// Set by the constructor and cleared by the destructor, so it names the login constructed last
// while that one lives.
TF_ImpressaoEtiquetasLogin *F_ImpressaoEtiquetasLogin = nullptr;

TF_ImpressaoEtiquetasLogin::TF_ImpressaoEtiquetasLogin(QWidget *parent) : TCF_Login(parent)
{
    setObjectName(QStringLiteral("F_ImpressaoEtiquetasLogin"));
    setWindowTitle(QStringLiteral("Login"));
    // The base dialog's two buttons are reused under new names; their clicks arrive through the
    // SpeedButton2Click and SpeedButton1Click overrides.
    SpeedButton2->setObjectName(QStringLiteral("B_Ok"));
    SpeedButton2->setToolTip(QStringLiteral("Loga o usuário"));
    SpeedButton1->setObjectName(QStringLiteral("B_Cancel"));
    SpeedButton1->setToolTip(QStringLiteral("Fecha a tela"));
    // The name cannot be typed: FormActivate fills it with the database user and B_OkClick takes
    // it from here as current_user.
    Edit1->setReadOnly(true);

    // The new rows go below those of the base dialog. With 3 rows already in the grid, linha is 3
    // and the line, process and port take rows 3, 4 and 5. Under another kind of layout the
    // widgets still exist but are not placed.
    auto *grid = qobject_cast<QGridLayout *>(ClientArea->layout());
    const int linha = grid ? grid->rowCount() : 0;
    lblLinha = new QLabel(QStringLiteral("Linha"), ClientArea);
    lblLinha->setObjectName(QStringLiteral("lblLinha"));
    DBLookupComboBox2 = new QComboBox(ClientArea);
    DBLookupComboBox2->setObjectName(QStringLiteral("DBLookupComboBox2"));
    DBLookupComboBox2->setMinimumWidth(260);
    lblProcessos = new QLabel(QStringLiteral("Processo"), ClientArea);
    lblProcessos->setObjectName(QStringLiteral("lblProcessos"));
    cmbProcessos = new QComboBox(ClientArea);
    cmbProcessos->setObjectName(QStringLiteral("cmbProcessos"));
    GroupBox1 = new QGroupBox(QStringLiteral("Porta Impressora"), ClientArea);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto *g1 = new QHBoxLayout(GroupBox1);
    ComboBox1 = new QComboBox(GroupBox1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // A port outside the list can be typed, so B_OkClick reads the text of the combo and not its
    // index.
    ComboBox1->setEditable(true);
    ComboBox1->addItems({QStringLiteral("TSPRN"), QStringLiteral("GENERIC"), QStringLiteral("PRN"), QStringLiteral("LPT1"),
                         QStringLiteral("LPT2"), QStringLiteral("LPT3"), QStringLiteral("COM1"), QStringLiteral("COM2"),
                         QStringLiteral("COM3")});
    g1->addWidget(ComboBox1);
    if (grid) {
        grid->addWidget(lblLinha, linha, 0);
        grid->addWidget(DBLookupComboBox2, linha, 1, 1, 2);
        grid->addWidget(lblProcessos, linha + 1, 0);
        grid->addWidget(cmbProcessos, linha + 1, 1, 1, 2);
        grid->addWidget(GroupBox1, linha + 2, 0, 1, 3);
    }
    // Hidden until AjustaProcessosLinha meets a line whose POSSUI_ETAPAS_PRODUCAO is 1.
    lblProcessos->hide();
    cmbProcessos->hide();

    // Pop-up menu: "&Ok" (Enter) and "&Cancel" (Esc).
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupMenu1"));
    QAction *ok = menu->addAction(QStringLiteral("&Ok"));
    ok->setObjectName(QStringLiteral("Ok1"));
    QAction *cancel = menu->addAction(QStringLiteral("&Cancel"));
    cancel->setObjectName(QStringLiteral("Cancel1"));
    connect(ok, &QAction::triggered, this, fl::ui::guarded(this, [this] { B_OkClick(); }));
    connect(cancel, &QAction::triggered, this, fl::ui::guarded(this, [this] { B_CancelClick(); }));
    setContextMenuPolicy(Qt::CustomContextMenu);
    // The signal gives the point in widget coordinates while popup expects screen coordinates,
    // hence mapToGlobal.
    connect(this, &QWidget::customContextMenuRequested, menu, [this, menu](const QPoint &p) { menu->popup(mapToGlobal(p)); });

    // The row must move first, because the two calls after it read the current row through
    // linha(). The activated signal comes from a choice by the user and not from a selection made
    // in code, which is why FormShow calls Q_LinhaAfterScroll itself.
    connect(DBLookupComboBox2, &QComboBox::activated, this, fl::ui::guarded(this, [this] {
                linhaEscolhida();
                DBLookupComboBox2CloseUp();
                Q_LinhaAfterScroll();
            }));
    connect(cmbProcessos, &QComboBox::activated, this, fl::ui::guarded(this, [this] { cmbProcessosCloseUp(); }));
    F_ImpressaoEtiquetasLogin = this;
}

TF_ImpressaoEtiquetasLogin::~TF_ImpressaoEtiquetasLogin()
{
    // Deleted in the destructor body, while the members of the login that the station reads still
    // exist. A null pointer is harmless here.
    delete m_estacao;
    m_estacao = nullptr;
    // Another login may have registered itself since; its pointer must survive this one's end.
    if (F_ImpressaoEtiquetasLogin == this)
        F_ImpressaoEtiquetasLogin = nullptr;
}

void TF_ImpressaoEtiquetasLogin::showEvent(QShowEvent *event)
{
    TCF_Login::showEvent(event);
    // A dialog can be shown more than once: the data is loaded at the first show, the name and the
    // focus are set at each one. The flag is raised before the load, so a failed load is not
    // repeated by the next show.
    if (!m_mostrou) {
        m_mostrou = true;
        fl::ui::guard(this, [this] { FormShow(); });
    }
    fl::ui::guard(this, [this] { FormActivate(); });
}

void TF_ImpressaoEtiquetasLogin::changeEvent(QEvent *event)
{
    TCF_Login::changeEvent(event);
}

void TF_ImpressaoEtiquetasLogin::FormShow()
{
    // The value -1 stands for "no production place"; CarregaLocalProducao tests against it.
    ID_Local_Producao = -1;
    carregaDireitos();
    abreLinhas(EmpresaAtual());
    preencheLinhas();
    AjustaProcessosLinha();
    // Provisional, since B_OkClick computes it again for the line finally chosen.
    UsandoLocalProducao = ProducaoPorLocal();
    abreLinhaPadrao(EmpresaAtual());
    // Without a default line the row stays where abreLinhas left it. With one, dataset row and
    // combo are moved separately, as neither follows the other.
    if (!Q_LinhaPadrao.eof()) {
        posicionaLinha(Q_LinhaPadrao.field(QStringLiteral("ID_LINHA_PRODUCAO")).value());
        fl::station::selecionaChave(DBLookupComboBox2, linha(QStringLiteral("ID_LINHA_PRODUCAO")));
        Q_LinhaAfterScroll();
    }
    v_origem = linha(QStringLiteral("TIPO_PROCESSO")).toString();
    // Index 0 puts TSPRN in the field, and the port stored for this workstation then replaces that
    // text, even with an empty one.
    ComboBox1->setCurrentIndex(0);
    const QVariant empresa = linha(QStringLiteral("CODIGO_EMPRESA"));
    // A line without a company falls back to the current company, so the parameters are looked up
    // under a usable code.
    parametroPeriferico = CarregaParametroBalanca(empresa.isNull() ? EmpresaAtual().toInt() : empresa.toInt(), NomeTerminal());
    ComboBox1->setEditText(parametroPeriferico.portaImpressora1);
    // Trimmed so that a value made of blanks counts as none: the station switches to weight-file
    // mode on the mere fact that this is not empty.
    arquivo_balanca = ValorConfiguracao(QStringLiteral("arquivo_balanca")).toString().trimmed();
}

void TF_ImpressaoEtiquetasLogin::FormActivate()
{
    Edit1->setText(UsuarioBanco());
    // The name is already filled in, so typing starts in Edit2, the field B_OkClick also returns
    // to after a refused password.
    Edit2->setFocus();
}

void TF_ImpressaoEtiquetasLogin::preencheLinhas()
{
    fl::station::preencheCombo(DBLookupComboBox2, Q_Linha, QStringLiteral("ID_LINHA_PRODUCAO"), QStringLiteral("DESCRICAO"),
                               linha(QStringLiteral("ID_LINHA_PRODUCAO")));
}

void TF_ImpressaoEtiquetasLogin::linhaEscolhida()
{
    // Must run before linha() is read for a new choice, since linha() answers from the dataset row
    // and not from the combo.
    posicionaLinha(fl::station::chaveAtual(DBLookupComboBox2));
}

bool TF_ImpressaoEtiquetasLogin::FormKeyPress(QWidget *target, QKeyEvent *event)
{
    // Enter on the numeric pad carries KeypadModifier and has to count as plain Enter.
    // Combinations with Shift, Ctrl or Alt go on to the base class; returning true ends the
    // handling of the key here.
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            // Enter in an open combo list picks the item; elsewhere it is OK.
            fl::ui::guard(this, [this] { B_OkClick(); });
            return true;
        }
        if (event->key() == Qt::Key_Escape) {
            fl::ui::guard(this, [this] { B_CancelClick(); });
            return true;
        }
    }
    return TCF_Login::FormKeyPress(target, event);
}

void TF_ImpressaoEtiquetasLogin::SpeedButton2Click()
{
    B_OkClick();
}

void TF_ImpressaoEtiquetasLogin::SpeedButton1Click()
{
    B_CancelClick();
}

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2CloseUp()
{
    v_origem = linha(QStringLiteral("TIPO_PROCESSO")).toString();
    UsandoLocalProducao = ProducaoPorLocal();
}

void TF_ImpressaoEtiquetasLogin::DBLookupComboBox2Exit()
{
    DBLookupComboBox2CloseUp();
    AjustaProcessosLinha();
}

void TF_ImpressaoEtiquetasLogin::Q_LinhaAfterScroll()
{
    AjustaProcessosLinha();
}

void TF_ImpressaoEtiquetasLogin::cmbProcessosCloseUp()
{
    posicionaProcesso(fl::station::chaveAtual(cmbProcessos));
    // The same process is selected in the open station, so both combos keep showing one choice.
    if (m_estacao)
        fl::station::selecionaChave(m_estacao->cmbProcessoDetalhe, processo(QStringLiteral("ID_PROCESSO")));
}

void TF_ImpressaoEtiquetasLogin::AjustaProcessosLinha()
{
    // The login's own station comes first, then the global one. With neither, just the login's
    // widgets change.
    TF_ImpressaoEtiquetas *e = m_estacao ? m_estacao : F_ImpressaoEtiquetas;
    // A null field converts to 0 and is treated as a line without production stages.
    if (linha(QStringLiteral("POSSUI_ETAPAS_PRODUCAO")).toInt() != 1) {
        lblProcessos->hide();
        cmbProcessos->hide();
        if (e) {
            e->pnlProcesso->hide();
            e->pnlProdutosProcessos->hide();
            e->B_SaldoProducao->setVisible(true);
            // The window gives up the width of the hidden panel but keeps at least 800: a panel of
            // 200 leaves 835, one of 300 would leave 735 and so gives 800.
            e->resize(qMax(1035 - e->pnlProdutosProcessos->width(), 800), e->height());
        }
    } else {
        lblProcessos->show();
        cmbProcessos->show();
        // The processes of this line are opened before either combo is filled, as both are filled
        // from Q_Processo and select its current row.
        abreProcessos(linha(QStringLiteral("ID_LINHA_PRODUCAO")));
        fl::station::preencheCombo(cmbProcessos, Q_Processo, QStringLiteral("ID_PROCESSO"), QStringLiteral("DESCRICAO_PROCESSO"),
                                   processo(QStringLiteral("ID_PROCESSO")));
        if (e) {
            e->pnlProcesso->show();
            e->pnlProdutosProcessos->show();
            e->B_SaldoProducao->setVisible(false);
            fl::station::preencheCombo(e->cmbProcessoDetalhe, Q_Processo, QStringLiteral("ID_PROCESSO"),
                                       QStringLiteral("DESCRICAO_PROCESSO"), processo(QStringLiteral("ID_PROCESSO")));
            // Widens to 1023 at least and does not shrink: 835 becomes 1023, 1200 stays 1200.
            e->resize(qMax(1023, e->width()), e->height());
        }
    }
    if (e)
        e->pnlEtiqueta->setVisible(linha(QStringLiteral("LOCALIZA_OP_SAID_PROD_CODBARRA")).toInt() == 1);
}

bool TF_ImpressaoEtiquetasLogin::ProducaoPorLocal()
{
    return producaoPorLocal(linha(QStringLiteral("CODIGO_EMPRESA")));
}

bool TF_ImpressaoEtiquetasLogin::CarregaLocalProducao()
{
    ID_Local_Producao = localProducaoUsuario(linha(QStringLiteral("CODIGO_EMPRESA")));
    return ID_Local_Producao != -1;
}

bool TF_ImpressaoEtiquetasLogin::VerificaLinhaPermitida()
{
    if (!Q_Linha.active() || Q_Linha.isEmpty()) {
        fl::ui::warning(this, QStringLiteral("O Usuário sem permissão para esta operação ! "));
        return false;
    }
    return true;
}

bool TF_ImpressaoEtiquetasLogin::VerificaOrdemAtivaLinha()
{
    const QVariant idLinha = linha(QStringLiteral("ID_LINHA_PRODUCAO"));
    if (ordemAtivaNaLinha(idLinha))
        return true;
    ExibeMensagem(QStringLiteral("Não é possível iniciar a pesagem! ") + QLatin1Char('\r')
                      + QStringLiteral("Não existe Ordem de Produção ativa  para a linha ") + idLinha.toString()
                      + QStringLiteral(" - ") + linha(QStringLiteral("DESCRICAO")).toString() + QStringLiteral(" !"),
                  27, true);
    return false;
}

bool TF_ImpressaoEtiquetasLogin::VerificaLocalProducao()
{
    // The operator's place is looked up just for lines that work by place; for the others the
    // check passes and ID_Local_Producao is left untouched.
    if (UsandoLocalProducao && !CarregaLocalProducao()) {
        fl::ui::errorBox(this, QStringLiteral("Nenhhum \"Local de Produção\" cadastrado para o usuário ") + current_user
                                   + QStringLiteral(".") + QLatin1Char('\r')
                                   + QStringLiteral(" Informe o Local de Produção nos Parâmetros para continuar !"));
        return false;
    }
    return true;
}

void TF_ImpressaoEtiquetasLogin::B_OkClick()
{
    if (m_estacao)
        return; // the station is already open
    // Taken from the combo once more, so the checks below judge the line on display even when no
    // activated signal came for it.
    linhaEscolhida();
    v_origem = linha(QStringLiteral("TIPO_PROCESSO")).toString();
    UsandoLocalProducao = ProducaoPorLocal();

    // The password is proven against the user store; nothing is saved before it is accepted.
    if (!provaCredenciais()) {
        // The dialog stays open for another try, with no user recorded as connected.
        conectou = false;
        fl::ui::errorBox(this, QStringLiteral("Senha e usuário não combinam !"));
        current_user.clear();
        Edit2->setFocus();
        return;
    }
    // Stored before the line checks, so the port is kept even if one of them stops the opening.
    // The copy in parametroPeriferico is updated too, because the station reads it from there
    // without loading it again.
    gravaPortaImpressora(parametroPeriferico.id_parametro_balanca, ComboBox1->currentText());
    parametroPeriferico.portaImpressora1 = ComboBox1->currentText();
    abreDireitosEstorno();
    conectou = true;
    current_user = Edit1->text();
    codigo_user = codigoUsuario(current_user);

    // A failure of this check or the next leaves the login open, so the operator can pick another
    // line. A missing production place, further down, closes it instead.
    if (!VerificaLinhaPermitida())
        return;
    if (!VerificaOrdemAtivaLinha())
        return;
    // The pointer is set before AjustaProcessosLinha, which uses it to arrange the panels of this
    // very station before it is shown.
    m_estacao = new TF_ImpressaoEtiquetas(this, this);
    AjustaProcessosLinha();
    if (!VerificaLocalProducao()) {
        delete m_estacao;
        m_estacao = nullptr;
        accept();
        return;
    }
    try {
        fl::ui::runModal(m_estacao);
    } catch (...) {
        // The same cleanup as after a normal end, so m_estacao is not left dangling and the login
        // does not linger; the exception then goes on to the caller's guard.
        delete m_estacao;
        m_estacao = nullptr;
        accept();
        throw;
    }
    delete m_estacao;
    m_estacao = nullptr;
    accept();
}

void TF_ImpressaoEtiquetasLogin::B_CancelClick()
{
    reject();
}
