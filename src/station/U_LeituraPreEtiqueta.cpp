/*
 * Runs a modal dialog that takes a pre-label and a piece count, and accepts once both are usable.
 * The line settings and callbacks have to be in place before the label is read, because they
 * decide how it is judged and whether pieces can be typed. Leaving the label field validates the
 * code and fills the product, box number and label id; leaving the pieces field checks the count.
 * Both paths meet in the confirm step, which tests that shared state again before closing.
 */
#include "station/U_LeituraPreEtiqueta.h"

#include "common/U_MensagemPadrao.h"
#include "platform/db/Query.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Guard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Text that does not parse counts as 0, so the "greater than zero" tests reject it along with
// empty input: " 24 " gives 24, while "12,5" and "abc" give 0.
double numero(const QString &t)
{
    bool ok = false;
    const double v = t.trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

void corCampo(QLineEdit *e, bool somenteLeitura)
{
    e->setReadOnly(somenteLeitura);
    e->setStyleSheet(somenteLeitura ? QStringLiteral("background: #d4d0c8;") : QStringLiteral("background: white;"));
}

} // namespace

TF_LeituraPreEtiqueta::TF_LeituraPreEtiqueta(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_LeituraPreEtiqueta"));
    setWindowTitle(QStringLiteral("Pré-Etiqueta"));
    setModal(true);
    auto *grid = new QGridLayout(this);
    Label1 = new QLabel(QStringLiteral("Pré-Etiqueta"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    edtEtiqueta = new QLineEdit(this);
    edtEtiqueta->setObjectName(QStringLiteral("edtEtiqueta"));
    Label2 = new QLabel(QStringLiteral("Quantidade Peças"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    edtQtdePecas = new QLineEdit(this);
    edtQtdePecas->setObjectName(QStringLiteral("edtQtdePecas"));
    btnConfirmar = new QPushButton(QStringLiteral("&Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    // Auto-default is off so that Enter does not click a button; keyPressEvent uses Enter to move
    // the focus instead.
    btnConfirmar->setAutoDefault(false);
    btnCancelar = new QPushButton(QStringLiteral("Cancela&r"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setAutoDefault(false);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(edtEtiqueta, 0, 1);
    grid->addWidget(Label2, 1, 0);
    grid->addWidget(edtQtdePecas, 1, 1);
    auto *botoes = new QHBoxLayout;
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    grid->addLayout(botoes, 2, 0, 1, 2);
    btnConfirmar->setEnabled(false);

    fl::ui::onExit(edtEtiqueta, [this] { edtEtiquetaExit(); });
    fl::ui::onExit(edtQtdePecas, [this] { edtQtdePecasExit(); });
    connect(btnConfirmar, &QPushButton::clicked, this, fl::ui::guarded(this, [this] { btnConfirmarClick(); }));
    connect(btnCancelar, &QPushButton::clicked, this, fl::ui::guarded(this, [this] { btnCancelarClick(); }));
    // textChanged also fires for setText and clear, so filling the field from code refreshes the
    // button as typing does.
    connect(edtQtdePecas, &QLineEdit::textChanged, this, [this] { atualizaConfirmar(); });
    resize(420, 120);
}

void TF_LeituraPreEtiqueta::carregaLinha(double idLinhaProducao)
{
    fl::db::Query q;
    q.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ NVL(PRE_ETIQUETA_IDALFANUMERICO, 0), NVL(PRE_ETIQUETA_ID_TABELA_PCP, 0),"),
                   QStringLiteral("       NVL(UTILIZA_PRE_ETQ_QUANTIDADE, 0), UTILIZA_ESTEIRA_AUTOMATIZADA"),
                   QStringLiteral("  FROM TARVO_PCP.LINHA_PRODUCAO WHERE ID_LINHA_PRODUCAO = :id_linha_producao")});
    q.param(QStringLiteral("id_linha_producao")).setFloat(idLinhaProducao);
    q.open();
    // Reset before the eof test, so an unknown line does not keep the settings of the line loaded
    // before it.
    linha = {};
    if (q.eof())
        return;
    linha.preEtiquetaIdAlfanumerico = static_cast<int>(q.field(0).asInteger());
    linha.preEtiquetaIdTabelaPcp = static_cast<int>(q.field(1).asInteger());
    linha.utilizaPreEtqQuantidade = static_cast<int>(q.field(2).asInteger());
    vEsteiraAutomatizada = q.field(3).asString();
}

// Passing true locks the field rather than opening it, because the flag goes straight to
// setReadOnly.
void TF_LeituraPreEtiqueta::habilitaCamposPrePesagem(bool pHabilita)
{
    corCampo(edtQtdePecas, pHabilita);
}

void TF_LeituraPreEtiqueta::limpaCampos()
{
    edtEtiqueta->clear();
    edtQtdePecas->clear();
    FProduto.clear();
    FNumeroCaixa.clear();
    FQtdePecas.clear();
    vID_PreEtiqueta = 0;
    m_resultado = {};
    atualizaConfirmar();
}

void TF_LeituraPreEtiqueta::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    edtEtiqueta->setFocus();
    // Applied at each show, which also undoes a lock left by a pre-weighing label. With the
    // setting at 0 the count comes from the label; any other value lets the operator type it.
    corCampo(edtQtdePecas, linha.utilizaPreEtqQuantidade == 0);
}

void TF_LeituraPreEtiqueta::atualizaConfirmar()
{
    FQtdePecas = edtQtdePecas->text().trimmed();
    // The product code must itself be a positive number: product "4711", box "0012" and pieces
    // "24" enable the button, while pieces "0" disable it.
    btnConfirmar->setEnabled(!FNumeroCaixa.trimmed().isEmpty() && numero(FProduto) > 0 && numero(FQtdePecas) > 0);
}

void TF_LeituraPreEtiqueta::edtEtiquetaExit()
{
    const QString texto = edtEtiqueta->text().trimmed();
    if (texto.isEmpty())
        return;
    const fl::station::ResultadoPreEtiqueta r = fl::station::lePreEtiqueta(texto, linha, utilizaColetaAmostraLote, ordemDoProduto);
    if (r.semDados)
        return;
    if (!r.aceita) {
        ExibeMensagem(r.mensagem, 15, false);
        // The throw leaves before any member is written or aoAceitar is called.
        throw fl::ui::SilentAbort();
    }
    // Every check passed: only now does the station change product.
    m_resultado = r;
    const fl::station::CodigoPreEtiqueta partes = fl::station::divideCodigoPreEtiqueta(texto);
    FProduto = r.codigoProduto;
    FNumeroCaixa = partes.numero.trimmed();
    vID_PreEtiqueta = r.idPreEtiqueta;
    if (r.utilizaPrePesagem)
        habilitaCamposPrePesagem(true);
    if (aoAceitar)
        aoAceitar(r);
    // Has to follow the pre-weighing lock above, since that lock can be what makes the field
    // read-only.
    if (edtQtdePecas->isReadOnly())
        edtQtdePecas->setText(QString::number(r.pecasPreEtiqueta));
    if (r.confirmaJa) {
        // The cast drops any fraction, so "12.7" becomes 12 pieces.
        edtQtdePecas->setText(QString::number(static_cast<int>(numero(r.pecasCodigo))));
        atualizaConfirmar();
        btnConfirmarClick();
        return;
    }
    // Needed even without a change in the pieces text, because the product and box number are new
    // and textChanged may not have fired.
    atualizaConfirmar();
    edtQtdePecas->setFocus();
}

void TF_LeituraPreEtiqueta::edtQtdePecasExit()
{
    if (edtQtdePecas->isReadOnly())
        return;
    const QString t = edtQtdePecas->text().trimmed();
    // Only empty text and a literal "0" stop here; input such as "00" or "abc" is caught by the
    // numeric test when confirming.
    if (t.isEmpty() || t == QLatin1String("0")) {
        ExibeMensagem(QStringLiteral("A quantidade de peças não pode ser zero."), 15, false);
        throw fl::ui::SilentAbort();
    }
    FQtdePecas = t;
    atualizaConfirmar();
    if (m_resultado.utilizaPrePesagem)
        btnConfirmarClick();
}

// Also called directly from code, where the button's enabled state does not protect it, so the
// checks are repeated. A failed check shows a message and leaves the dialog open.
void TF_LeituraPreEtiqueta::btnConfirmarClick()
{
    if (FNumeroCaixa.trimmed().isEmpty() || vID_PreEtiqueta <= 0) {
        ExibeMensagem(QStringLiteral("A leitura da Pré-Etiqueta não foi realizada."), 15, false);
        return;
    }
    FQtdePecas = edtQtdePecas->text().trimmed();
    if (numero(FQtdePecas) <= 0) {
        ExibeMensagem(QStringLiteral("A leitura da etiqueta de quantidade de peças não foi realizada."), 15, false);
        return;
    }
    accept();
}

void TF_LeituraPreEtiqueta::btnCancelarClick()
{
    // An unset std::function would throw when called, so the callback is optional. It runs before
    // reject(), while the dialog is still open.
    if (aoCancelar)
        aoCancelar();
    reject();
}

void TF_LeituraPreEtiqueta::keyPressEvent(QKeyEvent *event)
{
    // QDialog's own Escape handling would reject without calling aoCancelar, so the key is routed
    // through the cancel handler.
    if (event->key() == Qt::Key_Escape) {
        fl::ui::guard(this, [this] { btnCancelarClick(); });
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}
