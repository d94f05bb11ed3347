#pragma once

// The box label the label-job tests and the label-job benchmark print: product 1001 on order
// 100, item 1000, lot 5, line 1, ZPL layout 10, sent to `porta`. Header only, so the benchmark
// uses it without GoogleTest; callers change the fields their case needs.

#include "labels/TEtiqueta.h"

#include <QDateTime>
#include <QString>

namespace fl::testing {

inline TEtiqueta boxLabel(const QString &porta)
{
    TEtiqueta e;
    e.geraLoteEntrada = true;
    e.validaTesteira = true;
    e.imprimeTesteira = true;
    e.qtdEtiquetas = 1;
    e.idLinhaProducao = 1;
    e.idTabelaPcp = 100;
    e.idItemTabelaPcp = 1000;
    e.numeroLote = 5;
    e.idParametroLote = 1;
    e.codigoProduto = QStringLiteral("1001");
    e.sequencialProduto = 1;
    e.qtdPC = 3;
    e.pesoLiquido = 12.5;
    e.tara = 0.8;
    e.dataProducao = QDateTime::currentDateTime();
    e.dataImpressa = e.dataProducao;
    e.dataValidade = e.dataProducao.addDays(30);
    e.idIdioma = 1;
    e.idLayoutImpressao = 10;
    e.portaImpressora = porta;
    e.nomeTerminal = QStringLiteral("ESTACAO1");
    e.codigoEmpresa = 1;
    e.tipoMovimento = 1;
    e.especieMovimento = QStringLiteral("PRD");
    return e;
}

} // namespace fl::testing
