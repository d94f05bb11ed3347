#pragma once

#include "platform/ui/report/Report.h"

#include <QImage>
#include <QString>

namespace fl::db {
class Query;
}

// The printed reports of the pallet screens: the pallet detail (product pallet and mixed
// pallet) and the manual allocation report. Built from the screens' datasets; drawn by the
// report component (preview, printing, PDF).
namespace relatorios_pallet {

// Every row of an open query (the rest fetched first) as report data; a closed query gives none.
fl::report::ReportData dadosDaConsulta(fl::db::Query &q);

// What the page header of a pallet report shows.
struct CabecalhoPallet {
    QString pallet;
    QString produto;
    QString contrato;
    QString quantidadeMinima;
    QString quantidadeCaixas;
    QString restante;
    QString cliente;
};

// The detail report over the rows of the detail dataset (ordered by PRODUTO): `misto` chooses
// the mixed pallet report ("Produto: Misto", a total per product and "Total Geral").
fl::report::Report detalhePallet(const CabecalhoPallet &cabecalho, const fl::report::ReportData &dados, bool misto,
                                 const QImage &logotipo);

// "Pallet Manual": the pallet and one line per box.
fl::report::Report palletManual(const CabecalhoPallet &cabecalho, const fl::report::ReportData &dados,
                                const QImage &logotipo);

} // namespace relatorios_pallet
