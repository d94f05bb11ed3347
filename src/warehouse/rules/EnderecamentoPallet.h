#pragma once

#include "platform/db/Query.h"

#include <QList>
#include <QString>
#include <QVariant>

// What the addressing rules ask of their screen. The screen renders; the rules decide.
class TelaEnderecamento {
public:
    virtual ~TelaEnderecamento() = default;
    // A refusal in the station message window: heading form (text in its heading label) or
    // body form (text in its big panel). OK only.
    virtual void mensagemTitulo(const QString &texto) = 0;
    virtual void mensagemCorpo(const QString &texto) = 0;
    // An error box.
    virtual void caixaErro(const QString &texto) = 0;
    // The batch grid was reopened.
    virtual void gradeAtualizada() = 0;
};

// Texts of the addressing screen (the system's own words).
namespace textos_enderecamento {
inline const QString informeEndereco =
    QStringLiteral("Atenção!\rÉ necessário informar o Endereço antes de realizar a leitura do Pallet.");
inline const QString camaraNaoEncontrada =
    QStringLiteral("Atenção! Câmara não encontrada ou não pertence a Empresa conectada. Por favor, verifique!");
inline const QString enderecoNaoEncontrado = QStringLiteral("Endereço não encontrado ou não disponível!");
inline const QString unicoOcupado =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA!\rEndereço Almoxarifado é do tipo Único e já existe um pallet endereçado.");
inline const QString jaAlocado = QStringLiteral("OPERAÇÃO NÃO PERMITIDA!\rEndereço Almoxarifado já alocado.");
inline const QString palletNaoInformado = QStringLiteral("Pallet não informado!");
inline const QString operacaoNaoInformada = QStringLiteral("Necessário informar a Operação!");
inline const QString mercadoDiferente = QStringLiteral("Mercado de Destino do Pallet difere do Mercado de Destino do Endereço.");
inline const QString misturaMisto = QStringLiteral(
    "Em endereços que não permitem misturar produtos, não é permitido endereçar pallets mistos! Por favor, verifique");
inline const QString operacaoCancelada = QStringLiteral("Operação cancelada!");
QString coletivoCheio(qint64 posicoes, qint64 enderecados);
QString bloqueado(const QString &motivo);
QString primeiraPosicao(const QString &caractere);
QString palletNaoNumerico(const QString &texto);
QString palletNaoEncontrado(const QString &numero);
QString situacaoNaoPermitida(const QString &numero, const QString &situacao);
QString misturaProdutos(const QString &qtde, const QString &codigo, const QString &descricao);
QString mercadoDiferentePallet(const QString &idPallet);
QString estacaoNaoConfigurada(const QString &estacao);
} // namespace textos_enderecamento

// What the screen holds: the operation, the chamber and address fields with their
// descriptions and keys, and the batch.
struct EstadoEnderecamento {
    QString operacao = QStringLiteral("E"); // "E" entry, "S" exit
    int informaCamara = 0;                  // INFORMA_CAMARA_ENDERECAMENTO
    int mensagemAutomatica = 0;             // MENSAGEM_AUTOMATICA
    bool painelCamaraVisivel = false;
    qint64 camara = 0;                      // nEdtCamara (CODIGO_CAMARA)
    qint64 endereco = 0;                    // nEdtEndereco (BUSCA)
    QString lblCamara;
    QString lblEndereco;
    double V_ID_CAMARA = 0;
    double V_ID_ENDERECO = 0;               // 0 = no address chosen
    double V_ID_DESTINO_ABATE_ENDERECO = 0; // the address's destination market (not stored: 0)
    double v_old_camara = 0;
    double v_old_endereco = 0;
    double v_new_endereco = 0;
    QString DadosEntrada;
    QString ultimo_pallet_lido;
    QList<qint64> pallets;                  // the batch, in reading order
    // The batch as the screen shows it: "12, 13, 14".
    QString clausula_in() const;
};

// The rules of pallet addressing, without a window. Every refusal goes to the screen; nothing
// is written unless the batch is confirmed.
class EnderecamentoPallet {
public:
    EnderecamentoPallet(EstadoEnderecamento &estado, TelaEnderecamento &tela);

    fl::db::Query Q_EnderecamentoPallet;
    fl::db::Query Q_Parametros;
    fl::db::Query Q_BuscaPallet;
    fl::db::Query Q_Endereco;

    // Opening: the company's parameters.
    void abreParametros(int empresa);

    // What a read means (the first character of the trimmed text, by operation).
    enum class Leitura { Camara, Endereco, Pallet, Ignorada };
    Leitura classifica(const QString &texto) const;
    // Read dispatch: a chamber label, an address label, or a pallet read. Returns the kind.
    Leitura processaLeitura(const QString &texto);

    // Chamber check (the chamber field was left): false when refused (focus the field).
    bool verificaCamara();
    // Address check (the address field was left): false when refused (field cleared).
    bool verificaEndereco();
    // An address chosen in the lookup (by its BUSCA): the same checks as a typed one.
    bool escolheEndereco(qint64 busca);
    // A pallet label in DadosEntrada.
    void ProcessaLeituraPallet();
    // True when the pallet may go to the address (0 = every address of the chamber).
    bool ValidaMisturaProdutos(double idPallet, double idEndereco, double idCamara);
    // True when the address is not blocked; otherwise the error box with the reason.
    bool VerificaBloqueioEndereco(double idEndereco);

    void AtualizaListaPallets();
    void LimpaListaPallets();
    // The confirmation of the whole batch, in one transaction.
    void confirma();
    // "Entrada" / "Saída": starts a new batch.
    void mudaOperacao(const QString &operacao);

    // Lookup statements for the current company (and chamber).
    QString sqlPesquisaCamara() const;
    QString sqlPesquisaEndereco() const;

private:
    bool recusaEndereco(const QString &texto);
    bool aceitaEndereco(const QString &tipo, qint64 alocado, qint64 enderecados, qint64 posicoes, double idEndereco);
    bool capacidadePermite(double idPallet, double idEndereco);
    void proporEndereco();
    void validaEntrada(double idPallet);
    int empresa() const;

    EstadoEnderecamento &m_estado;
    TelaEnderecamento &m_tela;
};
