// TF_ImpressaoEtiquetas: the controls and their layout. Every control's objectName is its name.
#include "station/U_ImpressaoEtiquetas.h"

#include "platform/db/QueryModel.h"
#include "platform/devices/ClientSocket.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/DataGrid.h"
#include "station/Lampada.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include "station/rules/CapturaPeso.h"

namespace {

// Returns the same pointer with its own type, so a control can be created, named and stored in one
// expression.
template <class W>
W *nomeia(W *w, const char *nome)
{
    w->setObjectName(QString::fromLatin1(nome));
    return w;
}

// The font size is set in pixels, so it does not scale with the system's point size. The parent
// owns the label, and callers may drop the pointer when the text never changes.
QLabel *rotulo(QWidget *parent, const char *nome, const QString &texto, int pixels = 13, bool negrito = true)
{
    auto *l = nomeia(new QLabel(texto, parent), nome);
    QFont f = l->font();
    f.setPixelSize(pixels);
    f.setBold(negrito);
    l->setFont(f);
    return l;
}

// A value shown in a sunken panel (weights, tares, counters).
QLabel *painelValor(QWidget *parent, const char *nome, const QString &texto, int pixels)
{
    // Right alignment and a minimum width keep the digits in place while the value changes, so the
    // layout does not jump between readings.
    QLabel *l = rotulo(parent, nome, texto, pixels, true);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    l->setMinimumWidth(90);
    return l;
}

// Buttons refuse the focus, so clicking one leaves the cursor in the field the operator was typing
// in and does not trigger that field's exit handling.
QPushButton *botao(QWidget *parent, const char *nome, const QString &texto, const QString &dica = QString())
{
    auto *b = nomeia(new QPushButton(texto, parent), nome);
    b->setToolTip(dica);
    b->setMinimumHeight(40);
    b->setFocusPolicy(Qt::NoFocus);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    return b;
}

QDateEdit *campoData(QWidget *parent, const char *nome)
{
    auto *d = nomeia(new QDateEdit(parent), nome);
    // The format is fixed, so dates look the same whatever the system locale is.
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// Weights of the summaries as "###,###,###,##0.000" with '.' decimals, whatever the process
// number format is.
class DelegadoPeso : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The locale argument is ignored on purpose to keep the '.' decimals. A value that does not
    // convert to a number, such as a null, is shown as its plain text.
    QString displayText(const QVariant &value, const QLocale &) const override
    {
        bool ok = false;
        const double v = value.toDouble(&ok);
        return ok ? fl::station::formataPesoMilhar(v) : value.toString();
    }
    // The base call has to come first, because it fills the option from the model and would
    // otherwise overwrite the alignment set here.
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->displayAlignment = Qt::AlignRight | Qt::AlignVCenter;
    }
};

} // namespace

// Finds the action that wraps the button and changes its visibility, since a tool bar manages its
// widgets through their actions. A widget that is not on the bar is ignored.
void TF_ImpressaoEtiquetas::mostraBotaoBarra(QWidget *botao, bool visivel)
{
    for (QAction *a : ToolBar1->actions())
        if (ToolBar1->widgetForAction(a) == botao)
            a->setVisible(visivel);
}

// Builds the screen from left to right: products, centre column, summary, then the footer and the
// devices. Each helper creates its panel and stores it in a member, so the call must come before
// the addWidget that uses that member.
void TF_ImpressaoEtiquetas::criaControles()
{
    B_SaldoProducao = addToolButton(QStringLiteral("B_SaldoProducao"), QStringLiteral("Saldo &Produção"));
    btnEtqPallet = addToolButton(QStringLiteral("btnEtqPallet"), QStringLiteral("Etq. Pallet"), QStringLiteral("Segunda via etiqueta pallet"));
    btnCarregarGRF = addToolButton(QStringLiteral("btnCarregarGRF"), QStringLiteral("&Carregar GRF"));
    btnLerPreEtiqueta = addToolButton(QStringLiteral("btnLerPreEtiqueta"), QStringLiteral("<F9> &Ler Pré-Etiqueta"));
    B_SaldoProducao->setEnabled(false);
    btnLerPreEtiqueta->setEnabled(false);
    // Tool bar buttons hide through their actions.
    for (QAction *a : ToolBar1->actions()) {
        QWidget *w = ToolBar1->widgetForAction(a);
        if (w == btnEtqPallet || w == btnCarregarGRF)
            a->setVisible(false);
    }

    auto *principal = new QHBoxLayout(ClientArea);
    principal->setContentsMargins(4, 4, 4, 4);
    criaProdutosProcessos(ClientArea);
    principal->addWidget(pnlProdutosProcessos);

    auto *centro = new QWidget(ClientArea);
    centro->setObjectName(QStringLiteral("pnlCentro"));
    auto *colunas = new QVBoxLayout(centro);
    colunas->setContentsMargins(0, 0, 0, 0);
    criaCabecalho(centro);
    colunas->addWidget(Panel3);
    gbRastreabilidadePc = nomeia(new QGroupBox(QStringLiteral("Rastreabilidade Peças"), centro), "gbRastreabilidadePc");
    auto *rast = new QGridLayout(gbRastreabilidadePc);
    const std::pair<const char *, const char *> campos[] = {{"QUANTIDADE_PC_SAIDA_PRODUTO", "Produzidas"},
                                                            {"QUANTIDADE_PC_RESTANTE", "Restante"},
                                                            {"QUANTIDADE_PC_ENTRADA_CONV", "Peças Totais"},
                                                            {"QUANTIDADE_PC_SAIDA_GRUPO", "Produzidas Grupo"}};
    // The captions and these member addresses run in parallel and must keep the same order. For i
    // = 1 the caption "Restante" goes above the label stored in QUANTIDADE_PC_RESTANTE.
    QLabel **destinos[] = {&QUANTIDADE_PC_SAIDA_PRODUTO, &QUANTIDADE_PC_RESTANTE, &QUANTIDADE_PC_ENTRADA_CONV,
                           &QUANTIDADE_PC_SAIDA_GRUPO};
    for (int i = 0; i < 4; ++i) {
        // The captions get an empty object name because nothing here keeps a pointer to them.
        rast->addWidget(rotulo(gbRastreabilidadePc, "", QString::fromUtf8(campos[i].second), 12), 0, i);
        *destinos[i] = painelValor(gbRastreabilidadePc, campos[i].first, QStringLiteral("0"), 16);
        rast->addWidget(*destinos[i], 1, i);
    }
    gbRastreabilidadePc->hide();
    colunas->addWidget(gbRastreabilidadePc);
    // criaProduto adds its own panel to the layout of centro, so its place on the screen comes
    // from the position of this call.
    criaProduto(centro);
    auto *meio = new QHBoxLayout;
    criaTaras(centro);
    meio->addWidget(GroupBox2);
    criaPesos(centro);
    meio->addWidget(PnlPesos, 1);
    colunas->addLayout(meio);
    criaLoteAbate(centro);
    colunas->addWidget(pnlLoteAbate);
    // Takes up the spare height, so the panels stay together at the top when others are hidden.
    colunas->addStretch();
    // The centre has the only stretch factor in this row, so it receives the extra width when the
    // window grows.
    principal->addWidget(centro, 1);

    criaResumo(ClientArea);
    principal->addWidget(PnlResumo);
    criaRodape();
    criaDispositivos();
}

// Uses a grid of four columns: captions in 0 and 2, fields in 1 and 3. The two field columns share
// the spare width.
void TF_ImpressaoEtiquetas::criaCabecalho(QWidget *area)
{
    Panel3 = nomeia(new QWidget(area), "Panel3");
    auto *g = new QGridLayout(Panel3);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(rotulo(Panel3, "lblLinha", QStringLiteral("Linha")), 0, 0);
    DBLookupComboBox2 = nomeia(new QComboBox(Panel3), "DBLookupComboBox2");
    g->addWidget(DBLookupComboBox2, 0, 1);
    g->addWidget(rotulo(Panel3, "lblOrdemProducao", QStringLiteral("Ordem Produção")), 0, 2);
    cmbPrioridadeOP = nomeia(new QComboBox(Panel3), "cmbPrioridadeOP");
    cmbPrioridadeOP->setEnabled(false);
    g->addWidget(cmbPrioridadeOP, 0, 3);

    // The caption and the combo share one panel, so a single hide or show acts on both.
    pnlProcesso = nomeia(new QWidget(Panel3), "pnlProcesso");
    auto *p = new QHBoxLayout(pnlProcesso);
    p->setContentsMargins(0, 0, 0, 0);
    p->addWidget(rotulo(pnlProcesso, "lblProcessoDetalhe", QStringLiteral("Processo")));
    cmbProcessoDetalhe = nomeia(new QComboBox(pnlProcesso), "cmbProcessoDetalhe");
    p->addWidget(cmbProcessoDetalhe, 1);
    g->addWidget(pnlProcesso, 1, 0, 1, 2);
    // Shown by the login for a line with production steps (AjustaProcessosLinha); until then no
    // process decides anything (a station created only to borrow its routines has none).
    pnlProcesso->hide();

    lblBalanca = rotulo(Panel3, "lblBalanca", QStringLiteral("Balança"));
    g->addWidget(lblBalanca, 1, 2);
    // A nested row puts the scale list and its status lamp in one grid cell, with the list taking
    // the spare width.
    auto *balanca = new QHBoxLayout;
    cmbBalanca = nomeia(new QComboBox(Panel3), "cmbBalanca");
    balanca->addWidget(cmbBalanca, 1);
    StatusBalanca = nomeia(new fl::station::Lampada(Panel3), "StatusBalanca");
    balanca->addWidget(StatusBalanca);
    g->addLayout(balanca, 1, 3);

    pnlEtiqueta = nomeia(new QWidget(Panel3), "pnlEtiqueta");
    auto *e = new QHBoxLayout(pnlEtiqueta);
    e->setContentsMargins(0, 0, 0, 0);
    e->addWidget(rotulo(pnlEtiqueta, "lblEtiqueta", QStringLiteral("Etiqueta O.P(F7)")));
    edtEtiqueta = nomeia(new QLineEdit(pnlEtiqueta), "edtEtiqueta");
    e->addWidget(edtEtiqueta, 1);
    g->addWidget(pnlEtiqueta, 2, 0, 1, 4);

    auto *info = new QHBoxLayout;
    info->addWidget(rotulo(Panel3, "lblLote", QStringLiteral("Lote")));
    // Current lot number, next to the "Lote" caption.
    Label22 = painelValor(Panel3, "Label22", QStringLiteral("0"), 14);
    info->addWidget(Label22);
    // Free text beside the lot; it takes the row's spare width and pushes the user and the origin
    // to the right.
    Label16 = rotulo(Panel3, "Label16", QString(), 12, false);
    info->addWidget(Label16, 1);
    info->addWidget(rotulo(Panel3, "lblUsuario", QStringLiteral("Usuário")));
    // Name shown after the "Usuário" caption; it starts empty.
    Label14 = rotulo(Panel3, "Label14", QString(), 14);
    info->addWidget(Label14);
    info->addWidget(rotulo(Panel3, "lblOrigem", QStringLiteral("Origem")));
    // Value shown after the "Origem" caption; it starts empty.
    Label15 = rotulo(Panel3, "Label15", QString(), 14);
    info->addWidget(Label15);
    g->addLayout(info, 3, 0, 1, 4);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
}

// Captions sit in rows 0 and 2 with their fields below in rows 1 and 3. Unlike the other helpers
// that build a panel, this one places the panel itself and keeps no member for it.
void TF_ImpressaoEtiquetas::criaProduto(QWidget *area)
{
    auto *box = nomeia(new QWidget(area), "pnlProduto");
    auto *g = new QGridLayout(box);
    g->setContentsMargins(0, 4, 0, 4);
    g->addWidget(rotulo(box, "lblProduto", QStringLiteral("Produto"), 14), 0, 0);
    Edit2 = nomeia(new QLineEdit(box), "Edit2");
    QFont f = Edit2->font();
    f.setPixelSize(22);
    f.setBold(true);
    Edit2->setFont(f);
    g->addWidget(Edit2, 1, 0);
    SpeedButton1 = nomeia(new QToolButton(box), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    SpeedButton1->setToolTip(QStringLiteral("Pesquisa Produto"));
    SpeedButton1->setFocusPolicy(Qt::NoFocus);
    g->addWidget(SpeedButton1, 1, 1);
    // Large text next to the product code. It wraps over four columns, so a long one grows in
    // height instead of widening the window.
    Label5 = rotulo(box, "Label5", QString(), 24);
    Label5->setWordWrap(true);
    g->addWidget(Label5, 1, 2, 1, 4);

    g->addWidget(rotulo(box, "lblPecas", QStringLiteral("Peças (F3)")), 2, 0);
    AdrockSpinEdit1 = nomeia(new QSpinBox(box), "AdrockSpinEdit1");
    // Zero pieces is a valid entry. Atualiza_Tara sends this number to the tare query while the
    // field is enabled, and null when it is disabled.
    AdrockSpinEdit1->setRange(0, 99999);
    g->addWidget(AdrockSpinEdit1, 3, 0);
    lblDataImpressao = rotulo(box, "lblDataImpressao", QStringLiteral("&Data Impressão"));
    g->addWidget(lblDataImpressao, 2, 2);
    auto *datas = new QHBoxLayout;
    Checkbox_Data = nomeia(new QCheckBox(box), "Checkbox_Data");
    datas->addWidget(Checkbox_Data);
    AdrockDateTimeEdit1 = campoData(box, "AdrockDateTimeEdit1");
    // The date starts locked, matching the unticked Checkbox_Data beside it.
    AdrockDateTimeEdit1->setEnabled(false);
    datas->addWidget(AdrockDateTimeEdit1);
    lblFixar = rotulo(box, "lblFixar", QStringLiteral("&Fixar"));
    datas->addWidget(lblFixar);
    cbDataFixa = nomeia(new QCheckBox(box), "cbDataFixa");
    // The '&' in a label's text works as a shortcut only when the label has a buddy. Both buddies
    // are set here because the check boxes are created after or beside their labels.
    lblFixar->setBuddy(cbDataFixa);
    lblDataImpressao->setBuddy(Checkbox_Data);
    datas->addWidget(cbDataFixa);
    // Groups the caption with its date so that both appear and vanish together.
    pnlDataAbate = nomeia(new QWidget(box), "pnlDataAbate");
    auto *abate = new QHBoxLayout(pnlDataAbate);
    abate->setContentsMargins(0, 0, 0, 0);
    abate->addWidget(rotulo(pnlDataAbate, "lblDataAbateRep", QStringLiteral("Data Abate(Rep.)")));
    cxDataAbateRep = campoData(pnlDataAbate, "cxDataAbateRep");
    abate->addWidget(cxDataAbateRep);
    pnlDataAbate->hide();
    datas->addWidget(pnlDataAbate);
    datas->addStretch();
    g->addLayout(datas, 3, 2, 1, 4);
    g->setColumnStretch(0, 2);
    g->setColumnStretch(2, 3);
    // The area must already have a layout when this runs; criaControles creates it before calling
    // the helper.
    area->layout()->addWidget(box);
}

void TF_ImpressaoEtiquetas::criaTaras(QWidget *area)
{
    GroupBox2 = nomeia(new QGroupBox(QStringLiteral("Taras"), area), "GroupBox2");
    auto *g = new QGridLayout(GroupBox2);
    const std::pair<const char *, const char *> taras[] = {{"PESO_EMBALAGEM", "Embalagem"},
                                                           {"PESO_EMBALAGEM_PLASTICA", "Plástico"},
                                                           {"EMBALAGEM_INDIVIDUAL", "Individual"},
                                                           {"EMBALAGEM_COLETIVA", "Coletiva"},
                                                           {"lblCarretilha", "Carretilha"},
                                                           {"lblGancheira", "Gancheira"}};
    // Same order as the captions in taras. Swapping entries in one array alone would show a tare
    // under the wrong caption.
    QLabel **destinos[] = {&PESO_EMBALAGEM, &PESO_EMBALAGEM_PLASTICA, &EMBALAGEM_INDIVIDUAL, &EMBALAGEM_COLETIVA,
                           &lblCarretilha, &lblGancheira};
    for (int i = 0; i < 6; ++i) {
        g->addWidget(rotulo(GroupBox2, "", QString::fromUtf8(taras[i].second), 12), i, 0);
        *destinos[i] = painelValor(GroupBox2, taras[i].first, QStringLiteral("0.000"), 14);
        g->addWidget(*destinos[i], i, 1);
    }
    // Shown by VerificaRecipienteIndustrial for products that use an industrial container. That
    // method also raises the group's minimum height from 144 to 174 to make room for it.
    pnlRecipiente = nomeia(new QWidget(GroupBox2), "pnlRecipiente");
    auto *r = new QGridLayout(pnlRecipiente);
    r->setContentsMargins(0, 0, 0, 0);
    r->addWidget(rotulo(pnlRecipiente, "lblRecipiente", QStringLiteral("Recipiente"), 12), 0, 0);
    cmbRecipienteIndustrial = nomeia(new QComboBox(pnlRecipiente), "cmbRecipienteIndustrial");
    r->addWidget(cmbRecipienteIndustrial, 0, 1);
    lblTaraRecipiente = painelValor(pnlRecipiente, "lblTaraRecipiente", QStringLiteral("0.000"), 12);
    r->addWidget(lblTaraRecipiente, 0, 2);
    r->addWidget(rotulo(pnlRecipiente, "lblVara", QStringLiteral("Vara"), 12), 1, 0);
    edtVaras = nomeia(new QSpinBox(pnlRecipiente), "edtVaras");
    // The spin box clamps to this range, so a larger count taken from an earlier lot would be
    // shown and calculated as 999.
    edtVaras->setRange(0, 999);
    r->addWidget(edtVaras, 1, 1);
    lblTaraVara = painelValor(pnlRecipiente, "lblTaraVara", QStringLiteral("0.000"), 12);
    r->addWidget(lblTaraVara, 1, 2);
    pnlRecipiente->hide();
    // Row 6 follows the six tare rows 0 to 5, so another tare in the list above means moving this
    // panel down.
    g->addWidget(pnlRecipiente, 6, 0, 1, 2);
}

// Holds the three large weight figures, the weighing modes and the confirmation row. mostraPeso
// writes the gross and net labels, and Atualiza_Tara writes the tare.
void TF_ImpressaoEtiquetas::criaPesos(QWidget *area)
{
    PnlPesos = nomeia(new QWidget(area), "PnlPesos");
    auto *g = new QGridLayout(PnlPesos);
    g->setContentsMargins(0, 0, 0, 0);
    const std::pair<const char *, const char *> pesos[] = {
        {"lblPesoBruto", "Peso Bruto"}, {"lblTara", "Tara"}, {"lblPesoLiq", "Peso Líquido"}};
    // Must stay in the order of pesos; each label is written through its address, so i = 2 fills
    // lblPesoLiq.
    QLabel **destinos[] = {&lblPesoBruto, &lblTara, &lblPesoLiq};
    for (int i = 0; i < 3; ++i) {
        g->addWidget(rotulo(PnlPesos, "", QString::fromUtf8(pesos[i].second), 14), 0, i);
        *destinos[i] = painelValor(PnlPesos, pesos[i].first, QStringLiteral("0.000"), 34);
        (*destinos[i])->setMinimumWidth(170);
        g->addWidget(*destinos[i], 1, i);
    }
    CheckBox5 = nomeia(new QCheckBox(QStringLiteral("Peso Padrão"), PnlPesos), "CheckBox5");
    g->addWidget(CheckBox5, 2, 0);
    auto *variavel = new QHBoxLayout;
    cbPesoPadraoVariavel = nomeia(new QCheckBox(QStringLiteral("&Peso Padrão Variável"), PnlPesos), "cbPesoPadraoVariavel");
    // Stays hidden until ConfiguraPesoPadrao finds a product with the typed standard weight.
    cbPesoPadraoVariavel->hide();
    variavel->addWidget(cbPesoPadraoVariavel);
    ndtPesoPadrao = nomeia(new QDoubleSpinBox(PnlPesos), "ndtPesoPadrao");
    // Decimals must be set before the range, because the limits are rounded to the current
    // precision: with the default of two decimals the maximum 99999.999 would become 100000.00.
    ndtPesoPadrao->setDecimals(3);
    ndtPesoPadrao->setRange(0, 99999.999);
    // The C locale makes the field use '.' as decimal mark, like the weight labels.
    ndtPesoPadrao->setLocale(QLocale::c());
    ndtPesoPadrao->hide();
    variavel->addWidget(ndtPesoPadrao);
    g->addLayout(variavel, 2, 1, 1, 2);
    CheckBox2 = nomeia(new QCheckBox(QStringLiteral("&Pesagem Automática"), PnlPesos), "CheckBox2");
    CheckBox2->setToolTip(QStringLiteral("Registra a pesagem automaticamente assim que a balança é estabilizada"));
    g->addWidget(CheckBox2, 3, 0);
    CheckBox1 = nomeia(new QCheckBox(QStringLiteral("&Múltiplas Etiquetas"), PnlPesos), "CheckBox1");
    g->addWidget(CheckBox1, 3, 1);

    auto *confirma = new QHBoxLayout;
    BitBtn3 = botao(PnlPesos, "BitBtn3", QStringLiteral("Confirma (F5)"), QStringLiteral("Confirma Impressão da Etiqueta"));
    // Replaces the 40-pixel minimum height set by botao, so the main action is easier to hit.
    BitBtn3->setMinimumSize(150, 50);
    confirma->addWidget(BitBtn3);
    b_Liga = nomeia(new QToolButton(PnlPesos), "b_Liga");
    // Has to precede setChecked, which has no effect on a button that is not checkable. The scale
    // therefore starts switched on, and CheckBox5Click turns it off for a standard weight.
    b_Liga->setCheckable(true);
    b_Liga->setChecked(true);
    b_Liga->setText(QStringLiteral("Balança"));
    b_Liga->setToolTip(QStringLiteral("Liga / desliga a leitura da balança"));
    b_Liga->setFocusPolicy(Qt::NoFocus);
    confirma->addWidget(b_Liga);
    LedConfirma = nomeia(new fl::station::Lampada(PnlPesos), "LedConfirma");
    confirma->addWidget(LedConfirma);
    // A label framed to look like a panel; it starts hidden and takes no room in the row until
    // shown.
    pnlEtiquetaExpedida = rotulo(PnlPesos, "pnlEtiquetaExpedida", QStringLiteral("Pesagem"), 16);
    pnlEtiquetaExpedida->setAlignment(Qt::AlignCenter);
    pnlEtiquetaExpedida->setFrameShape(QFrame::Panel);
    pnlEtiquetaExpedida->setMinimumWidth(120);
    pnlEtiquetaExpedida->hide();
    confirma->addWidget(pnlEtiquetaExpedida);
    // Starts empty and hidden; the red text stands out from the black figures above it.
    lblAvisoBalanca = rotulo(PnlPesos, "lblAvisoBalanca", QString(), 16);
    lblAvisoBalanca->setStyleSheet(QStringLiteral("color: #c00000;"));
    lblAvisoBalanca->hide();
    confirma->addWidget(lblAvisoBalanca);
    confirma->addStretch();
    g->addLayout(confirma, 4, 0, 1, 3);
}

// The captions here reuse F3 and F5, which also appear on the piece field and on BitBtn3, so a
// change to either key affects two places on the screen.
void TF_ImpressaoEtiquetas::criaLoteAbate(QWidget *area)
{
    pnlLoteAbate = nomeia(new QGroupBox(QStringLiteral("Lote Abate (F3)"), area), "pnlLoteAbate");
    auto *l = new QHBoxLayout(pnlLoteAbate);
    GroupBox3 = nomeia(new QGroupBox(pnlLoteAbate), "GroupBox3");
    auto *g3 = new QVBoxLayout(GroupBox3);
    // A plain container for the two lot fields and their captions, so they can be handled as one
    // unit inside the group.
    DBCtrlGrid3 = nomeia(new QWidget(GroupBox3), "DBCtrlGrid3");
    auto *g = new QGridLayout(DBCtrlGrid3);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(rotulo(DBCtrlGrid3, "lblNumeroLote", QStringLiteral("Número Lote"), 12), 0, 0);
    g->addWidget(rotulo(DBCtrlGrid3, "lblQuantidadePecas", QStringLiteral("Qtd de peças"), 12), 0, 1);
    dbeNumeroLote = nomeia(new QLineEdit(DBCtrlGrid3), "dbeNumeroLote");
    dbeQuantidadePecas = nomeia(new QLineEdit(DBCtrlGrid3), "dbeQuantidadePecas");
    g->addWidget(dbeNumeroLote, 1, 0);
    g->addWidget(dbeQuantidadePecas, 1, 1);
    g3->addWidget(DBCtrlGrid3);
    l->addWidget(GroupBox3, 1);
    b_confirmaLote = botao(pnlLoteAbate, "b_confirmaLote", QStringLiteral("Confirma (F5)"));
    l->addWidget(b_confirmaLote);
    // Hidden at start, so the centre column shows no lot entry until other code asks for it.
    pnlLoteAbate->hide();
}

// Stacks the list of weighed labels, the slaughter lots and the pallet. With all visible, the two
// grids share the spare height 3 to 1 and the pallet panel keeps its natural size.
void TF_ImpressaoEtiquetas::criaResumo(QWidget *area)
{
    PnlResumo = nomeia(new QWidget(area), "PnlResumo");
    PnlResumo->setMinimumWidth(360);
    auto *v = new QVBoxLayout(PnlResumo);
    v->setContentsMargins(0, 0, 0, 0);
    modeloResumo = new fl::db::QueryModel(this);
    // Titles are tied to column names rather than positions, so they can be set before the model
    // has any data.
    modeloResumo->setColumnTitle(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("Etiqueta"));
    modeloResumo->setColumnTitle(QStringLiteral("PESO"), QStringLiteral("Peso"));
    modeloResumo->setColumnTitle(QStringLiteral("HORA"), QStringLiteral("Hora"));
    modeloResumo->setColumnTitle(QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("Produto"));
    grdResumo = nomeia(new fl::ui::DataGrid(PnlResumo), "grdResumo");
    grdResumo->setModel(modeloResumo);
    grdResumo->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdResumo->setSelectionMode(QAbstractItemView::SingleSelection);
    grdResumo->verticalHeader()->hide();
    // The lot id is not meant for the operator, so its column is hidden by name.
    grdResumo->hideColumnsNamed(QStringLiteral("ID_LOTE_ENTRADA"));
    // The delegate is tied to position 1, so PESO must remain the second column of the query;
    // otherwise another column would get the weight format. The grid is made its parent because a
    // view does not take ownership of a delegate.
    grdResumo->setItemDelegateForColumn(1, new DelegadoPeso(grdResumo)); // PESO
    grdResumo->horizontalHeader()->setStretchLastSection(true);
    grdResumo->verticalHeader()->setDefaultSectionSize(24);
    v->addWidget(grdResumo, 3);

    pnlResumoLote = nomeia(new QWidget(PnlResumo), "pnlResumoLote");
    auto *rl = new QVBoxLayout(pnlResumoLote);
    rl->setContentsMargins(0, 0, 0, 0);
    modeloResumoLote = new fl::db::QueryModel(this);
    modeloResumoLote->setColumnTitle(QStringLiteral("NUMERO_LOTE"), QStringLiteral("Lote Abate"));
    modeloResumoLote->setColumnTitle(QStringLiteral("QUANTIDADE_PECA"), QStringLiteral("Quantidade"));
    grdResumoLote = nomeia(new fl::ui::DataGrid(pnlResumoLote), "grdResumoLote");
    grdResumoLote->setModel(modeloResumoLote);
    // Hides the internal keys and the sequence, leaving the lot number and the quantity for the
    // operator.
    for (const char *oculta : {"ID_LOTE_ENTRADA_LOTE_ABATE", "ID_LOTE_ENTRADA", "ID_LOTE_ABATE", "SEQUENCIA"})
        grdResumoLote->hideColumnsNamed(QString::fromLatin1(oculta));
    grdResumoLote->verticalHeader()->hide();
    rl->addWidget(grdResumoLote);
    pnlResumoLote->hide();
    v->addWidget(pnlResumoLote, 1);

    // Row 0 carries the pallet number, rows 1 to 3 the quantities and row 4 the buttons.
    PnlPallet = nomeia(new QWidget(PnlResumo), "PnlPallet");
    auto *p = new QGridLayout(PnlPallet);
    p->setContentsMargins(0, 0, 0, 0);
    p->addWidget(rotulo(PnlPallet, "lblPallet", QStringLiteral("Pallet")), 0, 0);
    lb_Pallet = painelValor(PnlPallet, "lb_Pallet", QString(), 14);
    p->addWidget(lb_Pallet, 0, 1, 1, 2);
    // Each entry holds the caption, the name of the value label and the name of the unit label.
    // The order must match valores and unidades below.
    const std::tuple<const char *, const char *, const char *> linhas[] = {
        {"Programado", "lb_Programado", "lb_UndProgramado"},
        {"Produzido", "lb_Produzido", "lb_UndProduzido"},
        {"Saldo", "lb_Saldo", "lb_UndSaldo"}};
    QLabel **valores[] = {&lb_Programado, &lb_Produzido, &lb_Saldo};
    QLabel **unidades[] = {&lb_UndProgramado, &lb_UndProduzido, &lb_UndSaldo};
    for (int i = 0; i < 3; ++i) {
        // The + 1 skips the row of the pallet number: "Programado" (i = 0) lands in row 1 and
        // "Saldo" (i = 2) in row 3.
        p->addWidget(rotulo(PnlPallet, "", QString::fromLatin1(std::get<0>(linhas[i])), 12), i + 1, 0);
        *valores[i] = painelValor(PnlPallet, std::get<1>(linhas[i]), QStringLiteral("0"), 14);
        p->addWidget(*valores[i], i + 1, 1);
        *unidades[i] = rotulo(PnlPallet, std::get<2>(linhas[i]), QStringLiteral("Cx"), 12);
        p->addWidget(*unidades[i], i + 1, 2);
    }
    b_pallet = botao(PnlPallet, "b_pallet", QStringLiteral("<F4>Encerrar"));
    p->addWidget(b_pallet, 4, 0, 1, 2);
    b_reabrirpallet = botao(PnlPallet, "b_reabrirpallet", QStringLiteral("<F6> Reabrir "));
    // Closing and reopening have separate cells in row 4, so showing this button does not move the
    // other one.
    b_reabrirpallet->hide();
    p->addWidget(b_reabrirpallet, 4, 2);
    PnlPallet->hide();
    v->addWidget(PnlPallet);
}

// Left-hand list of items to produce with its filter, sort order and progress bar. The whole panel
// starts hidden, and the layout then gives its width to the centre.
void TF_ImpressaoEtiquetas::criaProdutosProcessos(QWidget *area)
{
    pnlProdutosProcessos = nomeia(new QWidget(area), "pnlProdutosProcessos");
    pnlProdutosProcessos->setMinimumWidth(260);
    auto *g = new QGridLayout(pnlProdutosProcessos);
    g->setContentsMargins(0, 0, 0, 0);
    g->addWidget(rotulo(pnlProdutosProcessos, "lblItens", QStringLiteral("Itens a Produzir"), 12), 0, 0);
    cmbItens = nomeia(new QComboBox(pnlProdutosProcessos), "cmbItens");
    cmbItens->addItems({QStringLiteral("Todos"), QStringLiteral("Minha Estação")});
    g->addWidget(cmbItens, 0, 1);
    g->addWidget(rotulo(pnlProdutosProcessos, "lblClassificar", QStringLiteral("Classificar por"), 12), 1, 0);
    cmbClassificar = nomeia(new QComboBox(pnlProdutosProcessos), "cmbClassificar");
    cmbClassificar->addItems({QStringLiteral("Descrição"), QStringLiteral("Código Produto"), QStringLiteral("Mais Produzido")});
    g->addWidget(cmbClassificar, 1, 1);
    modeloSaldoProducao = new fl::db::QueryModel(this);
    ctrlProdutos = nomeia(new fl::ui::DataGrid(pnlProdutosProcessos), "ctrlProdutos");
    ctrlProdutos->setModel(modeloSaldoProducao);
    ctrlProdutos->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Tall rows leave room for more than one line of text and are easier to pick.
    ctrlProdutos->verticalHeader()->setDefaultSectionSize(50);
    g->addWidget(ctrlProdutos, 2, 0, 1, 2);
    pbPercentual = nomeia(new QProgressBar(pnlProdutosProcessos), "pbPercentual");
    // The bar ignores values outside its range, so a percentage such as 120 must be capped by the
    // caller or the old figure stays on display.
    pbPercentual->setRange(0, 100);
    pbPercentual->setValue(0);
    g->addWidget(pbPercentual, 3, 0, 1, 2);
    // The grid's row takes the spare height, while the filters and the bar keep their size.
    g->setRowStretch(2, 1);
    pnlProdutosProcessos->hide();
}

// Builds the bar of function-key buttons. It belongs to the form and not to ClientArea, so it
// stays below the working area whichever panels are shown there.
void TF_ImpressaoEtiquetas::criaRodape()
{
    auto *rodape = new QWidget(this);
    rodape->setObjectName(QStringLiteral("pnlRodape"));
    auto *h = new QHBoxLayout(rodape);
    h->setContentsMargins(4, 2, 4, 4);
    B_Producao = botao(rodape, "B_Producao", QStringLiteral("<F1> Pr&odução"), QStringLiteral("Iniciar a Produção"));
    btnProduto = botao(rodape, "btnProduto", QStringLiteral("<F2> Produto"));
    B_UltimaEtiqueta = botao(rodape, "B_UltimaEtiqueta", QStringLiteral("<F8> Última Etq"));
    B_SegundaVia = botao(rodape, "B_SegundaVia", QStringLiteral("<F10>2ª &Via"));
    B_Estorno = botao(rodape, "B_Estorno", QStringLiteral("<F11>&Estorno"));
    b_EstornaUltimaEtiqueta = botao(rodape, "b_EstornaUltimaEtiqueta", QStringLiteral("<Alt+F11>&Est. Última"));
    B_Tara = botao(rodape, "B_Tara", QStringLiteral("<Alt+F6>Tara"), QStringLiteral("Alterar Tara Recipiente"));
    B_Lote = botao(rodape, "B_Lote", QStringLiteral("<Alt+F9>&Lote"), QStringLiteral("Alterar o Lote"));
    // Enabled by VerificaRecipienteIndustrial once a product that uses a container is chosen.
    B_Tara->setEnabled(false);
    // The order of this list is the order of the buttons from left to right.
    for (QPushButton *b : {B_Producao, btnProduto, B_UltimaEtiqueta, B_SegundaVia, B_Estorno, b_EstornaUltimaEtiqueta, B_Tara, B_Lote})
        h->addWidget(b);
    // The stop button has its own panel, so the panel can be shown and hidden without touching the
    // button's state.
    pnlParar = nomeia(new QWidget(rodape), "pnlParar");
    auto *p = new QHBoxLayout(pnlParar);
    p->setContentsMargins(0, 0, 0, 0);
    b_parar = botao(pnlParar, "b_parar", QStringLiteral("<F12> Parar"));
    p->addWidget(b_parar);
    pnlParar->hide();
    h->addWidget(pnlParar);
    h->addStretch();
    // The footer goes at the end of the form's vertical layout. With any other kind of layout it
    // would remain a child of the form without being placed.
    if (auto *v = qobject_cast<QVBoxLayout *>(layout()))
        v->addWidget(rodape);
}

// Creates the scale, reader and socket objects and the timers, all owned by the form. No port is
// opened and no signal is connected here.
void TF_ImpressaoEtiquetas::criaDispositivos()
{
    ComPortBalanca = nomeia(new fl::devices::SerialPort(this), "ComPortBalanca");
    // Initial port names, so that the scale and the reader do not start on the same port.
    ComPortBalanca->setPortName(QStringLiteral("COM1"));
    ComDataPacketBalanca = nomeia(new fl::devices::PacketSplitter(this), "ComDataPacketBalanca");
    ComPortLeitor = nomeia(new fl::devices::SerialPort(this), "ComPortLeitor");
    ComPortLeitor->setPortName(QStringLiteral("COM2"));
    DataPacketLeitor = nomeia(new fl::devices::PacketSplitter(this), "DataPacketLeitor");
    // The reader's splitter is bound to its port right away; the two scale splitters get no source
    // in this method.
    DataPacketLeitor->setPort(ComPortLeitor);
    ssClientBalanca = nomeia(new fl::devices::ClientSocket(this), "ssClientBalanca");
    SocketDataPacketBalanca = nomeia(new fl::devices::PacketSplitter(this), "SocketDataPacketBalanca");
    SocketDataPacketBalanca->setIncludeStrings(true);

    // Creates a named timer owned by the form. The interval is set before start, because start
    // without an argument uses the interval already stored.
    auto timer = [this](const char *nome, int ms, bool ativo, bool unico) {
        auto *t = nomeia(new QTimer(this), nome);
        t->setInterval(ms);
        t->setSingleShot(unico);
        if (ativo)
            t->start();
        return t;
    };
    // The only timer that runs from the beginning, ticking twice a second. The others wait until
    // something starts them.
    Timer1 = timer("Timer1", 500, true, false);
    Timer2 = timer("Timer2", 500, false, false);
    // This one repeats every 4 seconds once started, so whoever starts it must also stop it.
    TimerEtiquetaLida = timer("TimerEtiquetaLida", 4000, false, false);
    // Fires once, 200 ms after the last start; starting it again before then restarts the wait.
    TimerLeitorUSB = timer("TimerLeitorUSB", 200, false, true);
    // With an interval of 0 it would fire on the next pass of the event loop, so a real wait needs
    // an interval set before or at the start.
    TimerEsperaBalanca = timer("TimerEsperaBalanca", 0, false, true);
    // Repeats every 2 seconds until it is stopped, which allows repeated attempts from a single
    // start.
    TimerReconexaoBalanca = timer("TimerReconexaoBalanca", 2000, false, false);
}
