#pragma once

// Second copies and reprints of box labels: who may print them, the per-box limit and history,
// and the label job record. No windows. Used by the station and by the pallet screen.

#include "labels/TEtiqueta.h"
#include "station/rules/CaixaProducao.h"

#include <QString>
#include <QVariant>

namespace fl::station {

enum class TipoCopia { SegundaVia, Reimpressao };

// After the password window. Nothing at all happens unless the typed user really connected;
// then the user needs the right of that kind of copy.
struct AutorizacaoCopia {
    bool prossegue = false;
    QString recusa; // shown when connected but without the right
};
AutorizacaoCopia autorizaCopia(TipoCopia tipo, bool conectou, const QString &usuario);

QString recusaSegundaVia();   // the station's text
QString recusaReimpressao();

// Second copies already printed for the box (rows of TARVO_PCP.SEGUNDA_VIA).
int quantidadeSegundasVias(qint64 idLoteEntrada);

// The per-box limit. At the limit (limit not above the copies made) the limit text is shown and
// no job starts, whatever the box's copy flag says.
struct LimiteSegundaVia {
    bool atingido = false;
    QString mensagem;
};
LimiteSegundaVia limiteSegundaVia(const QString &numeroCaixa, int copias, int limite);

// Second-copy reasons (TARVO_PCP.MOTIVO_SEGUNDA_VIA): the description of a code typed as text,
// empty when it is not a number or does not exist.
QString descricaoMotivoSegundaVia(const QString &codigo);
QString recusaMotivoSegundaViaInexistente(const QString &codigo);

// What the label job of a copy needs besides the box.
struct DadosCopia {
    TipoCopia tipo = TipoCopia::SegundaVia;
    bool layoutPadrao = true;            // the station's layout_padrao
    double layoutImpressao = 0;          // the station's layout_impressao
    double layoutSecundarioEstacao = 0;  // the station's buscaLayoutImpressaoSecundario
    double idioma = 0;                   // the station's idioma
    bool imprimeTesteira = true;         // the station's ImprimirEtiqueta for the product
    QString portaImpressora;             // trimmed into the record
    QVariant idMotivoSegundaVia;         // second copy only
    QString nomeTerminal;                // second copy only
};

// The label job record of a second copy or a reprint: empty except what these copies set.
TEtiqueta etiquetaCopia(const CaixaProducao &caixa, const DadosCopia &dados);

// The layout text when a copy has no layout ("Atenção Layout ... no Produto " + product text).
QString avisoSemLayout(const QString &produto);

} // namespace fl::station
