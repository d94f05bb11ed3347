// TF_ImpressaoEtiquetas: the tare of the box (packaging, carriage, hook, industrial container)
// and the standard-weight mode, in which the weight is the product's registered net weight or
// typed by the operator instead of read from the scale. The arithmetic is in
// station/rules/TaraPesoPadrao.
#include "station/U_ImpressaoEtiquetas.h"

#include "common/routines/Rotinas.h"
#include "platform/db/Query.h"
#include "platform/devices/SerialPort.h"
#include "platform/ui/Messages.h"
#include "station/Lampada.h"
#include "station/ListaDados.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "station/rules/TaraPesoPadrao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using fl::db::Query;
using fl::station::formataPeso;

namespace {

// Reads the product's packaging row and the tares of one PCP table item. The left joins keep the
// product row when either is absent. PESO_EMBALAGEM prefers a non-zero TARA_ORDEM_PRODUCAO over
// the package's own PESO. TARA_EMBALAGEM falls back to gross weight + order tare - package weight:
// with 0.500, 0.100 and 0.200 and no item tare it gives 0.400.
constexpr const char *kSqlTara = R"(SELECT /*PRG# 4902*/
       NVL(E.UTILIZA_EMBALAGEM_PLASTICA, 0) UTILIZA_EMBALAGEM_PLASTICA,
       NVL(E.PESO_EMBALAGEM_PLASTICA, 0) PESO_EMBALAGEM_PLASTICA,
       CASE WHEN NVL(I.TARA_ORDEM_PRODUCAO, 0) <> 0 THEN I.TARA_ORDEM_PRODUCAO ELSE NVL(E.PESO, 0) END PESO_EMBALAGEM,
       NVL(E.QUANTIDADE_EMBALAGEM, P.QUANTIDADE_EMBALAGEM) QUANTIDADE_EMBALAGEM,
       NVL(E.EMBALAGEM_INDIVIDUAL, P.EMBALAGEM_INDIVIDUAL) EMBALAGEM_INDIVIDUAL,
       NVL(E.EMBALAGEM_COLETIVA, P.EMBALAGEM_COLETIVA) EMBALAGEM_COLETIVA,
       NVL(I.TARA_EMBALAGEM, 0) + NVL(I.TARA_ORDEM_PRODUCAO, 0) TARA_EMBALAGEM_PRG,
       NVL(I.TARA_EMBALAGEM, NVL(TARVO_VEN.PESO_BRUTO_PRODUTO(P.CODIGO_PRODUTO, :p_qtd_pc), 0)
           + NVL(I.TARA_ORDEM_PRODUCAO, 0) - NVL(E.PESO, 0)) TARA_EMBALAGEM,
       NVL(TARVO_VEN.PESO_BRUTO_PRODUTO(P.CODIGO_PRODUTO, :p_qtd_pc), 0) TARA_TOTAL
  FROM TARVO_VEN.PRODUTO P
  LEFT JOIN TARVO_MAT.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM
  LEFT JOIN TARVO_PCP.ITEM_TABELA_PCP I ON I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp
 WHERE P.CODIGO_PRODUTO = :codigo_produto)";

// A null value counts as zero, so a NULL column or an absent tare adds nothing to the sums.
double numero(const QVariant &v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

} // namespace

// Turns a scale reading into the net weight to record, using the tare left by the last
// Atualiza_Tara. With plastic packaging the gross shown is the net plus taraAgregada, not the raw
// reading: a reading of 10.000, p_tara 0.500 and taraAgregada 0.300 record 9.500 and show 9.800 as
// gross.
void TF_ImpressaoEtiquetas::mostraPeso(double leitura, bool formatoLider)
{
    Peso_Gravar = leitura - p_tara;
    const double bruto = vUtilizaEmbalagemPlastica == 1 ? leitura - p_tara + taraAgregada : leitura;
    lblPesoBruto->setText(formatoLider ? fl::station::formataPesoLider(bruto) : formataPeso(bruto));
    lblPesoLiq->setText(formatoLider ? fl::station::formataPesoLider(Peso_Gravar) : formataPeso(Peso_Gravar));
}

// Recomputes the whole tare from the current product, the piece count and the container. The
// results are zeroed first, so a calculation that is refused leaves p_tara at zero rather than at
// the tare of the previous product.
void TF_ImpressaoEtiquetas::Atualiza_Tara()
{
    p_pesoCarretilha = 0;
    p_pesoGancheira = 0;
    peso_embalagem_externa = 0;
    tara_embalagem = 0;
    taraAgregada = 0;
    peso_embalagem_agregado = 0;
    p_tara = 0;
    // With no product row open, the fields below keep their defaults and the container tare is the
    // one value passed on.
    fl::station::EntradaTara e;
    e.detalhesProdutoAbertos = Q_DetalhesProduto.active() && !Q_DetalhesProduto.eof();
    if (e.detalhesProdutoAbertos) {
        // The SQL text is set on the first call; later calls just close the query, rebind its
        // parameters and open it again.
        if (Q_Tara.sql().isEmpty())
            Q_Tara.setSql(QString::fromUtf8(kSqlTara));
        Q_Tara.close();
        Q_Tara.param(QStringLiteral("codigo_produto")).setValue(valor(Q_DetalhesProduto, QStringLiteral("CODIGO_PRODUTO")));
        Q_Tara.param(QStringLiteral("id_item_tabela_pcp")).setValue(valor(Q_DetalhesProduto, QStringLiteral("ID_ITEM_TABELA_PCP")));
        // A disabled piece field binds null instead of its stale number. The SQL turns a null
        // gross weight into 0.
        Q_Tara.param(QStringLiteral("p_qtd_pc")).setValue(AdrockSpinEdit1->isEnabled() ? QVariant(AdrockSpinEdit1->value()) : QVariant());
        Q_Tara.open();
        e.utiliza_embalagem_plastica = static_cast<int>(numero(valor(Q_Tara, QStringLiteral("UTILIZA_EMBALAGEM_PLASTICA"))));
        e.peso_embalagem_plastica = numero(valor(Q_Tara, QStringLiteral("PESO_EMBALAGEM_PLASTICA")));
        e.peso_embalagem = numero(valor(Q_Tara, QStringLiteral("PESO_EMBALAGEM")));
        e.tara_embalagem = numero(valor(Q_Tara, QStringLiteral("TARA_EMBALAGEM")));
        e.tara_embalagem_prg = numero(valor(Q_Tara, QStringLiteral("TARA_EMBALAGEM_PRG")));
        e.tara_total = numero(valor(Q_Tara, QStringLiteral("TARA_TOTAL")));
        e.tipo_classificacao = valor(Q_DetalhesProduto, QStringLiteral("TIPO_CLASSIFICACAO")).toString().trimmed();
        // Carriage and hook tares are loaded for classification CCO alone. Company and product
        // values are both handed over, and calculaTara decides between them. The company
        // parameters are opened here on demand, which needs the login for the company code.
        if (e.tipo_classificacao == QLatin1String("CCO")) {
            if (!Q_Parametros.active() && m_login)
                abreParametros(m_login->linha(QStringLiteral("CODIGO_EMPRESA")));
            e.taraCarretilhaEmpresa = numero(valor(Q_Parametros, QStringLiteral("TARA_CARRETILHA")));
            e.taraCarretilhaProduto = numero(valor(Q_DetalhesProduto, QStringLiteral("TARA_CARRETILHA")));
            e.utiliza_gancheira = static_cast<int>(numero(valor(Q_DetalhesProduto, QStringLiteral("UTILIZA_GANCHEIRA"))));
            e.taraGancheiraEmpresa = numero(valor(Q_Parametros, QStringLiteral("TARA_GANCHEIRA")));
            e.taraGancheiraProduto = numero(valor(Q_DetalhesProduto, QStringLiteral("TARA_GANCHEIRA")));
        }
        PESO_EMBALAGEM->setText(formataPeso(e.peso_embalagem));
        PESO_EMBALAGEM_PLASTICA->setText(formataPeso(e.peso_embalagem_plastica));
        EMBALAGEM_INDIVIDUAL->setText(valor(Q_Tara, QStringLiteral("EMBALAGEM_INDIVIDUAL")).toString());
        EMBALAGEM_COLETIVA->setText(valor(Q_Tara, QStringLiteral("EMBALAGEM_COLETIVA")).toString());
    }
    // The container tare is not computed here: CalculaTaraRecipiente stores it and then calls this
    // method, so its value must be current beforehand.
    e.vTaraTotalRecipiente = vTaraTotalRecipiente;
    const fl::station::Tara t = fl::station::calculaTara(e);
    // On refusal the operator sees the rule's message, and the zeroed tares from the top of the
    // method stay in force.
    if (!t.ok) {
        fl::ui::warning(this, t.aviso);
        return;
    }
    vUtilizaEmbalagemPlastica = t.vUtilizaEmbalagemPlastica;
    p_tara = t.p_tara;
    p_pesoCarretilha = t.p_pesoCarretilha;
    p_pesoGancheira = t.p_pesoGancheira;
    peso_embalagem_externa = t.peso_embalagem_externa;
    tara_embalagem = t.tara_embalagem;
    taraAgregada = t.taraAgregada;
    peso_embalagem_agregado = t.peso_embalagem_agregado;
    lblCarretilha->setText(formataPeso(p_pesoCarretilha));
    lblGancheira->setText(formataPeso(p_pesoGancheira));
    lblTara->setText(formataPeso(p_tara));
}

void TF_ImpressaoEtiquetas::B_TaraClick()
{
    // The button edits nothing itself; it moves the focus to the container list. The checks make a
    // direct call harmless while the product uses no container.
    if (B_Tara->isEnabled() && cmbRecipienteIndustrial->isVisible() && cmbRecipienteIndustrial->isEnabled())
        cmbRecipienteIndustrial->setFocus();
}

// --- industrial containers ----------------------------------------------------------------------

void TF_ImpressaoEtiquetas::VerificaRecipienteIndustrial(const QString &codigoProduto)
{
    // These defaults also serve a blank code and a product that is not found: both end up in the
    // branch that hides the container panel.
    int usa = 0;
    double taraVara = 0;
    if (!codigoProduto.trimmed().isEmpty()) {
        Query q;
        q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ NVL(UTILIZA_RECIPIENTE_INDUSTRIAL, 0) UTILIZA_RECIPIENTE_INDUSTRIAL, "
                                "NVL(TARA_VARA, 0) TARA_VARA FROM TARVO_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo_produto"));
        q.param(QStringLiteral("codigo_produto")).setText(codigoProduto.trimmed());
        q.open();
        if (!q.eof()) {
            usa = static_cast<int>(q.field(QStringLiteral("UTILIZA_RECIPIENTE_INDUSTRIAL")).asInteger());
            taraVara = q.field(QStringLiteral("TARA_VARA")).asFloat();
        }
    }
    // vTaraTotalRecipiente is left alone here. It drops to zero when CalculaTaraRecipiente next
    // runs and finds the panel hidden.
    if (usa != 1) {
        pnlRecipiente->hide();
        vtaraVara = 0;
        GroupBox2->setMinimumHeight(144);
        B_Tara->setEnabled(false);
        return;
    }
    pnlRecipiente->show();
    // The container query has to be open before the combo is filled from it.
    abreRecipientes();
    fl::station::preencheCombo(cmbRecipienteIndustrial, Q_RecipienteIndustrial, QStringLiteral("ID_RECIPIENTE_INDUSTRIAL"),
                               QStringLiteral("DESCRICAO"));
    // Tare of a single vara; CalculaTaraRecipiente multiplies it by the count in edtVaras.
    vtaraVara = taraVara;
    GroupBox2->setMinimumHeight(174);
    B_Tara->setEnabled(true);
}

// Preselects the container and vara count of today's newest lot for this product and line, so the
// operator need not pick them again. The ordering by descending lot id makes the first row the
// newest.
void TF_ImpressaoEtiquetas::UltimoRecipienteUsado()
{
    // isVisibleTo tests the panel's own state relative to the form, so it also works while the
    // form itself is not yet on screen.
    if (!pnlRecipiente->isVisibleTo(this))
        return;
    Query q;
    q.setSql(QStringLiteral(R"(SELECT /*PRG# 4902*/ L.ID_RECIPIENTE_INDUSTRIAL, L.QTDE_VARA
  FROM TARVO_PCP.LOTE_ENTRADA L
  JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO
 WHERE P.CODIGO_PRODUTO = :codigo_produto
   AND L.ID_LINHA_PRODUCAO = :id_linha_producao
   AND TRUNC(L.DATA_PRODUCAO) = TRUNC(SYSDATE)
 ORDER BY L.ID_LOTE_ENTRADA DESC)"));
    q.param(QStringLiteral("codigo_produto")).setText(Edit2->text().trimmed());
    // Without a login the line is bound as null, the equality matches no row, and the fallback
    // below applies.
    q.param(QStringLiteral("id_linha_producao")).setValue(m_login ? m_login->linha(QStringLiteral("ID_LINHA_PRODUCAO")) : QVariant());
    q.open();
    // With no lot today, or a lot without a container, the first container is chosen, or none (-1)
    // when the list is empty. The vara count is left as it was.
    if (q.eof() || q.field(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL")).isNull()) {
        cmbRecipienteIndustrial->setCurrentIndex(cmbRecipienteIndustrial->count() > 0 ? 0 : -1);
        return;
    }
    edtVaras->setValue(static_cast<int>(q.field(QStringLiteral("QTDE_VARA")).asFloat()));
    fl::station::selecionaChave(cmbRecipienteIndustrial, q.field(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL")).value());
}

// Container tare = vara count x tare per vara + container weight: 4 x 0.250 + 2.000 gives 3.000.
// It ends in Atualiza_Tara so that p_tara and its label follow at once.
void TF_ImpressaoEtiquetas::CalculaTaraRecipiente()
{
    const int linha = cmbRecipienteIndustrial->currentIndex();
    if (Q_RecipienteIndustrial.active() && pnlRecipiente->isVisibleTo(this) && linha >= 0) {
        double pesoRecipiente = 0;
        const QVariant chave = cmbRecipienteIndustrial->currentData();
        // Looks up the chosen container by comparing keys as text, which avoids a mismatch between
        // the types of the combo data and the field. The scan moves the query's cursor, and a key
        // that is not found leaves the weight at 0.
        for (Q_RecipienteIndustrial.first(); !Q_RecipienteIndustrial.eof(); Q_RecipienteIndustrial.next())
            if (Q_RecipienteIndustrial.field(QStringLiteral("ID_RECIPIENTE_INDUSTRIAL")).asString() == chave.toString()) {
                pesoRecipiente = Q_RecipienteIndustrial.field(QStringLiteral("PESO")).asFloat();
                break;
            }
        vTaraTotalVara = edtVaras->value() * vtaraVara;
        vTaraTotalRecipiente = vTaraTotalVara + pesoRecipiente;
        lblTaraRecipiente->setText(formataPeso(pesoRecipiente));
    } else {
        // The tare per vara is cleared too, so a later change of the count yields zero until
        // VerificaRecipienteIndustrial loads it again.
        vTaraTotalRecipiente = 0;
        vTaraTotalVara = 0;
        vtaraVara = 0;
        edtVaras->setValue(0);
        lblTaraRecipiente->setText(formataPeso(0));
    }
    lblTaraVara->setText(formataPeso(edtVaras->value() * vtaraVara));
    Atualiza_Tara();
}

void TF_ImpressaoEtiquetas::cmbRecipienteIndustrialCloseUp()
{
    CalculaTaraRecipiente();
}

// --- standard weight -----------------------------------------------------------------------------

bool TF_ImpressaoEtiquetas::PesoPadraoAutomatico()
{
    return fl::station::PesoPadraoAutomatico(valor(Q_DetalhesProduto, QStringLiteral("PERMITE_PESO_PADRAO")).toInt(),
                                             valor(Q_DetalhesProduto, QStringLiteral("TIPO_PESO_PADRAO")).toString(), loteSobra);
}

// A failed read counts as a net weight of zero, in which case AtualizaPesoPadrao shows the tare
// alone as the gross weight.
double TF_ImpressaoEtiquetas::PesoLiquidoProduto()
{
    try {
        return numero(valor(Q_DetalhesProduto, QStringLiteral("PESO_LIQUIDO")));
    } catch (const std::exception &) {
        return 0;
    }
}

// Sets the check boxes for one of three modes: registered weight (type A), typed weight (type V)
// or scale. The weight field and the scale button are not touched here; CheckBox5Click handles
// those.
void TF_ImpressaoEtiquetas::ConfiguraPesoPadrao(bool flag)
{
    const bool prix = parametroPeriferico.protocoloBalancaPrix == 1;
    const QString origem = Origem;
    auto impressaoAutomatica = [&] {
        const char *coluna = nullptr;
        if (origem == QLatin1String("P") || origem == QLatin1String("E"))
            coluna = "IMPRESSAO_AUTOMATICA_PRODUCAO";
        else if (origem == QLatin1String("M") || (origem == QLatin1String("I") && flag))
            coluna = "IMPRESSAO_AUTOMATICA_MIUDOS";
        else if (origem == QLatin1String("T"))
            coluna = "IMPRESSAO_AUTOMATICA_TENDAL";
        return coluna && valor(Q_Parametros, QString::fromLatin1(coluna)).toInt() == 1;
    };
    // The standard weight is offered when the employee may use it, a product row is open and the
    // product is not already handled by the automatic rule.
    const bool permitido = DadosImpressaoEtiquetas::funcionario(QStringLiteral("UTILIZA_PESO_PADRAO")).toInt() == 1
        && Q_DetalhesProduto.active() && !Q_DetalhesProduto.eof() && !PesoPadraoAutomatico();
    const int permite = valor(Q_DetalhesProduto, QStringLiteral("PERMITE_PESO_PADRAO")).toInt();
    const QString tipo = valor(Q_DetalhesProduto, QStringLiteral("TIPO_PESO_PADRAO")).toString().trimmed();
    if (permitido && permite == 1 && tipo == QLatin1String("A")) {
        CheckBox5->setChecked(true);
        CheckBox5->show();
        // While portioned labels are being read the operator cannot leave this mode, but may still
        // choose automatic weighing unless the Prix protocol is on. Otherwise the mode is optional
        // and automatic weighing is switched off.
        if (leituraEtiquetaPorcionado) {
            CheckBox5->setEnabled(false);
            CheckBox2->setEnabled(!prix);
        } else {
            CheckBox5->setEnabled(true);
            CheckBox2->setEnabled(false);
            CheckBox2->setChecked(false);
        }
        CheckBox1->setEnabled(true);
        cbPesoPadraoVariavel->setChecked(false);
        cbPesoPadraoVariavel->hide();
        return;
    }
    // In the typed mode the box is ticked but locked, so the product's registration decides it and
    // not the operator.
    if (permitido && permite == 1 && tipo == QLatin1String("V")) {
        CheckBox5->setEnabled(false);
        CheckBox5->setChecked(false);
        CheckBox5->hide();
        CheckBox2->setEnabled(!prix);
        CheckBox2->setChecked(prix ? false : impressaoAutomatica());
        CheckBox1->setEnabled(false);
        cbPesoPadraoVariavel->setChecked(true);
        cbPesoPadraoVariavel->show();
        cbPesoPadraoVariavel->setEnabled(false);
        return;
    }
    CheckBox5->setEnabled(false);
    CheckBox5->setChecked(false);
    CheckBox2->setEnabled(!prix);
    // The automatic-weighing parameter is applied again only for a new product or table item, so
    // the operator's own tick survives a reload of the same one.
    const bool mudouProduto = codigo_produto_new != codigo_produto_old || id_item_tabela_pcp_new != id_item_tabela_pcp_old;
    if (prix)
        CheckBox2->setChecked(false);
    else if (mudouProduto && Edit2->isEnabled())
        CheckBox2->setChecked(impressaoAutomatica());
    CheckBox1->setEnabled(false);
    CheckBox1->setChecked(false);
    cbPesoPadraoVariavel->setChecked(false);
    cbPesoPadraoVariavel->hide();
}

// Switches between standard weight and scale. The tare is refreshed first because
// AtualizaPesoPadrao adds p_tara to the net weight.
void TF_ImpressaoEtiquetas::CheckBox5Click()
{
    Atualiza_Tara();
    const bool semArquivo = !m_login || m_login->arquivo_balanca.isEmpty();
    const bool prix = parametroPeriferico.protocoloBalancaPrix == 1;
    if (CheckBox5->isChecked() || cbPesoPadraoVariavel->isChecked()) {
        ndtPesoPadrao->show();
        BitBtn3->setEnabled(false);
        b_Liga->setChecked(false);
        b_Liga->setEnabled(false);
        LedConfirma->setLigado(false);
        CheckBox2->setEnabled(false);
        CheckBox2->setChecked(false);
        // Fills in the registered weight for CheckBox5; in the typed mode it returns at once and
        // the field keeps its content.
        AtualizaPesoPadrao();
        if (semArquivo)
            pesagemAtiva = false;
        // Focus comes last: confirming stays blocked until ndtPesoPadraoExit checks the value when
        // the field is left.
        ndtPesoPadrao->setFocus();
        return;
    }
    ndtPesoPadrao->hide();
    ndtPesoPadrao->setValue(0);
    lblPesoBruto->setText(QStringLiteral("0.000"));
    lblPesoLiq->setText(QStringLiteral("0.000"));
    b_Liga->setChecked(true);
    b_Liga->setEnabled(true);
    CheckBox2->setEnabled(!prix);
    BitBtn3->setEnabled(false);
    LedConfirma->setLigado(false);
    // Weighing resumes here just when no scale file is configured. The buffer is emptied so that
    // data received before the switch is not taken for a new weight.
    if (semArquivo) {
        pesagemAtiva = true;
        limpaBufferBalanca();
    }
    if (prix) {
        CheckBox2->setChecked(false);
    } else {
        // Any origin other than T or M uses the production parameter here, which is a broader
        // fallback than the one in ConfiguraPesoPadrao.
        const char *coluna = Origem == QLatin1String("T") ? "IMPRESSAO_AUTOMATICA_TENDAL"
            : Origem == QLatin1String("M")                ? "IMPRESSAO_AUTOMATICA_MIUDOS"
                                                          : "IMPRESSAO_AUTOMATICA_PRODUCAO";
        CheckBox2->setChecked(valor(Q_Parametros, QString::fromLatin1(coluna)).toInt() == 1);
    }
}

// Proposes net + tare in the field, since that field holds a gross weight: net 10.000 and tare
// 0.350 give 10.350. Peso_Gravar is not set until ndtPesoPadraoExit runs.
void TF_ImpressaoEtiquetas::AtualizaPesoPadrao()
{
    if (!CheckBox5->isChecked() || !Q_DetalhesProduto.active() || Q_DetalhesProduto.eof())
        return;
    ndtPesoPadrao->show();
    const double liquido = PesoLiquidoProduto();
    ndtPesoPadrao->setValue(liquido + p_tara);
    lblPesoBruto->setText(formataPeso(liquido + p_tara));
    lblPesoLiq->setText(formataPeso(liquido));
}

// Blocks confirmation while the weight is being edited, so a half-typed value cannot be printed.
void TF_ImpressaoEtiquetas::ndtPesoPadraoEnter()
{
    BitBtn3->setEnabled(false);
    LedConfirma->setLigado(false);
}

// The rule judges the typed value and splits it into gross and net. The lamp and the confirm
// button follow the same result, while Peso_Gravar and the labels change just when the rule says
// the value applies.
void TF_ImpressaoEtiquetas::ndtPesoPadraoExit()
{
    const fl::station::SaidaPesoPadrao s = fl::station::saidaPesoPadrao(
        ndtPesoPadrao->value(), CheckBox5->isChecked(), p_tara, vUtilizaEmbalagemPlastica, peso_embalagem_agregado, taraAgregada);
    LedConfirma->setLigado(s.ledConfirma);
    BitBtn3->setEnabled(s.ledConfirma);
    if (s.aplica) {
        Peso_Gravar = s.Peso_Gravar;
        lblPesoBruto->setText(formataPeso(s.bruto));
        lblPesoLiq->setText(formataPeso(Peso_Gravar));
    }
}
