#pragma once

// The label job record: everything a screen tells a label job. A screen starts from an empty
// record (every Boolean false, every number 0, every text empty, every variant empty, every
// reference null), fills what its kind of label needs and hands it to the job, which keeps a
// copy of its own. Texts and variants are values, so the copy is independent of the screen's
// record; the references point at objects of the calling screen.
//
// Screen objects are held through QPointer-based handles: a handle whose object is gone reads
// as null, so a job that outlives its screen skips the control instead of touching freed
// memory. The job touches them only on the user-interface thread (see ControlesEtiqueta.h).
// Extended-precision fields are kept as double: fifteen significant digits hold every weight,
// tare and key the plant uses.

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

class QProgressBar;
class QStatusBar;
class QTimer;
class QWidget;

namespace fl::db {
class Query;
}

// One slaughter lot's share of a box.
class TLoteAbate {
public:
    QVariant idLoteAbate;    // key of TARVO_PEC.LOTE_ABATE (a number)
    QVariant quantidadePeca; // pieces of the box that came from that lot (a number)
};

// The shares of a box. The screen creates a new list for each job and hands it over; from then
// on it belongs to the job, which drops each share once written.
using TListaLoteAbate = std::vector<TLoteAbate>;

// A screen query that a label job refreshes after each label. The screen gives the job one of
// these (a QObject, so the job's handle goes null when the screen has gone); every member runs
// on the user-interface thread.
class ConsultaTela : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Closes and reopens the query (errors propagate to the caller, which ignores them).
    virtual void reabrir() = 0;
    // The current row's value of a column, Null when the query is closed or empty.
    virtual QVariant valorAtual(const QString &coluna) const = 0;
    // Moves to the first row whose column equals the value; false when none.
    virtual bool localiza(const QString &coluna, const QVariant &valor) = 0;
    virtual bool vazia() const = 0;
    virtual void fechar() = 0;
};

struct TEtiqueta {
    QPointer<QProgressBar> BarraProgressao;  // maximum = labels, +1 per label
    QPointer<QStatusBar> BarraStatus;        // status text of the run
    QPointer<ConsultaTela> Q_Rastreabilidade;
    QPointer<ConsultaTela> Q_Resumo;
    QPointer<ConsultaTela> Q_BuscaPallet;
    QPointer<ConsultaTela> Q_SaldoProducao;  // also repositioned on its product
    qint32 iteracaoEtiquetas = 0;            // label being produced, from 1
    bool geraLoteEntrada = false;
    bool geraProducaoAutomatica = false;
    bool validaTesteira = false;
    bool seta2ViaImpressa = false;
    QVariant idMotivoSegundaVia;
    bool validaPcPrdRastreabilidade = false;
    bool atualizaPrateleira = false;
    bool usaSpoolImpressora = false;         // false = print to a port under the print lock
    bool imprimeTesteira = false;
    bool utilizaRendimento = false;
    bool OrdemProducaoGenerica = false;
    bool retornoValidacaoTesteira = false;
    qint32 qtdEtiquetas = 0;                 // 0 or less counts as 1
    bool validaQtdMinima = false;
    qint32 qtdPcMinima = 0;
    bool validaQtdMaxima = false;
    qint32 qtdPcMaxima = 0;
    bool validaPesoMinimoMaximo = false;
    double pesoMinimo = 0;
    double pesoMaximo = 0;
    bool ImprimePallet = false;              // carried for the caller; the job does not read it
    double PreEtiquetaID = 0;
    double PreEtiquetaQtdePecas = 0;
    QString PreEtiquetasLeitura;
    QVariant idLoteEntradaGerado;
    QString origemProcessoLinha;
    QString operacaoProcessoTela;
    double sequencialProduto = 0;
    QString codigoProduto;
    QString unidadeMedidaProduto;
    QString tipoPrateleira;
    QString portaImpressora;
    qint32 qtdPC = 0;
    bool validaTara = false;
    double tara = 0;
    double taraEmbalagem = 0;
    double taraCaixa = 0;
    bool validaPeso = false;
    double pesoLiquido = 0;
    double pesoBruto = 0;
    QDateTime dataProducao;                  // empty (invalid) until set
    QDateTime dataImpressa;
    bool validarDataValidade = false;
    QDateTime dataValidade;
    QVariant dataAbate;
    QVariant dataCongelamento;
    QVariant sexo;
    qint32 producao = 0;
    qint32 reimpressao = 0;
    qint32 reprocessamento = 0;
    qint32 reclassificacao = 0;
    double tipoMovimento = 0;
    QString especieMovimento;
    QString numeroCaixa;                     // "ISENTO" = no box number
    QString codigoSif;
    double numeroLote = 0;
    double idParametroLote = 0;
    QVariant idLocalProducao;
    QVariant tipoEmbalagem;
    QVariant idOrdemVenda;
    QVariant sequencialPedido;
    QVariant idTabelaPcp;
    QVariant idItemTabelaPcp;
    QVariant idLoteAnteriorRep;
    QString cracha;
    QVariant idCarcacaPesagem;
    QVariant idLoteEntrada;
    qint32 banda = 0;
    double idLinhaProducao = 0;
    QVariant codigoEmpresa;
    bool validaIdiomaProduto = false;
    QVariant idIdioma;
    double idLayoutImpressao = 0;
    double idLayoutImpressaoSecundaria = 0;  // below 1 = none
    bool imprimeCodigoFabricaCodBar = false;
    QString codigoFabricaCodBar;
    QString sqlFixaImpressao;                // replaces the layout's query when not blank
    QVariant codigoCliente;
    QVariant codigoProdutoSimilar;
    QVariant sequencialProdutoSimilar;
    QVariant idPallet;
    QVariant idGancheira;
    qint16 atualizaLoteAbate = 0;            // 1 = write the slaughter-lot shares
    QString nomeTerminal;
    std::shared_ptr<TListaLoteAbate> listaLoteAbate; // handed over to the job
    double pesoPadraoReal = 0;
    bool utilizaProcessoProducao = false;
    double idProcesso = 0;
    QString agruparProcesso;
    QPointer<QWidget> pnlConfirmaPesagem;    // shown 800 ms after a good label
    QPointer<QTimer> TimerConfirmaPesagem;   // carried, not used by the job
    double qtdeVara = 0;
    double idRecipienteIndustrial = 0;
    double taraTotalVara = 0;
    double pesoRecipiente = 0;
    // Read, closed and reopened on the job's own thread while the box record is written; the
    // screen leaves it alone (and alive) until the job has ended.
    fl::db::Query *Q_EtiquetaInterna = nullptr;
    QString rastreabilidade;
    fl::db::Query *Q_ParametrosAdicionais = nullptr; // cleared in the job's copy
    bool etiquetaInterna = false;                    // cleared in the job's copy
    bool atualizarQuantidadeEtiquetasInternasImpressas = false; // cleared in the job's copy
    QString dataBaseName;                    // blank = "data_base"
    bool setaImpressaoClassificacaoFinalRastreabilidade = false;
    QString codigoBarrasEtiquetaInterna;     // not read by the job
    QVariant idRecepcaoOrigem;
    QVariant idRastreioOrigem;
    bool etiquetaRetornoMateriaPrima = false;
    double pesoRetornoMateriaPrima = 0;
    double qtdeEtiquetaRetorno = 0;
};

namespace fl::labels {

// The job's copy of a screen's record: the same values with Q_ParametrosAdicionais,
// etiquetaInterna and atualizarQuantidadeEtiquetasInternasImpressas cleared.
TEtiqueta copiaParaJob(const TEtiqueta &origem);

// The database name a job's queries use: the trimmed dataBaseName, or "data_base" when blank.
QString nomeBancoJob(const TEtiqueta &etiqueta);

// True when numeroCaixa is "ISENTO" (compared in upper case).
bool caixaIsenta(const TEtiqueta &etiqueta);

} // namespace fl::labels
