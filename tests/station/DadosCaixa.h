#pragma once

// The station's values behind a box of product 1001 on order 100, item 1000, lot 5, line 1,
// printed with layout 10 (the label-job plant's set-up), as the station tests and the station
// benchmark use them. Header only, so the benchmark uses it without GoogleTest; callers change
// the fields their case needs.

#include "station/rules/EmissaoEtiqueta.h"

#include <QDateTime>
#include <QString>

namespace fl::testing {

inline fl::station::DadosEmissao dadosCaixaEstacao(const QString &porta)
{
    fl::station::DadosEmissao d;
    d.codigoEmpresa = 1;
    d.codigoProduto = QStringLiteral("1001");
    d.sequencialProduto = 1;
    d.idTabelaPcp = 100;
    d.idItemTabelaPcp = 1000;
    d.idLinhaProducao = 1;
    d.numeroLoteTexto = QStringLiteral("5");
    d.parametroLote = 1;
    d.p_quantidade = 3;
    d.Peso_Gravar = 12.5;
    d.p_tara = 0.8;
    d.data_producao = QDateTime::currentDateTime();
    d.p_data = d.data_producao;
    d.produtoDiasValidade = 30;
    d.idioma = 1;
    d.idLayoutImpressao = 10;
    d.portaImpressora = porta;
    d.nomeTerminal = QStringLiteral("ESTACAO1");
    d.tipoMovimento = 1;
    d.especieMovimento = QStringLiteral("PRD");
    d.v_origem = QStringLiteral("D");
    return d;
}

} // namespace fl::testing
