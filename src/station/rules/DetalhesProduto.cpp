/*
 * Takes the code read for the next box to a product the station can work with, then supplies the
 * figures its box needs. verificaProduto chains the decoding of a portioned label, produtoComEan
 * and materialBloqueado; the code it ends with can be passed to abreDetalhesProduto, which reads
 * the product together with its order item. No state is kept between calls: the look-ups open a
 * Query of their own, while abreDetalhesProduto fills the one the caller passes. The piece, weight
 * and font functions compute from their arguments alone.
 */
#include "station/rules/DetalhesProduto.h"

#include "platform/db/Query.h"
#include "station/rules/IdentificacaoProduto.h"

#include <cmath>

using fl::db::Query;

namespace fl::station {

// The text is trimmed before it is bound, so blanks around a scanned code do not cause a miss. The
// EAN row must belong to `empresa`: a code registered only for another company gives nullopt.
std::optional<QString> produtoPorGtin(qint64 empresa, const QString &ean)
{
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO FROM TARVO_VEN.PRODUTO P, TARVO_VEN.PRODUTO_EAN E\n"
                            " WHERE E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                            "   AND E.PADRAO = '13' AND E.CODIGO_EAN = :CODIGO_EAN"));
    q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa);
    q.param(QStringLiteral("CODIGO_EAN")).setText(ean.trimmed());
    q.open();
    if (q.isEmpty())
        return std::nullopt;
    return q.field(QStringLiteral("CODIGO_PRODUTO")).asString();
}

// The inner join is the test itself: a product without an EAN row and a code that does not exist
// both return no row, so `existe` stays false for either. Several EANs give several rows, and
// reading the first is enough because both columns come from PRODUTO.
ProdutoEan produtoComEan(const QString &codigoProduto)
{
    Query q;
    q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO, P.UTILIZA_PRE_PESAGEM\n"
                            "  FROM TARVO_VEN.PRODUTO P, TARVO_VEN.PRODUTO_EAN E\n"
                            " WHERE E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO"));
    q.param(QStringLiteral("CODIGO_PRODUTO")).setText(codigoProduto.trimmed());
    q.open();
    ProdutoEan r;
    if (!q.isEmpty()) {
        r.existe = true;
        r.utilizaPrePesagem = q.field(QStringLiteral("UTILIZA_PRE_PESAGEM")).asInteger() == 1;
    }
    return r;
}

QString mensagemSemEan()
{
    return QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!");
}

// Only the first row counts, so the descending order decides the answer: newest date first and,
// for rows of the same date, the highest id. A product with B on day 1 and another type on day 2
// is not blocked. No history at all also means not blocked.
bool materialBloqueado(const QString &codigoProduto)
{
    Query q;
    q.setSql(QStringLiteral(
        "SELECT /*PRG# 4902*/ H.TIPO FROM TARVO_MAT.HISTORICO_BLOQUEIO_MATERIAL H, TARVO_VEN.PRODUTO P\n"
        " WHERE H.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
        " ORDER BY H.DATA DESC, H.ID_HISTORICO_BLOQUEIO_MATERIAL DESC"));
    q.param(QStringLiteral("CODIGO_PRODUTO")).setText(codigoProduto.trimmed());
    q.open();
    return !q.isEmpty() && q.field(QStringLiteral("TIPO")).asString() == QLatin1String("B");
}

QString mensagemProdutoBloqueado()
{
    return QStringLiteral("O Produto informado está bloqueado. Verifique!");
}

// Stops at the first refusal, so `recusa` holds one message and the fields of later steps keep
// their defaults. Callers must test `recusa` before using the rest.
VerificacaoProduto verificaProduto(const QString &texto)
{
    VerificacaoProduto v;
    v.codigo = texto.trimmed();
    if (ehEtiquetaPorcionado(v.codigo)) {
        const auto e = decodificaEtiquetaPorcionado(v.codigo);
        // On a label that does not decode, `codigo` keeps the trimmed text as read and
        // `porcionado` stays false.
        if (!e) {
            v.recusa = mensagemPorcionadoInvalido();
            return v;
        }
        v.porcionado = true;
        // From here on `codigo` is the product inside the label, not the label text; the EAN and
        // blocking checks below would find nothing with the latter.
        v.codigo = e->codigoProduto;
        v.pesoBruto = e->pesoBruto;
        v.pesoLiquido = e->pesoLiquido;
        v.pecas = e->pecas;
        v.dataProducao = e->dataProducao;
    }
    const ProdutoEan ean = produtoComEan(v.codigo);
    if (!ean.existe) {
        v.recusa = mensagemSemEan();
        return v;
    }
    v.utilizaPrePesagem = ean.utilizaPrePesagem;
    // Checked last, so a blocked product comes back with its code, label values and
    // `utilizaPrePesagem` already filled in.
    if (materialBloqueado(v.codigo))
        v.recusa = mensagemProdutoBloqueado();
    return v;
}

// The order item is left-joined, so its columns are null or their NVL default when the product is
// read alone; the final WHERE then demands an item once an order is given. Item values win over
// those of the product or material, as for layout and shelf life. QUANTIDADE_PRODUZIR already
// includes the tolerance: 1000 with TOLERANCIA 5 gives 1050. A product listed several times in the
// order returns one row per item unless :ID_ITEM_TABELA_PCP picks one, and the first row is the
// item with the lowest PRIORIDADE_PRODUCAO.
QString sqlDetalhesProduto()
{
    return QStringLiteral(R"(SELECT /*PRG# 4902*/ P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.CODIGO_BARRA,
       P.ID_EMBALAGEM, P.PERMITE_PESO_PADRAO, P.TIPO_PESO_PADRAO, NVL(P.QUANTIDADE_EMBALAGEM, 0) QUANTIDADE_EMBALAGEM,
       NVL(P.EMBALAGEM_INDIVIDUAL, 0) EMBALAGEM_INDIVIDUAL, NVL(P.EMBALAGEM_COLETIVA, 0) EMBALAGEM_COLETIVA,
       P.ESPECIE_VOLUME, P.PESO_LIQUIDO, NVL(P.PESO_BRUTO, 0) PESO_BRUTO, P.TIPO_CLASSIFICACAO, P.UTILIZA_GANCHEIRA,
       P.TARA_GANCHEIRA, P.TARA_CARRETILHA, P.VALIDA_PRODUCAO_PESO_PADRAO, P.VARIACAO_PESO_PADRAO_MINIMO,
       P.VARIACAO_PESO_PADRAO_MAXIMO, NVL(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP, L.ORIGEM,
       I.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP, NVL(T.ID_CONTRATO, I.ID_ORDEM_VENDA) ID_ORDEM_VENDA, I.SEQUENCIAL_PEDIDO,
       I.DATA_PRODUCAO, T.OPERACAO, NVL(I.QTD_MINIMA_PECAS, 0) QTD_MINIMA_PECAS, NVL(I.QTD_MAXIMA_PECAS, 0) QTD_MAXIMA_PECAS,
       I.QUANTIDADE_PRODUZIR + I.QUANTIDADE_PRODUZIR * NVL(I.TOLERANCIA, 0) / 100 QUANTIDADE_PRODUZIR,
       NVL(I.DIAS_VALIDADE, P.DIAS_VALIDADE) DIAS_VALIDADE, NVL(I.TIPO_UNIDADE_MEDIDA, 'U') TIPO_UNIDADE_MEDIDA,
       NVL(I.LIMITE_MINIMO_PESO, 0) LIMITE_MINIMO_PESO, NVL(I.LIMITE_MAXIMO_PESO, 0) LIMITE_MAXIMO_PESO,
       PL.NUMERO_LOTE, PL.OPERACAO OPERACAO_LOTE, I.ID_PARAMETRO_LOTE, I.TARA_ORDEM_PRODUCAO,
       NVL(I.ID_IDIOMA, LE.ID_IDIOMA) ID_IDIOMA,
       CASE WHEN NVL(P.CALCULA_VALIDADE_SOBRE, 'E') <> 'E' THEN I.DATA_ABATE + NVL(I.DIAS_VALIDADE, P.DIAS_VALIDADE)
            ELSE I.DATA_ETIQUETA + NVL(I.DIAS_VALIDADE, P.DIAS_VALIDADE) END DATA_VALIDADE,
       I.DATA_ETIQUETA, NVL(I.IMPRIME_VALIDADE, 1) IMPRIME_VALIDADE, I.TARA_EMBALAGEM TARA_EMBALAGEM_ORDEM,
       I.DATA_ABATE, I.DIAS_CONGELAMENTO, I.SEXO,
       CASE WHEN NVL(P.PESO_BRUTO, 0) = 0 THEN 0
            WHEN :ORIGEM = 'T' THEN P.PESO_BRUTO - P.PESO_BRUTO * 0.9
            WHEN I.ID_ITEM_TABELA_PCP IS NOT NULL
              THEN NVL(I.LIMITE_MINIMO_PESO, P.PESO_BRUTO - P.PESO_BRUTO * NVL(I.PERCENTUAL_VARIACAO_EMBALAGEM, 0) / 100)
            ELSE P.PESO_BRUTO - P.PESO_BRUTO * 0.7 END LIMITE_PESO,
       LE.ATIVO, NVL(T.LOTE_ABATE_ETIQUETA, 0) LOTE_ABATE_ETIQUETA,
       CASE WHEN T.OPERACAO = 'P' AND (P.EXIGE_ETIQUETA_INTERNA = 1 OR NVL(D.EXIGE_ETIQUETA_INTERNA, 0) = 1)
            THEN 1 ELSE 0 END EXIGE_ETIQUETA_INTERNA,
       NVL((SELECT MAX(R.RETORNO_MP_ETIQUETA_POR_PECA) FROM TARVO_PCP.PARAMETROS_PRODUTO_RETORNO R
             WHERE R.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND R.CODIGO_EMPRESA = T.CODIGO_EMPRESA), 0)
         RETORNO_MP_ETIQUETA_POR_PECA
  FROM TARVO_VEN.PRODUTO P
  LEFT JOIN TARVO_VEN.LINHA L ON L.SEQUENCIAL_LINHA = P.SEQUENCIAL_LINHA
  LEFT JOIN TARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  LEFT JOIN TARVO_PCP.ITEM_TABELA_PCP I ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO
        AND I.ID_TABELA_PCP = :ORDEM_PRODUCAO
        AND (I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP OR NVL(:ID_ITEM_TABELA_PCP, 0) = 0)
  LEFT JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP
  LEFT JOIN TARVO_PCP.PARAMETRO_LOTE PL ON PL.ID_PARAMETRO_LOTE = I.ID_PARAMETRO_LOTE
  LEFT JOIN TARVO_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP = NVL(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP)
  LEFT JOIN TARVO_VEN.ORDEM_VENDA OV ON OV.ID_ORDEM_VENDA = NVL(T.ID_CONTRATO, I.ID_ORDEM_VENDA)
  LEFT JOIN TARVO_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE
 WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO
   AND (NVL(:ORDEM_PRODUCAO, 0) = 0 OR I.ID_ITEM_TABELA_PCP IS NOT NULL)
 ORDER BY I.PRIORIDADE_PRODUCAO, I.ID_ITEM_TABELA_PCP)");
}

void abreDetalhesProduto(Query &q, qint64 ordemProducao, qint64 idItemTabelaPcp, const QString &codigoProduto,
                         const QString &origem)
{
    // The text is replaced only when it differs, so a query the caller reuses for one product
    // after another keeps its statement.
    if (q.sql() != sqlDetalhesProduto())
        q.setSql(sqlDetalhesProduto());
    // Closes the previous result before the new values are bound; the open below then runs with
    // this product's parameters.
    q.close();
    q.param(QStringLiteral("ORDEM_PRODUCAO")).setInteger(ordemProducao);
    q.param(QStringLiteral("ID_ITEM_TABELA_PCP")).setInteger(idItemTabelaPcp);
    q.param(QStringLiteral("CODIGO_PRODUTO")).setText(codigoProduto.trimmed());
    q.param(QStringLiteral("ORIGEM")).setText(origem);
    q.open();
}

QString mensagemProdutoForaDaOrdem()
{
    return QStringLiteral("Produto Inexistente nesta Ordem de Produção! Deseja substituí-la?");
}

QString mensagemSemOp()
{
    return QStringLiteral("Não existe OP ativa ou usuário não tem permissão no turno da linha de produção ! Por Favor "
                          "verifique!");
}

QString mensagemTrocaCancelaEtiquetas()
{
    return QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?");
}

// The order of the tests is the rule: the first that applies wins. The results with `editavel`
// false are fixed for the operator, the last two are only proposals.
Pecas pecasDoProduto(const EntradaPecas &e)
{
    if (e.exigeEtiquetaInterna)
        return {1, false};
    // A portioned label brings its own count, which wins over the slaughter lot, the line setting
    // and the item's range.
    if (e.porcionado)
        return {e.pecasPorcionado, false};
    const bool tendal = e.origem == QLatin1String("T");
    if (e.loteAbateVisivel)
        return {0, false};
    if (!e.linhaInformaPecas)
        return {1, false};
    // Equal bounds above 0 leave one possible count, so it is proposed: 12 and 12 give 12 even
    // when the package quantity is 10. Origin 'T' skips this and takes the package quantity.
    if (!tendal && e.qtdMinima > 0 && e.qtdMinima == e.qtdMaxima)
        return {e.qtdMaxima, true};
    return {e.quantidadeEmbalagem, true};
}

// Both ends are included: with 5 to 10, the values 5, 10 and 0 pass while 4 and 11 do not. With
// both bounds at 0, only 0 passes.
bool pecasValidas(int pecas, int minimo, int maximo)
{
    return pecas == 0 || (pecas >= minimo && pecas <= maximo);
}

QString mensagemPecasForaDoIntervalo(int minimo, int maximo)
{
    return QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em Programação de "
                          "Produção - Detalhes Programação de Produção - Aba - Produtos a Produzir (") +
           QString::number(minimo) + QStringLiteral(" a ") + QString::number(maximo) + QStringLiteral(") !");
}

// For 10 kg gross, origin 'T' gives 9 to 19 kg and ignores the item's limits.
LimitesPeso limitesPeso(const QString &origem, double pesoBruto, double limiteMinimo, double limiteMaximo)
{
    if (origem == QLatin1String("T"))
        return {pesoBruto * 0.9, pesoBruto * 1.9};
    // Each bound falls back on its own: for 10 kg gross, an item minimum of 9.5 and no maximum
    // give 9.5 to 17 kg.
    return {limiteMinimo > 0 ? limiteMinimo : pesoBruto * 0.7, limiteMaximo > 0 ? limiteMaximo : pesoBruto * 1.7};
}

// Both limits are inclusive: 30 characters still get 24, 31 get 21, and 41 get 18.
int tamanhoFonteDescricao(const QString &descricao)
{
    return descricao.size() <= 30 ? 24 : descricao.size() <= 40 ? 21 : 18;
}

// Only builds the command; the caller runs it with `parametros` bound by name.
ComandoPesquisa pesquisaProdutos(qint64 empresa, qint64 idLinha, qint64 idProcesso)
{
    ComandoPesquisa c;
    // Grouping gives one row per product however many EANs or order items it has, with the
    // smallest EAN and the best priority shown. The nested NOT EXISTS finds a 'B' row with no
    // later row, ties on date settled by id: the same rule as materialBloqueado, so the two must
    // change together. When the company uses production control, an order must also be started and
    // its history in 'A' or 'S'.
    c.sql = QStringLiteral(R"(SELECT /*PRG# 4902*/ P.CODIGO_PRODUTO "Código", P.DESCRICAO "Descrição",
       MIN(E.CODIGO_EAN) "Código de Barra", MIN(I.PRIORIDADE_PRODUCAO) "Prioridade Produção"
  FROM TARVO_PCP.TABELA_PCP T, TARVO_PCP.ITEM_TABELA_PCP I, TARVO_VEN.PRODUTO P, TARVO_VEN.PRODUTO_EAN E
 WHERE I.ID_TABELA_PCP = T.ID_TABELA_PCP AND P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
   AND E.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO AND E.CODIGO_EMPRESA = :PESQ_EMPRESA
   AND T.CODIGO_EMPRESA = :PESQ_EMPRESA AND T.ID_LINHA_PRODUCAO = :PESQ_LINHA
   AND T.SITUACAO = 'A' AND I.SITUACAO = 'A' AND I.SITUACAO NOT IN ('C', 'P')
   AND (:PESQ_PROCESSO = 0 OR NVL(I.ID_PROCESSO, 0) = :PESQ_PROCESSO)
   AND (NVL((SELECT MAX(PR.UTILIZA_CONTROLE_PRODUCAO) FROM TARVO_PCP.PARAMETROS PR
              WHERE PR.CODIGO_EMPRESA = T.CODIGO_EMPRESA), 0) = 0
        OR (TARVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(T.ID_TABELA_PCP) = 'Iniciada'
            AND TARVO_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(T.ID_TABELA_PCP) IN ('A', 'S')))
   AND NOT EXISTS (SELECT 1 FROM TARVO_MAT.HISTORICO_BLOQUEIO_MATERIAL H
                    WHERE H.CODIGO_MATERIAL = P.CODIGO_MATERIAL AND H.TIPO = 'B'
                      AND NOT EXISTS (SELECT 1 FROM TARVO_MAT.HISTORICO_BLOQUEIO_MATERIAL H2
                                       WHERE H2.CODIGO_MATERIAL = H.CODIGO_MATERIAL
                                         AND (H2.DATA > H.DATA OR (H2.DATA = H.DATA AND
                                              H2.ID_HISTORICO_BLOQUEIO_MATERIAL > H.ID_HISTORICO_BLOQUEIO_MATERIAL))))
 GROUP BY P.CODIGO_PRODUTO, P.DESCRICAO
 ORDER BY MIN(I.PRIORIDADE_PRODUCAO), P.CODIGO_PRODUTO)");
    // The names must match the placeholders in the text; PESQ_EMPRESA and PESQ_PROCESSO appear
    // there more than once but need one entry each.
    c.parametros.insert(QStringLiteral("PESQ_EMPRESA"), empresa);
    c.parametros.insert(QStringLiteral("PESQ_LINHA"), idLinha);
    c.parametros.insert(QStringLiteral("PESQ_PROCESSO"), idProcesso);
    return c;
}

} // namespace fl::station
