/*
 * Fills IN-clause list 99 with layout numbers from two sources, the company's row in Q_Layout and
 * a query over the orders behind the listed pallets. The query takes its pallets from list 0, so
 * that list has to be filled before the call, as LePallet does for each pallet it finds. Every
 * value passes through one helper that settles how nulls are stored.
 */
#include "pallet/rules/LayoutsGrf.h"

#include "common/routines/Rotinas.h"
#include "pallet/rules/DadosPallet.h"

namespace fl::pallet {

namespace pallet_sql {

// The item's own box layout wins and the material's is used only when it is null. The left joins
// keep items that have no product, material or parameter row. Rows repeat per box: two boxes of an
// order with three items give six rows.
const char *const Q_EtiquetasPallet = R"(SELECT /*PRG# 6312*/ I.ID_ITEM_TABELA_PCP, I.ID_TABELA_PCP,
       COALESCE(I.ID_LAYOUT_EXP, M.ID_LAYOUT_EXP) ID_LAYOUT_EXP, I.ID_LAYOUT_EXP_SECUNDARIO,
       I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_ETIQUETA_PALLET, PA.LAYOUT_PALLET_HOMOGENEO,
       I.SEQUENCIAL_PRODUTO, T.CODIGO_EMPRESA
  FROM TARVO_PCP.LOTE_ENTRADA L
  JOIN TARVO_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = L.ID_TABELA_PCP
  JOIN TARVO_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP
  LEFT JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO
  LEFT JOIN TARVO_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL
  LEFT JOIN TARVO_PCP.PARAMETROS PA ON PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA
 WHERE L.ID_PALLET IN (SELECT C.NUMERO FROM TARVO.CLAUSULA_IN C WHERE C.CHAVE = 0)
 ORDER BY L.ID_LOTE_ENTRADA, I.ID_ITEM_TABELA_PCP)";

} // namespace pallet_sql

namespace {

constexpr int kChaveLayouts = 99;

void insere(const QVariant &layout)
{
    InsereClausulaIn(kChaveLayouts, layout.isNull() ? 0.0 : layout.toDouble());
}

} // namespace

void listaLayoutsGrf(DadosPallet &dados, int empresa)
{
    dados.abreLayout(empresa);
    // Emptied before the first insert, so that layouts from an earlier call do not stay in the
    // list.
    LimpaClausulaIn(kChaveLayouts);
    for (const char *campo : {"LAYOUT_PALLET_MISTO", "LAYOUT_PALLET_HOMOGENEO", "LAYOUT_PALLET_PESO"})
        insere(DadosPallet::valor(dados.Q_Layout, QString::fromLatin1(campo)));

    fl::db::Query q;
    q.setSql(QString::fromUtf8(pallet_sql::Q_EtiquetasPallet));
    q.open();
    for (q.first(); !q.eof(); q.next())
        for (const char *campo : {"ID_LAYOUT_EXP", "ID_LAYOUT_EXP_SECUNDARIO", "ID_LAYOUT_EXP_REPROCESSO",
                                  "ID_LAYOUT_ETIQUETA_PALLET", "LAYOUT_PALLET_HOMOGENEO"})
            insere(q.field(QString::fromLatin1(campo)).value());
    q.close();
}

} // namespace fl::pallet
