#pragma once

// Production lot and slaughter lots of the station's boxes. The production lot: which lot is in
// force for the product and order (BuscaLote), its rules (CarregaParametroLote), the operator's
// change of lot with its right and the lot chosen in the lot dialog. The slaughter lots: the
// rows of lot and pieces of the next box, each checked against the lots of the order's raw
// material. Window-free: results carry the messages for the screen to show.
//
// Every value reaches SQL as a bound parameter; the lot's user is compared exactly.

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace fl::station {

// The lot in force and its rules.
struct LoteVigente {
    qint64 parametro_lote = 0;
    QString numero;    // Label22
    QString descricao; // Label16
    QString operacao_lote;
    int valida_qtde_peca = 0;
    bool validaPesoMinimoMaximo = false;
    int loteSobra = 0;
    bool reclassifica = false;
};

// A message for the station message box.
struct MensagemLote {
    QString texto;          // empty: nothing to show
    bool painel = false;    // panel text (else label text)
    bool vermelho = false;
    int fonte = 0;          // 0: the box's own size
    explicit operator bool() const { return !texto.isEmpty(); }
};

// What the lot queries need of the station.
struct ContextoLote {
    qint64 empresa = 0;      // the line's company
    QString origem;          // the station's Origem ('P','E','M','I','T')
    QString operacao = QStringLiteral("PR");
    QString usuario;         // the database user
    qint64 idTabelaPcp = 0;  // the order shown (0 none)
    qint64 idItemTabelaPcp = 0;
    bool detalhesAbertos = false; // product details open and the product edit not blank
};

// A lot the lot dialog validated (taken over only when the dialog ends with OK).
struct LoteInformado {
    qint64 idParametroLote = 0;
    int validaQtdePeca = 0;
    int validaPeso = 0;
    QString numeroLote;
    QString descricao;
};

class LoteProducao {
public:
    LoteVigente lote;
    bool gerandoCaixaEmLoteEspecificadoPeloUsuario = false;

    // The lot labels are red while the operator's lot is in force, blue otherwise.
    bool loteVermelho() const { return gerandoCaixaEmLoteEspecificadoPeloUsuario; }
    QString legendaBotao() const;  // "<F9>&Voltar Lote" while the operator's lot is in force, else "<F9>&Lote"

    // BuscaLote: the order item's lot (programmed order with product details) or the lots of
    // the station's operation, allowed for the user.
    MensagemLote BuscaLote(const ContextoLote &c);
    // CarregaParametroLote: the rules of the lot whose number is shown.
    MensagemLote CarregaParametroLote(const ContextoLote &c);

    // B_LoteClick with the operator's lot in force: back to the order's lot.
    MensagemLote voltaLoteDaOrdem(const ContextoLote &c);

    // The lot chosen in the dialog (after OK). The user must be allowed in it: a refused lot
    // is not kept, the lot in force stays as it was. With `definitivo` and an order shown, the
    // lot is written on every item of the order with the product.
    struct ResultadoTroca {
        bool aceito = false;
        bool gravouOrdem = false;
        QList<MensagemLote> mensagens;
    };
    ResultadoTroca aplicaLoteInformado(const ContextoLote &c, const LoteInformado &l, bool definitivo,
                                       const QString &codigoProduto);
};

// The user's right to change the lot (PERMITE_ALTERAR_LOTE_IMP_EQTA, SOLICITA_SENHA_ALTERA_LOTE).
enum class DecisaoLote { SemFuncionario, Recusado, Permitido, PedeSenha };
struct PermissaoLote {
    DecisaoLote decisao = DecisaoLote::SemFuncionario;
    MensagemLote mensagem;
};
// A right that is NULL is a refusal, like 0.
PermissaoLote decidePermissaoLote(const QString &usuario, const QVariant &permite, const QVariant &solicitaSenha);
PermissaoLote permissaoAlterarLote(const QString &usuario);
// After the release login: the user who logged in must have the right (names in upper case).
PermissaoLote permissaoLiberacao(const QString &usuarioLiberacao);
QString mensagemSemPermissaoLote(const QString &usuario);

// The lot dialog's check of a typed number (ValidaLoteInformado). An empty text is "0".
struct ValidacaoLote {
    enum Estado { Valido, Invalido, NaoNumero } estado = Invalido;
    LoteInformado lote;
    QString mensagem;
};
ValidacaoLote validaLoteInformado(qint64 empresa, const QString &numero, const QString &origem,
                                  const QString &operacao, const QString &usuario);
// The dialog's lot search: lots of the company, origin and operation allowed for the user.
struct ComandoPesquisaLote {
    QString sql;
    QVariantMap parametros;
};
ComandoPesquisaLote pesquisaLotes(qint64 empresa, const QString &origem, const QString &operacao,
                                  const QString &usuario);

QString mensagemLoteNaoCadastrado();
QString mensagemLoteInvalido();               // "Lote inválido!"
QString mensagemLoteInvalidoOuNaoPermitido(); // the dialog's
QString mensagemLoteInexistente();            // the station's, after the dialog
QString mensagemLoteNaoDefinitivo();

// One slaughter-lot row of the next box.
struct LinhaLoteAbate {
    QString numero_lote;
    qint64 id_lote_abate = 0;
    QString quantidade_peca; // as typed
    QString sequencia;       // as typed: the lot the operator identifies
    int pecas() const { return quantidade_peca.trimmed().toInt(); }
};

class LotesAbate {
public:
    QList<LinhaLoteAbate> linhas;

    struct Validacao {
        bool ok = true;
        QString mensagem;       // ExibeMensagem, size 15, no sound
        bool focoNumero = false; // focus "Número Lote" (else "Qtd de peças")
    };

    // AbreLotesAbateOrdem: empties the rows (pieces 0).
    void limpa() { linhas.clear(); }
    // ValidaLoteOP on a row about to be posted to the order `idTabelaPcp`.
    static Validacao validaLoteOP(LinhaLoteAbate &linha, qint64 idTabelaPcp);
    // Posts a row (at `indice`, or appended when -1): checked when both texts are filled; an
    // unfilled row goes in unchecked (it is dropped when the box is confirmed).
    Validacao posta(int indice, LinhaLoteAbate linha, qint64 idTabelaPcp);
    void remove(int indice);
    // SomaPecasLotes.
    int somaPecas() const;
    // PreparaLotesAbate: drops a trailing row without lot; when empty, fills the rows of the
    // product's newest box in the order, stopping at the first lot the order no longer lists.
    Validacao prepara(const QString &codigoProduto, qint64 idTabelaPcp);
    // "Confirma (F5)": at least one row; appends the empty closing row.
    Validacao confirma();
    // The rows the box takes: those with pieces.
    QList<LinhaLoteAbate> linhasDaCaixa() const;
};

// The lots of the order's raw material (sequencia 0: all), highest number first.
struct LoteAbateOrdem {
    QString numero_lote;
    qint64 id_lote_abate = 0;
};
QList<LoteAbateOrdem> lotesAbateDaOrdem(qint64 idTabelaPcp, const QString &sequencia = QStringLiteral("0"));

// DestinoEtiquetaLoteAbate: the slaughter destination of the sales order (else the domestic
// market's) labels slaughter lots.
bool DestinoEtiquetaLoteAbate(const QVariant &idOrdemVenda);
// AtualizaPainelLoteAbate's decision.
bool painelLoteAbateAplica(bool detalhesAbertos, int loteAbateEtiqueta, int linhaLoteAbateOpDestino,
                           const QVariant &idOrdemVenda);

} // namespace fl::station
