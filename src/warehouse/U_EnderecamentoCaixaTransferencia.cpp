/*
 * Lets the user pick a source and a destination chamber, each with an optional address, and drives
 * the move of the boxes through TransferenciaCaixa. The form and the rules share m_estado:
 * leCampos copies the four fields into it, a method of m_regras works on it, and mostraEstado
 * writes the result back to the controls. That order holds for leaving a field, for a search and
 * for both buttons. In the other direction the rules reach the user through the TelaTransferencia
 * methods at the end, which show messages, ask questions, move the progress bar and reload the
 * grid.
 */
#include "warehouse/U_EnderecamentoCaixaTransferencia.h"

#include "common/C_PesquisaGlobal5.h"
#include "warehouse/FormatoGrade.h"
#include "warehouse/MensagemWarehouse.h"

#include "platform/db/QueryModel.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Messages.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The validator takes up to 12 digits and also an empty text, so the field can be left blank;
// numero then reads it as 0. The validator is a child of the field and is deleted with it.
QLineEdit *campoNumero(QWidget *parent, const QString &nome)
{
    auto *e = new QLineEdit(QStringLiteral("0"), parent);
    e->setObjectName(nome);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,12}")), e));
    e->setMaximumWidth(110);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QToolButton *botao(QWidget *parent, const QString &nome)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setText(QStringLiteral("..."));
    b->setToolTip(QStringLiteral("F3-Consulta"));
    // Without a focus policy the button does not take the focus from the field being edited, so
    // clicking it does not by itself count as leaving that field. pesquisa moves the focus on its
    // own.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QLabel *descricao(QWidget *parent, const QString &nome, const QString &texto = QString())
{
    auto *l = new QLabel(texto, parent);
    l->setObjectName(nome);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

// An empty field gives 0, which pesquisa treats as "no chamber given". Leading zeros vanish, so
// "0012" gives 12, and 12 digits fit easily in a qint64.
qint64 numero(const QLineEdit *e)
{
    return e->text().trimmed().toLongLong();
}

} // namespace

TF_EnderecamentoCaixaTransferencia::TF_EnderecamentoCaixaTransferencia(QWidget *parent)
    : TF_Single_Form5(parent), m_regras(m_estado, *this)
{
    setObjectName(QStringLiteral("F_EnderecamentoCaixaTransferencia"));
    setWindowTitle(QStringLiteral("Transferir de Câmara"));
    resize(980, 600);
    mensagens = new MensagemWarehouse(this);

    B_Localizar = addToolButton(QStringLiteral("B_Localizar"), QStringLiteral("&Localizar"), QStringLiteral("Localizar as caixas"));
    B_Transferir = addToolButton(QStringLiteral("B_Transferir"), QStringLiteral("&Transferir"), QStringLiteral("Transferir as caixas"));

    auto *layout = new QVBoxLayout(ClientArea);
    // Origem and Destino have the same layout, so one lambda builds both. It creates the controls
    // itself and hands them back through the pointer arguments, which are the addresses of the
    // form's members; those members are unset until it has run.
    auto grupo = [this](const QString &nome, const QString &titulo, QLineEdit **camara, const QString &nomeCamara, QToolButton **bc,
                        const QString &nomeBc, QLabel **dc, const QString &nomeDc, QLineEdit **endereco, const QString &nomeEnd,
                        QToolButton **be, const QString &nomeBe, QLabel **de, const QString &nomeDe) {
        auto *g = new QGroupBox(titulo, ClientArea);
        g->setObjectName(nome);
        auto *l = new QGridLayout(g);
        l->addWidget(new QLabel(QStringLiteral("Câmara"), g), 0, 0);
        *camara = campoNumero(g, nomeCamara);
        l->addWidget(*camara, 0, 1);
        *bc = botao(g, nomeBc);
        l->addWidget(*bc, 0, 2);
        *dc = descricao(g, nomeDc);
        l->addWidget(*dc, 0, 3);
        l->addWidget(new QLabel(QStringLiteral("Endereço"), g), 1, 0);
        *endereco = campoNumero(g, nomeEnd);
        l->addWidget(*endereco, 1, 1);
        *be = botao(g, nomeBe);
        l->addWidget(*be, 1, 2);
        *de = descricao(g, nomeDe, QStringLiteral("-"));
        l->addWidget(*de, 1, 3);
        l->setColumnStretch(3, 1);
        return g;
    };
    layout->addWidget(grupo(QStringLiteral("gbOrigem"), QStringLiteral("Origem"), &EditOrigem, QStringLiteral("EditOrigem"), &btnOrigem,
                            QStringLiteral("btnOrigem"), &lblOrigem, QStringLiteral("lblOrigem"), &edtEnderecoOrigem,
                            QStringLiteral("edtEnderecoOrigem"), &btnEnderecoOrigem, QStringLiteral("btnEnderecoOrigem"),
                            &lblEnderecoOrigem, QStringLiteral("lblEnderecoOrigem")));
    layout->addWidget(grupo(QStringLiteral("gbDestino"), QStringLiteral("Destino"), &EditDestino, QStringLiteral("EditDestino"),
                            &btnDestino, QStringLiteral("btnDestino"), &lblDestino, QStringLiteral("lblDestino"), &edtEnderecoDestino,
                            QStringLiteral("edtEnderecoDestino"), &btnEnderecoDestino, QStringLiteral("btnEnderecoDestino"),
                            &lblEnderecoDestino, QStringLiteral("lblEnderecoDestino")));

    auto *caixas = new QGroupBox(QStringLiteral("Caixas"), ClientArea);
    caixas->setObjectName(QStringLiteral("gbCaixas"));
    auto *lc = new QVBoxLayout(caixas);
    m_modelo = new fl::db::QueryModel(this);
    m_modelo->setColumnTitle(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Código"));
    m_modelo->setColumnTitle(QStringLiteral("DESCRICAO"), QStringLiteral("Produto"));
    m_modelo->setColumnTitle(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Número Caixa"));
    m_modelo->setColumnTitle(QStringLiteral("DATA_PRODUCAO"), QStringLiteral("Data Produção"));
    m_modelo->setColumnTitle(QStringLiteral("DATA_VALIDADE"), QStringLiteral("Data Vencimento"));
    m_modelo->setColumnTitle(QStringLiteral("DESCRICAO_ENDERECO"), QStringLiteral("Endereço"));
    cxGridCaixas = new fl::ui::DataGrid(caixas);
    cxGridCaixas->setObjectName(QStringLiteral("cxGridCaixas"));
    auto *formato = new FormatoGrade(this);
    // The grid is given the FormatoGrade proxy, not m_modelo itself. Reloads go to m_modelo and
    // reach the grid through the proxy.
    formato->setSourceModel(m_modelo);
    cxGridCaixas->setModel(formato);
    cxGridCaixas->setSelectionBehavior(QAbstractItemView::SelectRows);
    cxGridCaixas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    cxGridCaixas->verticalHeader()->hide();
    cxGridCaixas->horizontalHeader()->setStretchLastSection(true);
    // These two columns are hidden in the grid but stay in the model.
    cxGridCaixas->hideColumnsNamed(QStringLiteral("SELECIONADO"));
    cxGridCaixas->hideColumnsNamed(QStringLiteral("ID_LOTE_ENTRADA"));
    lc->addWidget(cxGridCaixas);
    layout->addWidget(caixas, 1);

    pgrTranferencia = new QProgressBar(ClientArea);
    pgrTranferencia->setObjectName(QStringLiteral("pgrTranferencia"));
    pgrTranferencia->setValue(0);
    lblCamara = new QLabel(ClientArea);
    lblCamara->setObjectName(QStringLiteral("lblCamara"));
    layout->addWidget(lblCamara);
    layout->addWidget(pgrTranferencia);

    // Each click runs through guarded because the handlers can throw, for example the SilentAbort
    // that saida raises when a search result is refused.
    auto clique = [this](QAbstractButton *b, auto f) { connect(b, &QAbstractButton::clicked, this, fl::ui::guarded(this, f)); };
    clique(B_Localizar, [this] { B_LocalizarClick(); });
    clique(B_Transferir, [this] { B_TransferirClick(); });
    clique(btnOrigem, [this] { pesquisa(EditOrigem); });
    clique(btnEnderecoOrigem, [this] { pesquisa(edtEnderecoOrigem); });
    clique(btnDestino, [this] { pesquisa(EditDestino); });
    clique(btnEnderecoDestino, [this] { pesquisa(edtEnderecoDestino); });
    // campo is captured by value, as the loop variable is gone by the time a field is left.
    for (QLineEdit *campo : {EditOrigem, edtEnderecoOrigem, EditDestino, edtEnderecoDestino})
        fl::ui::onExit(campo, [this, campo] { saida(campo); });
}

// Must run before any call to m_regras that depends on the fields, since the rules see m_estado
// and not the controls.
void TF_EnderecamentoCaixaTransferencia::leCampos()
{
    m_estado.origem = numero(EditOrigem);
    m_estado.enderecoOrigem = numero(edtEnderecoOrigem);
    m_estado.destino = numero(EditDestino);
    m_estado.enderecoDestino = numero(edtEnderecoDestino);
}

// Overwrites the four fields as well as the descriptions. A number typed but not yet taken in by
// leCampos would be replaced by the old one, so the two are called in pairs.
void TF_EnderecamentoCaixaTransferencia::mostraEstado()
{
    EditOrigem->setText(QString::number(m_estado.origem));
    edtEnderecoOrigem->setText(QString::number(m_estado.enderecoOrigem));
    EditDestino->setText(QString::number(m_estado.destino));
    edtEnderecoDestino->setText(QString::number(m_estado.enderecoDestino));
    lblOrigem->setText(m_estado.descOrigem);
    lblEnderecoOrigem->setText(m_estado.descEnderecoOrigem);
    lblDestino->setText(m_estado.descDestino);
    lblEnderecoDestino->setText(m_estado.descEnderecoDestino);
}

// Runs the rule that belongs to the field just left. With 12 typed in EditOrigem, leCampos sets
// origem to 12, saiOrigem judges it, and mostraEstado shows whatever number and description the
// rule left. The state is shown before the throw, so the controls agree with it after a refusal
// too.
void TF_EnderecamentoCaixaTransferencia::saida(QLineEdit *campo)
{
    leCampos();
    bool aceito = true;
    if (campo == EditOrigem)
        aceito = m_regras.saiOrigem();
    else if (campo == edtEnderecoOrigem)
        aceito = m_regras.saiEnderecoOrigem();
    else if (campo == EditDestino)
        aceito = m_regras.saiDestino();
    else
        aceito = m_regras.saiEnderecoDestino();
    mostraEstado();
    if (!aceito)
        throw fl::ui::SilentAbort(); // the focus goes back to the field
}

void TF_EnderecamentoCaixaTransferencia::pesquisa(QLineEdit *campo)
{
    // The search can be started by a button that takes no focus, so the focus is moved to the
    // field the result will go to.
    campo->setFocus(Qt::OtherFocusReason);
    leCampos();
    QString sql;
    if (campo == EditOrigem) {
        sql = m_regras.sqlPesquisaOrigem();
    } else if (campo == EditDestino) {
        sql = m_regras.sqlPesquisaDestino();
    } else {
        const bool origem = campo == edtEnderecoOrigem;
        const qint64 camara = origem ? m_estado.origem : m_estado.destino;
        // Addresses are searched within one chamber, so that chamber has to be known first. The
        // address of Origem needs origem and that of Destino needs destino; with 0 there the user
        // is warned and no search opens.
        if (camara == 0) {
            fl::ui::warning(this, origem ? textos_transferencia::informeOrigem : textos_transferencia::informeDestino);
            return;
        }
        sql = m_regras.sqlPesquisaEndereco(camara);
    }
    const QVariant v = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgWordSearch);
    // A null result means nothing was chosen; the field and the state keep their values.
    if (v.isNull())
        return;
    campo->setText(v.toString());
    // Setting the text does not check it, so the chosen value goes through the same exit rule as a
    // typed one.
    saida(campo);
}

bool TF_EnderecamentoCaixaTransferencia::previewKey(QWidget *target, QKeyEvent *event)
{
    if (event->type() == QEvent::KeyPress && event->key() == Qt::Key_F3 && event->modifiers() == Qt::NoModifier) {
        for (QLineEdit *campo : {EditOrigem, edtEnderecoOrigem, EditDestino, edtEnderecoDestino})
            if (target == campo) {
                // This handler is not a guarded slot, so it needs its own guard: pesquisa may
                // throw. Returning true then keeps the key from the base class, while F3 with a
                // modifier or on another control goes on to it.
                fl::ui::guard(this, [this, campo] { pesquisa(campo); });
                return true;
            }
    }
    return TF_Single_Form5::previewKey(target, event);
}

void TF_EnderecamentoCaixaTransferencia::B_LocalizarClick()
{
    leCampos();
    m_regras.localizar();
    mostraEstado();
}

void TF_EnderecamentoCaixaTransferencia::B_TransferirClick()
{
    // A click on a QToolButton does not move the focus, so the field last typed in may not have
    // been checked yet. Leaving it here runs its exit rule, and when that fails the transfer does
    // not start.
    if (!fl::ui::leaveFocusedControl(this))
        return;
    leCampos();
    m_regras.transferir();
    mostraEstado();
}

void TF_EnderecamentoCaixaTransferencia::informacao(const QString &texto)
{
    fl::ui::information(this, texto);
}

void TF_EnderecamentoCaixaTransferencia::aviso(const QString &texto)
{
    fl::ui::warning(this, texto);
}

void TF_EnderecamentoCaixaTransferencia::mensagemEstacao(const QString &texto)
{
    mensagens->titulo(texto, 18);
}

bool TF_EnderecamentoCaixaTransferencia::pergunta(const QString &texto)
{
    return fl::ui::question(this, texto);
}

void TF_EnderecamentoCaixaTransferencia::progresso(int posicao, int maximo, const QString &texto)
{
    // A QProgressBar whose range is 0 to 0 turns into a busy indicator, so an empty job gets a
    // maximum of 1. The maximum is set before the value because a value outside the current range
    // is ignored: with an old maximum of 1, position 5 of 40 would be lost.
    pgrTranferencia->setMaximum(std::max(maximo, 1));
    pgrTranferencia->setValue(posicao);
    lblCamara->setText(texto);
    // The rules call this from within their own work, when the event loop is not running, so the
    // bar and label are repainted here. User input is left out, which keeps a second click on
    // B_Transferir from starting another transfer in the middle of this one.
    if (!texto.isEmpty())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TF_EnderecamentoCaixaTransferencia::caixasAtualizadas()
{
    m_modelo->reload(m_regras.Q_Caixas);
}
