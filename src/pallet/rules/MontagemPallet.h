#pragma once

#include <QString>
#include <QVariant>
#include <optional>

struct EstadoPallet;

// The rules of the mounting dialog that need no window.
namespace montagem {

// Texts of the mounting dialog and of the layouts chosen there.
inline const QString informeProduto = QStringLiteral("É necessário informar o Produto!");
inline const QString informeCliente = QStringLiteral("É necessário informar o Cliente!");
inline const QString informeContrato = QStringLiteral("É necessário informar o Contrato!");
inline const QString informeLayoutPallet = QStringLiteral("É necessário informar o layout da Etiqueta Pallet corretamente!");
inline const QString informeLayoutCaixa = QStringLiteral("É necessário informar o layout da Etiqueta Caixa corretamente!");
inline const QString semPermissaoMisto = QStringLiteral("Usuário sem permissão para montar Pallet Misto!");
inline const QString destinoInvalido = QStringLiteral("Destino Abate não cadastrado ou inativo!");
inline const QString camaraInexistente = QStringLiteral("Câmara de Origem Inexistente! ");
inline const QString desmontagemBloqueada = QStringLiteral(
    "Operação não permitida! Nos parâmetros de produção não está permitido alterar o comportamento de Desmontagem "
    "Automática de Pallet.");
inline const QString desmontagemSemPermissao = QStringLiteral(
    "Operação não permitida! Funcionário sem permissão para alterar o Comportamento de Desmontagem automática de Pallet");
inline const QString layoutPalletNaoInformado = QStringLiteral(
    "Atenção! Layout de Pallet Homogêneo não informado \rnos Parâmetros de Produção na aba \"Etiqueta\".");
// "O Layout (<id>) encontra-se inativo! Por favor, verifique!" (the dialog's own check adds a
// trailing blank).
QString layoutInativo(const QString &id, bool comEspacoFinal = false);
QString clienteContratoDiferente(const QString &clienteContrato, const QString &clienteTela);

// The pallet row the dialog inserts.
struct NovoPallet {
    double id_pallet = 0;        // 0: drawn from TARVO_PCP.SQ_PALLET
    double vIdContrato = 0;      // 0: none
    QString vTipo;               // "N" product, "M" mixed
    QString vCodProduto;         // product code as typed
    double vCodCliente = 0;      // 0: none
    int vDesmontaAut = 0;
    double vIdDestinoAbate = 0;  // 0: none
    QVariant v_IdCamara;         // Null: none
    double taraPallet = 0;
    double taraRack = 0;
    double taraStrech = 0;
    double taraCantoneira = 0;
    QString nomeTerminal;
};

// The product's SEQUENCIAL_PRODUTO by its code; nothing when no product has that code.
std::optional<qint64> sequencialProduto(const QString &codigoProduto);

// Inserts the pallet (situation "I", origin "E", opened now by the database user) and commits;
// returns its id. A product pallet whose product code does not exist is refused with
// "É necessário informar o Produto!" and nothing is written.
double Inserir_Pallet(const NovoPallet &pallet);

// What the OK button checks before inserting, in its order. `campo` names the control to
// focus; empty `mensagem` means everything is in order.
struct EntradaMontagem {
    bool layoutPallet = false;
    QString editLayoutPallet;
    bool layoutCaixa = false;
    QString editLayoutCaixa;
    bool produto = true;          // rbProduto (else rbMisto)
    QString codigoProduto;
    bool cliente = false;
    QString codigoCliente;
    bool contrato = false;
    QString codigoContrato;
};
struct Recusa {
    QString campo;
    QString mensagem;
    bool aviso = false; // warning box (customer/contract mismatch) rather than information
    bool ok() const { return mensagem.isEmpty(); }
};
Recusa validaMontagem(const EntradaMontagem &entrada);

// True unless both "Cliente" and "O.V." are checked and the contract's customer is missing or
// differs from the one typed; the refusal carries the warning text.
Recusa ValidaClienteContrato(bool cliente, bool contrato, const QString &codigoCliente, const QString &codigoContrato);

// The confirmed user may mount mixed pallets (TARVO_RH.FUNCIONARIO).
bool PermitePalletMisto(const QString &usuario);

// The destination's description when it is of type 'D' and active; Null otherwise.
QVariant destinoAbateAtivo(const QVariant &idDestino);

// The chamber of a chamber code: id and description; nothing when unknown.
struct Camara {
    QVariant id;
    QString descricao;
};
std::optional<Camara> camaraPorCodigo(double codigoCamara);

// Whether the operator may change the automatic-disassembly box, under the company's
// desmontar_pallet_comp_padrao; the refusal text otherwise.
Recusa alteracaoDesmontagem(const QString &compPadrao, const QString &usuario, int empresa);

// After a mounting closed with OK: the label layouts chosen for the new pallet. The settings
// of an earlier mounting never survive: everything not chosen (or refused) now is off. Returns
// the message to show when a chosen layout cannot be used (empty when none).
QString aplicaLayoutsMontagem(EstadoPallet &estado, bool layoutCaixa, const QString &editLayoutCaixa,
                              bool layoutPallet, const QString &editLayoutPallet);

} // namespace montagem
