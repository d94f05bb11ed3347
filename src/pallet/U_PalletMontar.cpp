/*
 * Collects the data of a new pallet, checks it and inserts the pallet on OK. The constructor
 * creates the controls before wiring them, and FormShow resets the main fields and draws a pallet
 * number on each showing. Code fields are resolved to a description when the focus leaves them or
 * a search fills them, while the type and the tick boxes decide which of them can be used. On OK
 * the fields are copied into a plain structure for the montagem rules, and only an accepted one
 * reaches Inserir_Pallet. Handlers share v_IdCamara, validouPalletMisto and
 * setouDesmontarAutomaticoDefault.
 */
#include "pallet/U_PalletMontar.h"

#include "common/C_PesquisaGlobal5.h"
#include "common/U_VerificaSenha.h"
#include "common/routines/Rotinas.h"
#include "pallet/rules/MontagemPallet.h"
#include "pallet/rules/PalletSql.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// Accepts up to 14 digits or nothing. Fourteen digits still fit a double exactly (99999999999999
// is below 2^53, about 9.007e15), which matters because numero() converts the text to one. The
// validator belongs to the field and is destroyed with it.
QLineEdit *campoNumerico(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,14}")), e));
    e->setMaximumWidth(110);
    return e;
}

QToolButton *botaoPesquisa(QWidget *parent, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    // Clicking the button leaves the focus in the code field, so the field's exit check does not
    // run before the search opens.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *descricao(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(260);
    return l;
}

QDoubleSpinBox *tara(QWidget *parent, const QString &name)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(name);
    // Set before the range, because the spin box rounds its limits to the decimals in force: with
    // the default two, 99999.999 would round to 100000.00.
    s->setDecimals(3);
    s->setRange(0, 99999.999);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    return s;
}

// Empty text gives 0, which the callers treat as "nothing informed".
double numero(const QLineEdit *e)
{
    return e->text().trimmed().toDouble();
}

} // namespace

TF_PalletMontar::TF_PalletMontar(QWidget *parent) : TFilter5(parent)
{
    setObjectName(QStringLiteral("F_PalletMontar"));
    setWindowTitle(QStringLiteral("Montar Pallet"));
    criaControles();
    ligaCampos();
}

void TF_PalletMontar::criaControles()
{
    auto *g = new QGridLayout(ClientArea);
    // r is the next free grid row. The last widget of a row advances it, inside linha as well, so
    // moving a block here shifts everything below it.
    int r = 0;
    g->addWidget(new QLabel(QStringLiteral("Pallet"), ClientArea), r, 0);
    nedtIdPallet = new QLineEdit(ClientArea);
    nedtIdPallet->setObjectName(QStringLiteral("nedtIdPallet"));
    nedtIdPallet->setReadOnly(true);
    nedtIdPallet->setMaximumWidth(110);
    g->addWidget(nedtIdPallet, r++, 1);

    rbProduto = new QRadioButton(QStringLiteral("Produto"), ClientArea);
    rbProduto->setObjectName(QStringLiteral("rbProduto"));
    nedtProduto = campoNumerico(ClientArea, QStringLiteral("nedtProduto"));
    b_produto = botaoPesquisa(ClientArea, QStringLiteral("b_produto"));
    lblProduto = descricao(ClientArea, QStringLiteral("lblProduto"));
    g->addWidget(rbProduto, r, 0);
    g->addWidget(nedtProduto, r, 1);
    g->addWidget(b_produto, r, 2);
    g->addWidget(lblProduto, r++, 3);
    rbMisto = new QRadioButton(QStringLiteral("Misto"), ClientArea);
    rbMisto->setObjectName(QStringLiteral("rbMisto"));
    g->addWidget(rbMisto, r++, 0);

    // Builds one optional row: tick box, code, search button and description. The pointers are
    // taken by reference because the members are filled in here, and nothing may use them before
    // this has run.
    auto linha = [&](QCheckBox *&cb, const QString &cbName, const QString &caption, QLineEdit *&edit, const QString &editName,
                     QToolButton *&botao, const QString &botaoName, QLabel *&label, const QString &labelName) {
        cb = new QCheckBox(caption, ClientArea);
        cb->setObjectName(cbName);
        edit = campoNumerico(ClientArea, editName);
        botao = botaoPesquisa(ClientArea, botaoName);
        label = descricao(ClientArea, labelName);
        g->addWidget(cb, r, 0);
        g->addWidget(edit, r, 1);
        g->addWidget(botao, r, 2);
        g->addWidget(label, r++, 3);
    };
    linha(cbCliente, QStringLiteral("cbCliente"), QStringLiteral("Cliente"), nedtCliente, QStringLiteral("nedtCliente"), b_cliente,
          QStringLiteral("b_cliente"), lblCliente, QStringLiteral("lblCliente"));
    linha(cbContratoOV, QStringLiteral("cbContratoOV"), QStringLiteral("O.V."), nedContratoOV, QStringLiteral("nedContratoOV"),
          b_contratoOV, QStringLiteral("b_contratoOV"), lblContratoOV, QStringLiteral("lblContratoOV"));
    linha(chkDestino, QStringLiteral("chkDestino"), QStringLiteral("Destino Abate"), edtDestino, QStringLiteral("edtDestino"),
          btnDestinoAbate, QStringLiteral("btnDestinoAbate"), lblDestinoAbate, QStringLiteral("lblDestinoAbate"));

    g->addWidget(new QLabel(QStringLiteral("Câmara"), ClientArea), r, 0);
    nedtCamara = campoNumerico(ClientArea, QStringLiteral("nedtCamara"));
    b_Camara = botaoPesquisa(ClientArea, QStringLiteral("b_Camara"));
    lblCamara = descricao(ClientArea, QStringLiteral("lblCamara"));
    g->addWidget(nedtCamara, r, 1);
    g->addWidget(b_Camara, r, 2);
    g->addWidget(lblCamara, r++, 3);

    cbDesmontaAut = new QCheckBox(QStringLiteral("Desmontar Automaticamente ao ler Caixa na Expedição"), ClientArea);
    cbDesmontaAut->setObjectName(QStringLiteral("cbDesmontaAut"));
    g->addWidget(cbDesmontaAut, r++, 0, 1, 4);

    linha(cb_Layout_Pallet, QStringLiteral("cb_Layout_Pallet"), QStringLiteral("Layout Etiqueta Pallet"), Edit_LayOut_Pallet,
          QStringLiteral("Edit_LayOut_Pallet"), b_layout_Pallet, QStringLiteral("b_layout_Pallet"), Label5, QStringLiteral("Label5"));
    g->addWidget(new QLabel(QStringLiteral("(quando o layout for diferente do padrão)"), ClientArea), r++, 1, 1, 3);
    linha(cb_Layout_Caixa, QStringLiteral("cb_Layout_Caixa"), QStringLiteral("Layout Etiqueta Caixa"), Edit_LayOut_Caixa,
          QStringLiteral("Edit_LayOut_Caixa"), b_layout_Caixa, QStringLiteral("b_layout_Caixa"), Label1, QStringLiteral("Label1"));
    g->addWidget(new QLabel(QStringLiteral("(informar caso deseje que seja impressa uma etiqueta a cada leitura)"), ClientArea), r++, 1, 1, 3);

    auto *taras = new QGroupBox(QStringLiteral("Taras"), ClientArea);
    taras->setObjectName(QStringLiteral("gbTaras"));
    auto *t = new QHBoxLayout(taras);
    // Holds the addresses of the members, since the spin boxes do not exist yet. nomes is matched
    // by position, so both lists must keep the same order and length: index 1 is the caption
    // "Rack", the member nedtTaraRack and the name "nedtTaraRack".
    const QList<std::pair<QString, QDoubleSpinBox **>> campos = {{QStringLiteral("Pallet"), &nedtTaraPallet},
                                                                {QStringLiteral("Rack"), &nedtTaraRack},
                                                                {QStringLiteral("Strech"), &nedtTaraStrech},
                                                                {QStringLiteral("Cantoneira"), &nedtTaraCantoneira}};
    const QStringList nomes = {QStringLiteral("nedtTaraPallet"), QStringLiteral("nedtTaraRack"), QStringLiteral("nedtTaraStrech"),
                               QStringLiteral("nedtTaraCantoneira")};
    for (int i = 0; i < campos.size(); ++i) {
        t->addWidget(new QLabel(campos[i].first, taras));
        *campos[i].second = tara(taras, nomes[i]);
        t->addWidget(*campos[i].second);
    }
    g->addWidget(taras, r++, 0, 1, 4);
}

void TF_PalletMontar::ligaCampos()
{
    // Each handler is wrapped in guarded, because the lookups behind these clicks can throw,
    // SilentAbort included.
    auto clique = [this](QAbstractButton *b, auto f) {
        connect(b, &QAbstractButton::clicked, this, fl::ui::guarded(this, f));
    };
    // clicked comes from the operator's action and not from setChecked. Code that changes a button
    // itself therefore has to call the matching update method, as FormShow does.
    clique(rbProduto, [this] { AtualizaTipoPallet(); });
    clique(rbMisto, [this] { AtualizaTipoPallet(); });
    clique(cbCliente, [this] { AtualizaClienteContrato(); });
    clique(cbContratoOV, [this] { AtualizaClienteContrato(); });
    clique(chkDestino, [this] { AtualizaDestinoAbate(); });
    clique(cb_Layout_Pallet, [this] { atualizaLayouts(); });
    clique(cb_Layout_Caixa, [this] { atualizaLayouts(); });
    // This handler needs the state after the click, so that it can put the previous one back when
    // the change is refused.
    connect(cbDesmontaAut, &QCheckBox::clicked, this, fl::ui::guarded(this, [this](bool marcado) { cbDesmontaAutClick(marcado); }));
    clique(b_produto, [this] { pesquisa(nedtProduto); });
    clique(b_cliente, [this] { pesquisa(nedtCliente); });
    clique(b_contratoOV, [this] { pesquisa(nedContratoOV); });
    clique(btnDestinoAbate, [this] { pesquisa(edtDestino); });
    clique(b_Camara, [this] { pesquisa(nedtCamara); });
    clique(b_layout_Pallet, [this] { pesquisa(Edit_LayOut_Pallet); });
    clique(b_layout_Caixa, [this] { pesquisa(Edit_LayOut_Caixa); });

    fl::ui::onExit(nedtProduto, [this] { nedtProdutoExit(); });
    fl::ui::onExit(nedtCliente, [this] { nedtClienteExit(); });
    fl::ui::onExit(nedContratoOV, [this] { nedContratoOVExit(); });
    fl::ui::onExit(edtDestino, [this] { edtDestinoExit(); });
    fl::ui::onExit(nedtCamara, [this] { nedtCamaraExit(); });
    fl::ui::onExit(Edit_LayOut_Pallet, [this] { layoutExit(Edit_LayOut_Pallet, Label5); });
    fl::ui::onExit(Edit_LayOut_Caixa, [this] { layoutExit(Edit_LayOut_Caixa, Label1); });
}

// The rejection is queued, so the dialog closes after the show event has returned and not in the
// middle of being shown.
void TF_PalletMontar::showEvent(QShowEvent *event)
{
    TFilter5::showEvent(event);
    // A dialog that did not open completely (a database error while it loaded) must not be
    // used: after the error is shown it closes without inserting anything.
    if (!event->spontaneous() && !fl::ui::guard(this, [this] { FormShow(); }))
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

void TF_PalletMontar::FormShow()
{
    nomeTerminal = NomeTerminal();
    v_IdCamara = QVariant();
    // While this is false cbDesmontaAutClick does nothing, so loading the default below is not
    // judged as a change by the operator.
    setouDesmontarAutomaticoDefault = false;
    const int empresa = static_cast<int>(EmpresaAtual().toLongLong());
    {
        // The query lives in its own block and is gone before the sequence and the other lookups
        // run.
        fl::db::Query q;
        q.setSql(QString::fromUtf8(pallet_sql::MontarParametros));
        q.param(QStringLiteral("codigo_empresa")).setInteger(empresa);
        q.open();
        // Without a parameter row the standard component stays empty and the box unticked. With
        // one, only the value 1 ticks it.
        m_compPadrao = q.isEmpty() ? QString() : q.field(QStringLiteral("DESMONTAR_PALLET_COMP_PADRAO")).asString();
        cbDesmontaAut->setChecked(!q.isEmpty() && q.field(QStringLiteral("DESMONTAR_PALLET_LER_ETQ_EXP")).asInteger() == 1);
    }
    setouDesmontarAutomaticoDefault = true;
    // Drawn on every showing: a cancelled mounting leaves a gap in the sequence.
    nedtIdPallet->setText(QString::number(static_cast<qint64>(ProximoSequencial(QStringLiteral("TARVO_PCP.SQ_PALLET")))));
    cbCliente->setChecked(false);
    cbContratoOV->setChecked(false);
    // The two radio buttons exclude each other, so this also clears a "Misto" left from an earlier
    // showing.
    rbProduto->setChecked(true);
    // An authorisation for mixed pallets lasts for one showing only.
    validouPalletMisto = false;
    utilizaPermissaoMisto = BuscaValor(QStringLiteral("TARVO_PCP.PARAMETROS"), QStringLiteral("UTILIZA_PERMISSAO_PALLET_MISTO"),
                                       QStringLiteral("CODIGO_EMPRESA"), QString(), empresa);
    edtDestino->setText(QStringLiteral("0"));
    nedtCamara->setText(QStringLiteral("0"));
    atualizaLayouts();
    // Also brings the client, order and destination fields in line with their boxes and puts the
    // focus on the product.
    AtualizaTipoPallet();
}

void TF_PalletMontar::AtualizaTipoPallet()
{
    const bool produto = rbProduto->isChecked();
    // Runs on every click, even on the type already chosen, so the product code starts over each
    // time. Calling the exit handler refreshes the description to match the cleared code.
    nedtProduto->clear();
    nedtProdutoExit();
    for (QWidget *w : std::initializer_list<QWidget *>{nedtProduto, b_produto, lblProduto})
        w->setEnabled(produto);
    AtualizaClienteContrato();
    AtualizaDestinoAbate();
    if (produto) {
        nedtProduto->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The password is asked only when the parameter is 1 and nobody has been authorised in this
    // showing. A null parameter converts to 0 and so asks nothing.
    if (utilizaPermissaoMisto.toInt() != 1 || validouPalletMisto) {
        cbCliente->setFocus(Qt::OtherFocusReason);
        return;
    }
    bool permitido = false;
    bool confirmou = false;
    {
        // The block destroys the password dialog before any message or focus change. The user name
        // has to be read inside it, while the dialog still exists.
        TF_VerificaSenha senha(this);
        fl::ui::runModal(&senha);
        confirmou = senha.Conectou;
        if (confirmou)
            permitido = PermitePalletMisto(senha.Usuario->text());
    }
    if (confirmou && permitido) {
        cbCliente->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (confirmou)
        fl::ui::information(this, montagem::semPermissaoMisto);
    // A cancelled password and a user without permission both end here, back on "Produto". The
    // nested call goes no deeper, because with rbProduto checked it returns before the password
    // step.
    rbProduto->setChecked(true);
    AtualizaTipoPallet();
}

bool TF_PalletMontar::PermitePalletMisto(const QString &usuario)
{
    // The answer is remembered, so switching to "Misto" again in the same showing skips the
    // password.
    validouPalletMisto = montagem::PermitePalletMisto(usuario);
    return validouPalletMisto;
}

// Unticking a box wipes its code and description, while a ticked one keeps what was typed. Client
// and order are handled independently of each other.
void TF_PalletMontar::AtualizaClienteContrato()
{
    if (!cbCliente->isChecked()) {
        nedtCliente->clear();
        lblCliente->clear();
    }
    if (!cbContratoOV->isChecked()) {
        nedContratoOV->clear();
        lblContratoOV->clear();
    }
    for (QWidget *w : std::initializer_list<QWidget *>{nedtCliente, b_cliente, lblCliente})
        w->setEnabled(cbCliente->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{nedContratoOV, b_contratoOV, lblContratoOV})
        w->setEnabled(cbContratoOV->isChecked());
}

void TF_PalletMontar::AtualizaDestinoAbate()
{
    const bool marcado = chkDestino->isChecked();
    if (!marcado) {
        // "0" stands for no destination: edtDestinoExit then returns without a lookup.
        edtDestino->setText(QStringLiteral("0"));
        lblDestinoAbate->clear();
    }
    edtDestino->setEnabled(marcado);
    btnDestinoAbate->setEnabled(marcado);
}

// Only the enabled state changes here. The typed layout stays in the field, which is why OK passes
// the tick along with the text.
void TF_PalletMontar::atualizaLayouts()
{
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_LayOut_Pallet, b_layout_Pallet, Label5})
        w->setEnabled(cb_Layout_Pallet->isChecked());
    for (QWidget *w : std::initializer_list<QWidget *>{Edit_LayOut_Caixa, b_layout_Caixa, Label1})
        w->setEnabled(cb_Layout_Caixa->isChecked());
}

void TF_PalletMontar::cbDesmontaAutClick(bool marcado)
{
    if (!setouDesmontarAutomaticoDefault)
        return;
    // The rule decides from the standard component loaded in FormShow, the database user and the
    // current company.
    const montagem::Recusa r =
        montagem::alteracaoDesmontagem(m_compPadrao, UsuarioBanco(), static_cast<int>(EmpresaAtual().toLongLong()));
    if (!r.ok()) {
        {
            // The old state is put back with signals blocked, so undoing the click sets off
            // nothing connected to the box.
            const QSignalBlocker bloqueio(cbDesmontaAut);
            cbDesmontaAut->setChecked(!marcado);
        }
        fl::ui::warning(this, r.mensagem);
        return;
    }
    AtualizaClienteContrato();
}

// Warns and reports the result. The exit handlers ignore that result, so a mismatch is shown there
// without holding the operator in the field.
bool TF_PalletMontar::ValidaClienteContrato()
{
    const montagem::Recusa r =
        montagem::ValidaClienteContrato(cbCliente->isChecked(), cbContratoOV->isChecked(), nedtCliente->text(), nedContratoOV->text());
    if (!r.ok())
        fl::ui::showMessage(this, QString(), r.mensagem, QMessageBox::Warning);
    return r.ok();
}

// --- code fields -----------------------------------------------------------------------------

void TF_PalletMontar::nedtProdutoExit()
{
    const QVariant d = BuscaValor(QStringLiteral("TARVO_VEN.PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                                  QString(), nedtProduto->text().trimmed());
    // A null result becomes empty text, so a code without a description blanks the label and
    // raises no message.
    lblProduto->setText(d.toString());
}

void TF_PalletMontar::nedtClienteExit()
{
    const QVariant d = BuscaValor(QStringLiteral("TARVO_FIN.CLIENTE"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_CLIENTE"),
                                  QString(), nedtCliente->text().trimmed());
    lblCliente->setText(d.toString());
    // With no order typed there is nothing to compare the client with.
    if (numero(nedContratoOV) != 0)
        ValidaClienteContrato();
}

void TF_PalletMontar::nedContratoOVExit()
{
    const QVariant d = BuscaValor(QStringLiteral("TARVO_VEN.ORDEM_VENDA"), QStringLiteral("DESCRICAO"),
                                  QStringLiteral("ID_ORDEM_VENDA"), QString(), nedContratoOV->text().trimmed());
    lblContratoOV->setText(d.toString());
    // The pair is checked only for an order whose description was found.
    if (!d.isNull())
        ValidaClienteContrato();
}

void TF_PalletMontar::edtDestinoExit()
{
    if (numero(edtDestino) == 0) {
        lblDestinoAbate->clear();
        return;
    }
    const QVariant d = montagem::destinoAbateAtivo(edtDestino->text().trimmed());
    if (d.isNull()) {
        fl::ui::warning(this, montagem::destinoInvalido);
        // The field goes back to 0 before the abort, so the next attempt to leave it passes
        // through the early return above.
        edtDestino->setText(QStringLiteral("0"));
        lblDestinoAbate->clear();
        throw fl::ui::SilentAbort(); // the focus goes back to the field
    }
    lblDestinoAbate->setText(d.toString());
}

void TF_PalletMontar::nedtCamaraExit()
{
    if (numero(nedtCamara) == 0) {
        // Returns without touching v_IdCamara. That does no harm to the insert, because
        // SpeedButton2Click reads the id again from the field.
        lblCamara->clear();
        return;
    }
    // An empty optional means that no chamber has this code. The field is then reset to 0 and the
    // exit aborted, as with the destination.
    const std::optional<montagem::Camara> c = montagem::camaraPorCodigo(numero(nedtCamara));
    if (!c) {
        fl::ui::information(this, montagem::camaraInexistente);
        nedtCamara->setText(QStringLiteral("0"));
        lblCamara->clear();
        throw fl::ui::SilentAbort();
    }
    lblCamara->setText(c->descricao);
    v_IdCamara = c->id;
}

// Shared by the pallet and box layouts, each with its own label. The description is shown before
// the active test, so it is already visible behind the error. Unlike destination and chamber, a
// refused layout keeps its text.
void TF_PalletMontar::layoutExit(QLineEdit *campo, QLabel *rotulo)
{
    const QString texto = campo->text().trimmed();
    if (texto.isEmpty()) {
        rotulo->clear();
        return;
    }
    rotulo->setText(BuscaValor(QStringLiteral("TARVO_VEN.LAYOUT_EXP"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_LAYOUT_EXP"),
                               QString(), texto)
                        .toString());
    if (LayoutExportacaoAtivo(texto.toDouble()) == 0) {
        fl::ui::errorBox(this, montagem::layoutInativo(texto, true));
        throw fl::ui::SilentAbort();
    }
}

// Runs the search that belongs to a field and puts the chosen code into it. A field without a
// search, such as the read-only nedtIdPallet reached through F3, falls to the last branch and
// nothing happens. A new code field needs an entry here and another in the exit calls at the end.
void TF_PalletMontar::pesquisa(QLineEdit *campo)
{
    struct Pesquisa {
        const char *sql;
        int campoPadrao;
        int operador;
    };
    Pesquisa p{};
    if (campo == nedtProduto)
        p = {pallet_sql::PesquisaProduto, 2, 1};
    else if (campo == nedtCliente)
        p = {pallet_sql::PesquisaCliente, 2, 1};
    else if (campo == nedContratoOV)
        p = {pallet_sql::PesquisaContrato, 2, 3};
    else if (campo == edtDestino)
        p = {pallet_sql::PesquisaDestinoAbate, 2, 1};
    else if (campo == nedtCamara)
        p = {pallet_sql::PesquisaCamara, 1, 1};
    else if (campo == Edit_LayOut_Pallet || campo == Edit_LayOut_Caixa)
        p = {pallet_sql::PesquisaLayout, 2, 1};
    else
        return;
    if (!campo->isEnabled())
        return;
    // The application's search dialog is used when it exists. Otherwise a private one is created,
    // which propria destroys on return.
    std::unique_ptr<TF_PesquisaGlobal5> propria;
    TF_PesquisaGlobal5 *dialogo = F_PesquisaGlobal5;
    if (!dialogo) {
        propria = std::make_unique<TF_PesquisaGlobal5>(this);
        dialogo = propria.get();
    }
    const QVariant v = dialogo->Open(QString::fromUtf8(p.sql), 1, p.campoPadrao, p.operador, pgWordSearch);
    // Null means that nothing was chosen, and the field keeps its content.
    if (v.isNull())
        return;
    QString texto = v.toString();
    // A whole number held as a double is written through qint64 to get plain digits: 1500000.0
    // becomes "1500000", where the text of a double may use an exponent.
    if (v.typeId() == QMetaType::Double && v.toDouble() == static_cast<qint64>(v.toDouble()))
        texto = QString::number(static_cast<qint64>(v.toDouble()));
    campo->setText(texto);
    campo->setFocus(Qt::OtherFocusReason);
    // setText triggers no exit and the focus is now in the field, so the check is called by hand
    // to show the description at once. It runs again when the operator leaves the field.
    if (campo == nedtProduto)
        nedtProdutoExit();
    else if (campo == nedtCliente)
        nedtClienteExit();
    else if (campo == nedContratoOV)
        nedContratoOVExit();
    else if (campo == edtDestino)
        edtDestinoExit();
    else if (campo == nedtCamara)
        nedtCamaraExit();
    else if (campo == Edit_LayOut_Pallet)
        layoutExit(Edit_LayOut_Pallet, Label5);
    else
        layoutExit(Edit_LayOut_Caixa, Label1);
}

bool TF_PalletMontar::previewKey(QWidget *target, QKeyEvent *event)
{
    // Plain F3 in a line edit opens its search. The key counts as handled even when pesquisa
    // ignores the field, and the guard catches the aborts that the exit checks throw.
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        if (auto *campo = qobject_cast<QLineEdit *>(target)) {
            fl::ui::guard(this, [this, campo] { pesquisa(campo); });
            return true;
        }
    }
    return TFilter5::previewKey(target, event);
}

// --- OK --------------------------------------------------------------------------------------

void TF_PalletMontar::recusa(QWidget *campo, const QString &texto, bool aviso)
{
    if (aviso)
        fl::ui::showMessage(this, QString(), texto, QMessageBox::Warning);
    else
        fl::ui::information(this, texto);
    // The focus moves after the message has been closed. A null or disabled field leaves it where
    // it was.
    if (campo && campo->isEnabled())
        campo->setFocus(Qt::OtherFocusReason);
}

void TF_PalletMontar::SpeedButton2Click()
{
    // Without a type the pallet would be taken for a mixed one, past its authorisation: only
    // an opening that failed part way leaves both unchecked, and that dialog inserts nothing.
    if (!rbProduto->isChecked() && !rbMisto->isChecked()) {
        reject();
        return;
    }
    // Has to come before the fields are read: the exit check of the focused field may still refuse
    // its value or reset it to 0.
    if (!fl::ui::leaveFocusedControl(this))
        return;
    montagem::EntradaMontagem e;
    e.layoutPallet = cb_Layout_Pallet->isChecked();
    e.editLayoutPallet = Edit_LayOut_Pallet->text();
    e.layoutCaixa = cb_Layout_Caixa->isChecked();
    e.editLayoutCaixa = Edit_LayOut_Caixa->text();
    e.produto = rbProduto->isChecked();
    e.codigoProduto = nedtProduto->text();
    e.cliente = cbCliente->isChecked();
    e.codigoCliente = nedtCliente->text();
    e.contrato = cbContratoOV->isChecked();
    e.codigoContrato = nedContratoOV->text();
    const montagem::Recusa r = montagem::validaMontagem(e);
    if (!r.ok()) {
        // r.campo is the objectName of a control, so the names given in criaControles must match
        // those used by the rules. A warning moves no focus.
        recusa(r.aviso ? nullptr : findChild<QWidget *>(r.campo), r.mensagem, r.aviso);
        return;
    }
    // Looked up again from the final text, so the insert does not depend on whether nedtCamaraExit
    // ran or on an id left by an earlier code.
    v_IdCamara = BuscaValor(QStringLiteral("tarvo_mat.camara"), QStringLiteral("id_camara"), QStringLiteral("codigo_camara"), QString(),
                            nedtCamara->text().trimmed());
    // Options that are not ticked go in as 0, and the type is "N" for a product pallet or "M" for
    // a mixed one. If the insert throws, accept() is not reached and the dialog stays open.
    id_pallet = Inserir_Pallet(numero(nedtIdPallet), e.contrato ? numero(nedContratoOV) : 0,
                               rbProduto->isChecked() ? QStringLiteral("N") : QStringLiteral("M"), nedtProduto->text().trimmed(),
                               e.cliente ? numero(nedtCliente) : 0, cbDesmontaAut->isChecked() ? 1 : 0,
                               chkDestino->isChecked() ? numero(edtDestino) : 0);
    accept();
}

double TF_PalletMontar::Inserir_Pallet(double id, double vIdContrato, const QString &vTipo, const QString &vCodProduto,
                                       double vCodCliente, int vDesmontaAut, double vIdDestinoAbate)
{
    montagem::NovoPallet p;
    p.id_pallet = id;
    p.vIdContrato = vIdContrato;
    p.vTipo = vTipo;
    p.vCodProduto = vCodProduto;
    p.vCodCliente = vCodCliente;
    p.vDesmontaAut = vDesmontaAut;
    p.vIdDestinoAbate = vIdDestinoAbate;
    // Besides its arguments the method takes the chamber, the four tares and the terminal from the
    // form, so v_IdCamara must be current before the call.
    p.v_IdCamara = v_IdCamara;
    p.taraPallet = nedtTaraPallet->value();
    p.taraRack = nedtTaraRack->value();
    p.taraStrech = nedtTaraStrech->value();
    p.taraCantoneira = nedtTaraCantoneira->value();
    p.nomeTerminal = nomeTerminal;
    // The namespace picks the rule that does the insert; the plain name would mean this member.
    return montagem::Inserir_Pallet(p);
}
