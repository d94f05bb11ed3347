/*
 * Decides whether a weighed box may be recorded and builds the record its label is made from.
 * validaConfirmacao checks the screen's values and yields the weight, tare and date to use;
 * novoNumeroCaixa, the layout look-ups, VerificaPrateleira and origemRecebimento fetch the rest
 * from the database. montaEtiqueta then merges these values, handed over in a DadosEmissao, into
 * one TEtiqueta without any database access. VerificaQuantidadeProduzida compares production with
 * the plan and closes what is complete. The functions share no mutable state, so the caller
 * carries each result to the next step.
 */
#include "station/rules/EmissaoEtiqueta.h"

#include "common/routines/Rotinas.h"
#include "platform/core/FormatSettings.h"
#include "platform/db/Query.h"
#include "platform/ui/report/NumberFormat.h"

#include <QLocale>
#include <QLoggingCategory>
#include <cmath>

Q_LOGGING_CATEGORY(lcEmissao, "floorline.station.emissao")

using fl::db::Query;

namespace fl::station {

namespace {

// Rounds to three decimals, halves away from zero, so 3.33333 becomes 3.333. Weights are handled
// in kilograms, which makes this the gram.
double r3(double v)
{
    return std::round(v * 1000.0) / 1000.0;
}

// Invalid, null and blank text count as empty, but 0 does not. Where 0 also means absent, as with
// the language in montaEtiqueta, the caller tests for it separately.
bool vazio(const QVariant &v)
{
    return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty();
}

// A number shown on the screen ('.' or the process decimal separator); 0 when it does not
// convert.
double numeroTela(const QString &texto, bool *ok = nullptr)
{
    // Weights are shown in the devices' fixed format ('.' decimal); typed values may follow the
    // process format.
    const QString t = texto.trimmed();
    bool conv = false;
    double v = t.toDouble(&conv);
    if (!conv)
        v = fl::core::FormatSettings::instance().parseFloat(t, &conv);
    // `ok` is optional: a caller that leaves it out cannot tell an unreadable text from a real 0.
    if (ok)
        *ok = conv;
    return conv ? v : 0.0;
}

QString dataCurta(const QDate &d)
{
    return d.toString(fl::core::FormatSettings::instance().shortDateFormat);
}

} // namespace

// Always three decimals: 1234.5 becomes "1,234.500".
QString formataQuantidade(double valor)
{
    // The station shows quantities with '.' decimals and ',' thousands, whatever the process
    // number format is.
    static const QLocale formato(QLocale::English, QLocale::UnitedStates);
    return formato.toString(valor, 'f', 3);
}

// ---- Confirmation checks ---------------------------------------------------------------------

bool dataImpressaoPermitida(int dias, const QDate &hoje, const QDate &dataImpressao, QString *aviso)
{
    // 0 stands for a limit that was not configured, so no date is accepted, not even today's, and
    // the warning asks for the parameter instead of naming a window.
    if (dias == 0) {
        if (aviso)
            *aviso = QStringLiteral("É necessário parametrizar \"Dias Limite de Produção\" no cadastro de parâmetro de "
                                    "produção, aba Pesagem Desossa");
        return false;
    }
    // The window reaches the same number of days back and ahead, ends included: with 2 days on the
    // 10th, the 8th to the 12th are accepted. An invalid date is refused like one outside it.
    const QDate primeira = hoje.addDays(-dias);
    const QDate ultima = hoje.addDays(dias);
    if (dataImpressao.isValid() && dataImpressao >= primeira && dataImpressao <= ultima)
        return true;
    if (aviso)
        *aviso = QStringLiteral("Data de Impressão não permitida! ") + QLatin1Char('\n') + QStringLiteral("São válidas apenas datas entre ")
            + dataCurta(primeira) + QStringLiteral(" e ") + dataCurta(ultima) + QStringLiteral(" conforme limite de ")
            + QString::number(dias) + QStringLiteral(" dias configurado nos parametros de produção, aba Pesagem Desossa!");
    return false;
}

// A company without a parameter row and a null limit both give 0, which dataImpressaoPermitida
// treats as not configured.
int diasLimiteProducao(const QVariant &codigoEmpresa)
{
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ NVL(DIAS_LIMITE_PRODUCAO, 0) FROM TARVO_PCP.PARAMETROS WHERE CODIGO_EMPRESA = :codigo_empresa"));
    q.param(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
    q.open();
    return q.eof() ? 0 : static_cast<int>(q.field(0).asInteger());
}

// The checks run in a fixed order and most return at once, so the operator sees one problem at a
// time. The first four come before `validou` is set; from there on a failing check takes it back.
ResultadoConfirmacao validaConfirmacao(const EntradaConfirmacao &e)
{
    using Foco = ResultadoConfirmacao::Foco;
    ResultadoConfirmacao r;
    // Appends a message at size 18 unless told otherwise. The date warning further down is
    // appended directly because it needs size 0 and the two flags the other way round.
    auto mensagem = [&r](const QString &texto, int tamanho = 18) { r.mensagens.append({texto, tamanho, true, false}); };

    if (e.exigeEtiquetaInterna && e.etiquetasInternasLidas <= 0) {
        mensagem(QStringLiteral("É necessário informar as etiquetas Internas <F3> "));
        r.foco = Foco::Produto;
        return r;
    }
    if (e.loteAbateExigido && e.lotesAbateInformados <= 0) {
        mensagem(QStringLiteral("É necessário confirmar os Lotes <F3> "));
        r.foco = Foco::Produto;
        return r;
    }
    if (e.itemConcluido) {
        mensagem(QStringLiteral("Item já concluído!"));
        r.foco = Foco::Produto;
        return r;
    }
    // An id of 0 or below means there is no order to produce for. Unlike the checks above, this
    // one sets no focus, since no field on the screen would solve it.
    if (e.vIdTabelaPcp <= 0) {
        mensagem(QStringLiteral("Ordem de Produção inválida!") + QLatin1Char('\n')
                 + QStringLiteral("Verifique se a OP existe e foi iniciada pelo controle de Produção"));
        return r;
    }
    // Provisionally true: each later failure must reset it, because `grava` is copied from it at
    // the end.
    r.validou = true;
    r.desabilitaConfirma = true;

    QString aviso;
    if (!dataImpressaoPermitida(e.diasLimiteProducao, e.hojeServidor, e.dataImpressao, &aviso)) {
        r.mensagens.append({aviso, 0, false, true});
        r.foco = Foco::DataImpressao;
        r.validou = false;
        // Without a configured limit there is no window to judge by, so nothing further is
        // checked.
        if (e.diasLimiteProducao == 0)
            return r;
        // Outside the window the remaining checks still run and show, but nothing is recorded.
    }

    r.p_data = e.dataImpressao;
    r.Peso_Gravar = numeroTela(e.pesoLiquidoTexto);
    // Only a negative weight is refused here; 0 goes on to the next checks.
    if (r.Peso_Gravar < 0) {
        mensagem(QStringLiteral("Peso Líquido inválido!") + QLatin1Char('\n') + QStringLiteral("Verifique o peso para não ser negativo"));
        r.validou = false;
        return r;
    }
    // A product with pre-weighing needs a pre-label read first; 0 is the id when none was.
    if (e.utilizaPrePesagem && e.vPreEtiquetasID == 0) {
        mensagem(QStringLiteral("É Necessário ler a Pré-Etiqueta!"));
        r.validou = false;
        return r;
    }
    r.p_tara = numeroTela(e.taraTexto);

    // With a variable standard weight, the scale must fall in the tolerance but the box is
    // recorded at the product's weight. For 10.000 kg with 0.100 below and 0.250 above, 9.900 to
    // 10.250 passes; a reading of 10.180 is kept in `vPesoPadraoReal` and `Peso_Gravar` becomes
    // 10.000.
    if (e.pesoPadraoVariavel) {
        const double minimo = e.pesoLiquidoProduto - e.variacaoMinima;
        const double maximo = e.pesoLiquidoProduto + e.variacaoMaxima;
        // Compared at gram resolution so 10.250 against 10.000 + 0.250 is inside.
        const long long g = std::llround(r.Peso_Gravar * 1000.0);
        if (g < std::llround(minimo * 1000.0) || g > std::llround(maximo * 1000.0)) {
            mensagem(QStringLiteral("Peso Líquido Inválido") + QLatin1Char('\n') + QStringLiteral("Deve estar entre ")
                         + formataQuantidade(minimo) + QStringLiteral(" Kg e ") + formataQuantidade(maximo) + QStringLiteral(" Kg !"),
                     20);
            // No return here: the result still leaves through the common end, where `grava` turns
            // false.
            r.validou = false;
            r.foco = Foco::PesoPadrao;
        } else {
            r.vPesoPadraoReal = r.Peso_Gravar;
            r.Peso_Gravar = e.pesoLiquidoProduto;
        }
    }
    // Must stay last, after all checks that can reset `validou`. A date outside the window, for
    // instance, lets the flow reach this point with `validou` already false.
    r.grava = r.validou;
    return r;
}

// ---- Box number ------------------------------------------------------------------------------

QString formataNumeroCaixa(double valor, const QString &formato, bool imprimeEmpresa, const QVariant &codigoFabrica)
{
    // A blank mask falls back to nine digits.
    QString numero = fl::report::formatNumber(valor, formato.trimmed().isEmpty() ? QStringLiteral("000000000") : formato);
    if (imprimeEmpresa) {
        bool ok = false;
        const double fabrica = codigoFabrica.toString().trimmed().toDouble(&ok);
        // When the factory code has to be printed but is blank or not numeric, the whole number is
        // given up: an empty string tells the caller that no valid box number exists.
        if (!ok)
            return QString();
        numero += fl::report::formatNumber(fabrica, QStringLiteral("000"));
    }
    return numero;
}

// Collects the mask and the company flag, then the line's factory code, and only then draws the
// number. Each call asks for a new value of SQ_NUMERO_CAIXA, so call it once per box and pass the
// result on.
NumeroCaixa novoNumeroCaixa(const QVariant &codigoEmpresa, double idLinhaProducao)
{
    NumeroCaixa n;
    Query p;
    p.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ pne.*, e.sif, pne.imprime_empresa imprime"),
                   QStringLiteral("  FROM tarvo_pcp.parametro_numero_etiqueta pne, tarvo_fis.empresa e"),
                   QStringLiteral(" WHERE e.codigo_empresa = pne.codigo_empresa AND pne.codigo_empresa = :codigo_empresa")});
    p.param(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
    p.open();
    // A company without a parameter row gets the default mask and no factory code in the number.
    const QString formato = p.eof() ? QString() : p.field(QStringLiteral("FORMATO_NUMERO_CAIXA")).asString();
    n.imprimeEmpresa = !p.eof() && p.field(QStringLiteral("IMPRIME")).asInteger() == 1;
    Query l;
    l.setSql(QStringLiteral("SELECT /*PRG# 4902*/ codigo_fabrica FROM TARVO_PCP.LINHA_PRODUCAO WHERE id_linha_producao = :id"));
    l.param(QStringLiteral("id")).setFloat(idLinhaProducao);
    l.open();
    // A line that is not found leaves the code empty; with `imprimeEmpresa` set, that makes
    // `numero` empty as well.
    n.codigoFabrica = l.eof() ? QString() : l.field(0).asString();
    const double valor = ProximoSequencial(QStringLiteral("TARVO_PCP.SQ_NUMERO_CAIXA"));
    n.numero = formataNumeroCaixa(valor, formato, n.imprimeEmpresa, n.codigoFabrica);
    return n;
}

// ---- Product and order lookups ---------------------------------------------------------------

bool ImprimirEtiqueta(const QString &codigoProduto, bool painelProcessoVisivel, int imprimirEtiquetaProcesso)
{
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ IMPRIMIR_ETIQUETA_PRODUCAO FROM TARVO_VEN.PRODUTO WHERE CODIGO_PRODUTO = :codigo_produto"));
    q.param(QStringLiteral("codigo_produto")).setText(codigoProduto.trimmed());
    q.open();
    // The product decides first: when it is unknown or its flag is not 1, no label is printed
    // whatever the process says.
    if (q.eof() || q.field(0).asInteger() != 1)
        return false;
    // The process flag matters only while its panel is visible; otherwise the product's permission
    // is enough.
    return !painelProcessoVisivel || imprimirEtiquetaProcesso == 1;
}

double LayoutImpressao(bool layoutPadrao, double layoutEscolhido, const QVariant &idTabelaPcp, double sequencialProduto,
                       QString *aviso)
{
    // Cleared up front so a warning from an earlier call cannot survive into this one.
    if (aviso)
        aviso->clear();
    // A layout picked by the operator is returned as it is, without looking at order or material.
    if (!layoutPadrao)
        return layoutEscolhido;
    Query o;
    o.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ CASE WHEN :layout_reprocesso = 'S' THEN i.id_layout_exp_reprocesso"),
                   QStringLiteral("       ELSE i.id_layout_exp END id_layout_exp"),
                   QStringLiteral("  FROM tarvo_pcp.item_tabela_pcp i"),
                   QStringLiteral(" WHERE i.id_tabela_pcp = :id_tabela_pcp AND i.sequencial_produto = :sequencial_produto"),
                   QStringLiteral(" ORDER BY i.id_item_tabela_pcp")});
    // Fixed at 'N', so the CASE takes `id_layout_exp` and not the reprocessing layout.
    o.param(QStringLiteral("layout_reprocesso")).setText(QStringLiteral("N"));
    o.param(QStringLiteral("id_tabela_pcp")).setValue(idTabelaPcp);
    o.param(QStringLiteral("sequencial_produto")).setFloat(sequencialProduto);
    o.open();
    // The order's first item wins if it has a layout; null, 0 or no item at all leads to the
    // material's layout below.
    if (!o.eof() && o.field(0).asFloat() > 0)
        return o.field(0).asFloat();
    Query m;
    m.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ m.ID_LAYOUT_EXP, m.ID_IDIOMA, l.ATIVO"),
                   QStringLiteral("  FROM TARVO_VEN.PRODUTO p"),
                   QStringLiteral("  JOIN TARVO_MAT.MATERIAL m ON m.codigo_material = p.codigo_material"),
                   QStringLiteral("  LEFT JOIN TARVO_VEN.LAYOUT_EXP l ON l.id_layout_exp = m.id_layout_exp"),
                   QStringLiteral(" WHERE p.sequencial_produto = :sequencial_produto")});
    m.param(QStringLiteral("sequencial_produto")).setFloat(sequencialProduto);
    m.open();
    if (m.eof())
        return 0;
    const double id = m.field(0).asFloat();
    // An inactive layout only raises the warning and its id is still returned, so the caller has
    // to look at `aviso` to stop. ATIVO is null when the left join finds no layout, and then no
    // warning is given.
    if (id > 0 && !m.field(2).isNull() && m.field(2).asInteger() == 0 && aviso)
        *aviso = QStringLiteral("Layout (") + m.field(0).asString()
            + QStringLiteral(") encontra-se Inativo! Alterar o layout no Produto Origem para prosseguir com a copia!");
    return id;
}

// The inner join drops items without a secondary layout and those whose layout is inactive, so the
// result is the first usable one. 0 means there is none.
double buscaLayoutImpressaoSecundario(const QVariant &idTabelaPcp, double sequencialProduto)
{
    Query q;
    q.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ i.id_layout_exp_secundario"),
                   QStringLiteral("  FROM tarvo_pcp.item_tabela_pcp i"),
                   QStringLiteral("  JOIN tarvo_ven.layout_exp l ON l.id_layout_exp = i.id_layout_exp_secundario"),
                   QStringLiteral(" WHERE i.id_tabela_pcp = :id_tabela_pcp AND i.sequencial_produto = :sequencial_produto"),
                   QStringLiteral("   AND l.ativo = 1"),
                   QStringLiteral(" ORDER BY i.id_item_tabela_pcp")});
    q.param(QStringLiteral("id_tabela_pcp")).setValue(idTabelaPcp);
    q.param(QStringLiteral("sequencial_produto")).setFloat(sequencialProduto);
    q.open();
    return q.eof() ? 0.0 : q.field(0).asFloat();
}

// The return value speaks only of the item: true when this call set it to 'C'. Whether the order
// itself was closed is not reported.
bool VerificaQuantidadeProduzida(const QVariant &idTabelaPcp, const QVariant &idItemTabelaPcp, double sequencialProduto)
{
    bool fechou = false;
    Query q;
    // Production is measured in the item's own unit: 'U' counts the boxes with `producao = 1`,
    // anything else adds up their weight. The plan is the bare quantity, without the tolerance
    // that sqlDetalhesProduto adds.
    q.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ NVL(i.quantidade_produzir, 0) planejada,"),
                   QStringLiteral("       CASE WHEN i.tipo_unidade_medida = 'U' THEN"),
                   QStringLiteral("         (SELECT COUNT(1) FROM tarvo_pcp.lote_entrada le"),
                   QStringLiteral("           WHERE le.id_item_tabela_pcp = i.id_item_tabela_pcp AND le.producao = 1)"),
                   QStringLiteral("       ELSE"),
                   QStringLiteral("         (SELECT NVL(SUM(le.peso), 0) FROM tarvo_pcp.lote_entrada le"),
                   QStringLiteral("           WHERE le.id_item_tabela_pcp = i.id_item_tabela_pcp AND le.producao = 1)"),
                   QStringLiteral("       END produzida"),
                   QStringLiteral("  FROM tarvo_pcp.item_tabela_pcp i"),
                   QStringLiteral(" WHERE i.id_item_tabela_pcp = :id_item_tabela_pcp")});
    q.param(QStringLiteral("id_item_tabela_pcp")).setValue(idItemTabelaPcp);
    q.open();
    // Reaching the plan is enough: 100 of 100 closes the item, 99 of 100 does not. A planned
    // quantity of 0 closes it on the first call.
    if (!q.eof() && !(q.field(0).asFloat() > q.field(1).asFloat())) {
        Query u;
        u.setSqlLines({QStringLiteral("UPDATE /*PRG# 4902*/ tarvo_pcp.item_tabela_pcp SET situacao = 'C'"),
                       QStringLiteral(" WHERE id_item_tabela_pcp = :id_item_tabela_pcp AND sequencial_produto = :sequencial_produto")});
        u.param(QStringLiteral("id_item_tabela_pcp")).setValue(idItemTabelaPcp);
        u.param(QStringLiteral("sequencial_produto")).setFloat(sequencialProduto);
        fechou = u.execSql() > 0;
    }
    // Runs whenever an order is given, even if the item stayed open. The commit inside the block
    // ends the session's whole transaction, so work pending on that connection becomes permanent
    // with it.
    if (!vazio(idTabelaPcp)) {
        Query b;
        b.setSqlLines({QStringLiteral("begin /*PRG# 4902*/"),
                       QStringLiteral("  tarvo_pcp.pkg_tabela_pcp.encerra_ordem_producao(:id_tabela_pcp);"),
                       QStringLiteral("  commit;"),
                       QStringLiteral("end;")});
        b.param(QStringLiteral("id_tabela_pcp")).setValue(idTabelaPcp);
        b.execSql();
    }
    return fechou;
}

// `aplicaOrigem` says that shelf control is switched on for this origin, `controla_prateleira`
// that the product has shelf positions. montaEtiqueta asks for both before it updates a shelf.
Prateleira VerificaPrateleira(const QVariant &codigoEmpresa, const QString &origem, double sequencialProduto)
{
    Prateleira p;
    Query c;
    c.setSql(QStringLiteral("SELECT /*PRG# 4902*/ utiliza_estocagem_producao, utiliza_estocagem_miudos FROM TARVO_PCP.PARAMETROS WHERE codigo_empresa = :codigo_empresa"));
    c.param(QStringLiteral("codigo_empresa")).setValue(codigoEmpresa);
    c.open();
    if (c.eof())
        return p;
    const QString o = origem.trimmed().toUpper();
    // Origins D and E depend on the first parameter and M on the second; any other origin has no
    // shelf control.
    p.aplicaOrigem = ((o == QLatin1String("D") || o == QLatin1String("E")) && c.field(0).asInteger() == 1)
        || (o == QLatin1String("M") && c.field(1).asInteger() == 1);
    if (!p.aplicaOrigem)
        return p;
    Query q;
    q.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ ip.id_lote_entrada"),
                   QStringLiteral("  FROM tarvo_pcp.prateleira p, tarvo_pcp.item_prateleira ip"),
                   QStringLiteral(" WHERE ip.id_prateleira = p.id_prateleira AND p.sequencial_produto = :sequencial_produto"),
                   QStringLiteral(" ORDER BY p.corredor, p.numero_prateleira, ip.nivel, ip.posicao")});
    q.param(QStringLiteral("sequencial_produto")).setFloat(sequencialProduto);
    q.open();
    if (q.eof())
        return p;
    p.controla_prateleira = true;
    // Starts at 'A' and changes to 'P' at the first position without an `id_lote_entrada`; 'A'
    // therefore remains only when each position has one. The remaining rows cannot change the
    // answer, so the loop stops there.
    p.tipo_prateleira = QStringLiteral("A");
    for (; !q.eof(); q.next())
        if (q.field(0).isNull()) {
            p.tipo_prateleira = QStringLiteral("P");
            break;
        }
    return p;
}

// ---- Label job record ------------------------------------------------------------------------

double taraEtiqueta(const DadosEmissao &d)
{
    // Takes trolley, hook and aggregated packaging off the tare, then adds `taraAgregada`.
    // Rounding after each subtraction keeps binary residue from piling up: 1.500 less 0.200, 0.300
    // and 0.100 gives 0.900, and 0.050 added gives 0.950.
    double t = r3(r3(d.p_tara) - r3(d.p_pesoCarretilha));
    t = r3(t - r3(d.p_pesoGancheira));
    t = r3(t - r3(d.peso_embalagem_agregado));
    return t + r3(d.taraAgregada);
}

QDateTime dataValidadeCaixa(const DadosEmissao &d)
{
    // Origin 'T' counts the item's days from the print date and ignores an item expiry date even
    // if one is present.
    if (d.v_origem.trimmed().toUpper() == QLatin1String("T"))
        return d.p_data.addDays(d.itemDiasValidade);
    // For other origins a ready expiry date wins, then the item's days when above 0, and finally
    // the product's days.
    if (!vazio(d.itemDataValidade))
        return d.itemDataValidade.toDateTime();
    if (d.itemDiasValidade > 0)
        return d.p_data.addDays(d.itemDiasValidade);
    return d.p_data.addDays(d.produtoDiasValidade);
}

// Copies and derives values without checking them again, so the weights, tare and date should be
// those validaConfirmacao returned. The `valida` fields only tell the label job which checks
// apply.
TEtiqueta montaEtiqueta(const DadosEmissao &d)
{
    TEtiqueta e;
    const bool tendal = d.v_origem.trimmed().toUpper() == QLatin1String("T");
    e.geraLoteEntrada = true;
    e.validaTesteira = !d.somenteImpressao;
    e.imprimeTesteira = d.imprimirEtiqueta;
    e.qtdEtiquetas = d.qtdEtq;
    e.numeroCaixa = d.numeroCaixa;
    e.codigoEmpresa = d.codigoEmpresa;
    // The pre-label fields are filled only when one was read; otherwise they keep the defaults of
    // TEtiqueta.
    if (d.vPreEtiquetasID > 0) {
        e.geraProducaoAutomatica = true;
        e.PreEtiquetaID = d.vPreEtiquetasID;
        e.PreEtiquetaQtdePecas = d.vPreEtiquetasQtdePecas;
        e.PreEtiquetasLeitura = d.vPreEtiquetasEtiqueta;
    }
    e.pesoPadraoReal = d.vPesoPadraoReal;
    const double tara = taraEtiqueta(d);
    const int pecas = static_cast<int>(std::trunc(d.p_quantidade));
    // Raw material returned by piece gets one label per piece, each with an equal share of weight
    // and tare. With 10 kg and 3 pieces each label shows 3.333 kg; the shares add up to 9.999,
    // which is why the undivided weight travels in `pesoRetornoMateriaPrima`. A single piece takes
    // the normal branch, and so does 0, which keeps the divisor above 1.
    if (d.retornoMpPorPeca && d.loteRetornoMateriaPrima && pecas > 1) {
        e.pesoLiquido = r3(d.Peso_Gravar / pecas);
        e.pesoBruto = r3((d.Peso_Gravar + d.taraAgregada) / pecas);
        e.tara = r3(tara / pecas);
        e.taraEmbalagem = r3(d.tara_embalagem / pecas);
        e.taraCaixa = r3(d.peso_embalagem_externa / pecas);
        e.qtdPC = 1;
        e.etiquetaRetornoMateriaPrima = true;
        e.pesoRetornoMateriaPrima = d.Peso_Gravar;
        e.qtdeEtiquetaRetorno = d.qtdEtq;
    } else {
        e.pesoLiquido = d.Peso_Gravar;
        e.pesoBruto = d.Peso_Gravar + d.taraAgregada;
        e.tara = tara;
        e.taraEmbalagem = d.tara_embalagem;
        e.taraCaixa = d.peso_embalagem_externa;
        e.qtdPC = pecas;
    }
    // A print-only job leaves the shelf fields at their defaults.
    if (!d.somenteImpressao) {
        e.atualizaPrateleira = d.prateleiraOrigem && d.controla_prateleira;
        e.tipoPrateleira = d.tipo_prateleira;
    }
    e.imprimeCodigoFabricaCodBar = d.imprimeEmpresa;
    e.codigoFabricaCodBar = d.codigoFabrica;
    e.dataProducao = d.data_producao;
    e.dataImpressa = d.p_data;
    e.OrdemProducaoGenerica = d.generica == 0;
    e.utilizaRendimento = d.utilizaRendimento;
    e.origemProcessoLinha = d.v_origem;
    e.operacaoProcessoTela = d.Operacao;
    // A lot text that is blank or not a number is recorded as lot 0.
    bool ok = false;
    const double lote = d.numeroLoteTexto.trimmed().toDouble(&ok);
    e.numeroLote = ok ? lote : 0;
    e.validaPeso = true;
    e.validaTara = true;
    e.qtdPcMinima = d.qtdMinimaPecas;
    e.qtdPcMaxima = d.qtdMaximaPecas;
    e.unidadeMedidaProduto = d.tipoUnidadeMedida;
    // The chosen language counts only if it is neither empty nor 0; otherwise the default language
    // is used.
    e.idIdioma = (!vazio(d.idioma) && d.idioma.toDouble() != 0) ? d.idioma : d.idiomaPadrao;
    e.idLayoutImpressao = d.idLayoutImpressao;
    e.idLayoutImpressaoSecundaria = d.idLayoutImpressaoSecundaria;
    e.portaImpressora = d.portaImpressora.trimmed();
    e.validaPesoMinimoMaximo = d.validaPeso;
    e.validaQtdMinima = d.validaQtdePeca;
    e.validaQtdMaxima = d.validaQtdePeca;
    e.pesoMinimo = d.pesoMinimo;
    e.pesoMaximo = d.pesoMaximo;
    e.codigoSif = d.sif;
    e.idParametroLote = d.parametroLote;
    e.tipoEmbalagem = 1;
    const QString operacao = d.operacaoLote.trimmed().toUpper();
    // Reprocessing is tested first, so it wins over `reclassifica` when both apply. In either
    // special case an unset movement falls back to the normal `tipoMovimento`, but an unset kind
    // falls back to its own code, REP or RCL, never to the normal kind.
    if (operacao == QLatin1String("RP")) {
        e.tipoMovimento = vazio(d.movimentoReprocessamento) ? d.tipoMovimento : d.movimentoReprocessamento.toDouble();
        e.especieMovimento = d.especieReprocessamento.isEmpty() ? QStringLiteral("REP") : d.especieReprocessamento;
    } else if (d.reclassifica || operacao == QLatin1String("RC")) {
        e.tipoMovimento = vazio(d.movimentoReclassificacao) ? d.tipoMovimento : d.movimentoReclassificacao.toDouble();
        e.especieMovimento = d.especieReclassificacao.isEmpty() ? QStringLiteral("RCL") : d.especieReclassificacao;
    } else {
        e.tipoMovimento = d.tipoMovimento;
        e.especieMovimento = d.especieMovimento;
    }
    e.idLinhaProducao = d.idLinhaProducao;
    e.producao = 1;
    e.reclassificacao = d.reclassifica ? 1 : 0;
    e.reimpressao = 0;
    e.reprocessamento = 0;
    e.dataValidade = dataValidadeCaixa(d);
    // A blank slaughter date becomes an invalid QVariant, so an empty text never travels as a
    // date.
    e.dataAbate = vazio(d.itemDataAbate) ? QVariant() : d.itemDataAbate;
    // The freezing date is the print date plus the item's days, left unset for origin 'T' or when
    // there are no days.
    e.dataCongelamento = (!tendal && d.diasCongelamento > 0) ? QVariant(d.p_data.addDays(d.diasCongelamento)) : QVariant();
    e.sexo = tendal ? QVariant() : d.itemSexo;
    e.idOrdemVenda = d.idOrdemVenda;
    e.sequencialPedido = d.sequencialPedido;
    e.idTabelaPcp = d.idTabelaPcp;
    e.idItemTabelaPcp = d.idItemTabelaPcp;
    e.sequencialProduto = d.sequencialProduto;
    e.codigoProduto = d.codigoProduto;
    e.idLocalProducao = d.idLocalProducao;
    e.validaPcPrdRastreabilidade = d.utilizaControlePC;
    e.nomeTerminal = d.nomeTerminal;
    // A pallet goes on the label only if printing it is enabled and one is open with an id above
    // 0.
    if (d.imprimePallet && d.nIdPallet > 0)
        e.idPallet = d.nIdPallet;
    // Process data, like the container data below, is taken only while its panel is visible, so
    // values left over from a hidden panel do not reach the label.
    if (d.painelProcessoVisivel) {
        e.idProcesso = d.idProcesso;
        e.agruparProcesso = d.agruparProcesso;
        e.utilizaProcessoProducao = d.possuiProcessoIrmao > 1;
    }
    if (d.painelRecipienteVisivel) {
        e.idRecipienteIndustrial = d.idRecipienteIndustrial;
        e.pesoRecipiente = d.pesoRecipiente;
    }
    e.taraTotalVara = d.vTaraTotalVara;
    e.qtdeVara = d.qtdeVara;
    e.idRecepcaoOrigem = d.idRecepcaoOrigem;
    e.idRastreioOrigem = d.idRastreioOrigem;
    return e;
}

void origemRecebimento(double idLinhaProducao, const QVariant &idTabelaPcp, QVariant &idRecepcao, QVariant &idRastreio)
{
    // Both outputs are cleared first, so a line that does not require a receiving order, or an
    // order without a receipt, leaves them invalid instead of keeping earlier values.
    idRecepcao = QVariant();
    idRastreio = QVariant();
    Query q;
    q.setSqlLines({QStringLiteral("SELECT /*PRG# 4902*/ op.ID_RECEPCAO_PRODUTO, op.id_recepcao_item_rastreado"),
                   QStringLiteral("  FROM TARVO_PCP.LINHA_PRODUCAO l, TARVO_PCP.ORDEM_PRODUCAO op"),
                   QStringLiteral(" WHERE l.id_linha_producao = :id_linha AND l.OBRIGA_ORDEM_RECEBIMENTO_OP = 1"),
                   QStringLiteral("   AND op.id_tabela_pcp = :id_tabela_pcp AND op.ID_RECEPCAO_PRODUTO IS NOT NULL"),
                   QStringLiteral(" ORDER BY op.id_ordem_producao")});
    q.param(QStringLiteral("id_linha")).setFloat(idLinhaProducao);
    q.param(QStringLiteral("id_tabela_pcp")).setValue(idTabelaPcp);
    q.open();
    if (q.eof())
        return;
    idRecepcao = q.field(0).value();
    // The traced item is optional: 0 leaves `idRastreio` invalid while the receipt is still
    // returned. Both values come from the same row, the production order with the lowest id.
    if (q.field(1).asFloat() != 0)
        idRastreio = q.field(1).value();
}

} // namespace fl::station
