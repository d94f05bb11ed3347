#pragma once

// A box the station already recorded and labelled, as the reversal, the reprint and the second
// copy see it, and the rights of the employee who asks for them. No windows.

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <optional>

namespace fl::db {
class Query;
}

namespace fl::station {

// A row of TARVO_PCP.LOTE_ENTRADA with its order, item, layout and product flags.
struct CaixaProducao {
    qint64 idLoteEntrada = 0;
    QString numeroCaixa;
    QVariant idTabelaPcp;
    QVariant idItemTabelaPcp;
    QVariant idPallet;
    QVariant idLinhaProducao;
    QString nomeTerminal;
    QString codigoProduto;
    QString origem;              // the order's origin, else the lot parameter's
    int segundaVia = 0;
    int estorno = 0;
    int expedido = 0;
    int bloqueado = 0;
    int cancelado = 0;
    QVariant idLayoutExp;        // the order item's layout, else the material's
    QVariant idLayoutExpSecundario;
    QVariant idIdioma;
    QVariant ativo;              // the layout's ATIVO; null without a layout
    bool possuiPreEtiqueta = false;
    bool utilizaPrePesagem = false;
    bool utilizaEsteira = false; // the line's UTILIZA_ESTEIRA_AUTOMATIZADA
    bool imprimirEtiqueta = true; // the product's IMPRIMIR_ETIQUETA_PRODUCAO is 1
    QDateTime dataEtiqueta;

    bool layoutAtivo() const { return !ativo.isNull() && ativo.toInt() != 0; }
};

// The box with this label number, in any state; nothing when there is none.
std::optional<CaixaProducao> caixaPorNumero(const QString &numeroCaixa);
// The same box in a dataset of the caller (the station's Q_Produto): sets its text, binds
// :numero_caixa and opens it; leCaixa reads its current row.
void abreCaixaPorNumero(fl::db::Query &q, const QString &numeroCaixa);
CaixaProducao leCaixa(const fl::db::Query &q);

// The newest box made at this workstation (NOME_TERMINAL), at the stations (PRODUCAO = 1), on a
// line of the company, of the order when `idTabelaPcp` is above 0, of orders of `origem`. Boxes
// of other workstations never count, whatever any grid shows.
std::optional<CaixaProducao> ultimaCaixaEstacao(const QVariant &codigoEmpresa, double idTabelaPcp,
                                                const QString &origem, const QString &nomeTerminal);

// Seconds from the box's label time to the server's now.
qint64 segundosDesdeEtiqueta(const CaixaProducao &caixa);

// Rights of an employee by database user name (TARVO_RH.FUNCIONARIO.USERNAME); a name that is
// not there has no right.
bool PermiteSegundaVia(const QString &usuario);
bool PermiteReimpressao(const QString &usuario);

// Reversal permission of a user in a company (TARVO_PCP.PARAMETRO_USUARIO_ESTORNO).
struct DireitoEstorno {
    QString tipoPermissao; // 'T' any label, 'U' only the last label
    QString formaLeitura;  // 'L' reader only, 'M' manual only, other both; empty: not configured
    bool configurado() const { return !formaLeitura.trimmed().isEmpty(); }
    bool estornaEscolhida() const { return tipoPermissao.trimmed() == QLatin1String("T"); }
    bool estornaUltima() const { return estornaEscolhida() || tipoPermissao.trimmed() == QLatin1String("U"); }
    bool permiteLeitor() const { return formaLeitura.trimmed() != QLatin1String("M"); }
    bool permiteManual() const { return formaLeitura.trimmed() != QLatin1String("L"); }
};
DireitoEstorno direitoEstorno(const QVariant &codigoEmpresa, const QString &usuario);

// The company parameters of reversals and copies (TARVO_PCP.PARAMETROS).
struct ParametrosCopia {
    QVariant limiteTempoEstorno;   // seconds; null = no limit configured
    QVariant idMotivoEstorno;      // default reversal reason
    int quantidadeSegundaVia = 0;  // second copies allowed per box
};
ParametrosCopia parametrosCopia(const QVariant &codigoEmpresa);

} // namespace fl::station
