#pragma once

#include <QString>
#include <QVariant>
#include <stdexcept>

class DadosPallet;
namespace fl::db {
class Query;
}

// Texts of the box lookup, withdrawal, disassembly and manual allocation screens (the system's
// own words; they differ from the reading texts on purpose).
namespace textos_retirada {
inline const QString naoParametrizado = QStringLiteral("Códio de Barras não parametrizado!");
inline const QString codigoInvalido = QStringLiteral("Código de barra inválido !");
inline const QString caixaNaoLocalizada = QStringLiteral("Caixa não localizada !");
inline const QString semPallet = QStringLiteral("Esta caixa não pertence a nenhum pallet !");
inline const QString caixaRetirada = QStringLiteral("Caixa retirada do Pallet !");
inline const QString palletFormato = QStringLiteral("Código de Barras de Pallet Inválido! Formato Aceito P999999!");
inline const QString palletNaoCadastrado = QStringLiteral("Pallet não cadastrado !");
inline const QString palletEnderecado =
    QStringLiteral("Operação não permitida! É necessário desfazer o Endereçamento do Pallet!");
inline const QString palletInvalido = QStringLiteral("Pallet Inválido! ");
inline const QString perguntaEnderecado =
    QStringLiteral("P A L L E T   E N D E R E Ç A D O!\rDeseja remover o Endereçamento e desmontar?");
inline const QString leitorNaoIniciado = QStringLiteral("Não foi possível iniciar o leitor na porta: ");
// Manual allocation.
inline const QString palletNaoLocalizado = QStringLiteral("Pallet não localizado!");
inline const QString informePallet =
    QStringLiteral("É necessário informar um Pallet válido para fazer a inclusão da etiqueta!");
inline const QString etiquetaNaoLocalizada = QStringLiteral("Etiqueta não localizada!");
inline const QString jaNestePallet = QStringLiteral("Esta Etiqueta já pertence a este Pallet !");
inline const QString naoLiberada =
    QStringLiteral("Esta etiqueta não está liberada no sistema.\rSerá necessário fazer a liberação antes de expedir!");
QString perguntaRetirada(const QString &idPallet);
QString perguntaTransferencia(const QString &idPallet);
QString outroContrato(const QString &idOrdemVenda);
QString falhaExclusao(const QString &mensagemBanco);
} // namespace textos_retirada

// A database value as the screens write ids: 12.0 as "12", Null as "".
QString textoId(const QVariant &v);

// The box number of a box barcode, cut as the pallet screen cuts it.
struct NumeroCaixaLido {
    enum class Resultado {
        NaoParametrizado, // no barcode layout has the barcode's length
        Invalido,         // the cut number is not exactly as long as the layout says
        Ok
    };
    Resultado resultado = Resultado::NaoParametrizado;
    QString numero;
};
NumeroCaixaLido numeroCaixaDoCodigo(DadosPallet &dados, const QString &codigo, int empresa);

// Takes a box off its pallet (retira_caixa_pallet with a Null chamber).
void retiraCaixaPallet(const QVariant &idLoteEntrada);

// A pallet read for disassembly.
enum class PalletDesmontagem { NaoCadastrado, Enderecado, Ok };
PalletDesmontagem verificaPalletDesmontagem(double idPallet);
// True when the pallet has a storage address now.
bool palletEnderecado(double idPallet);
// Disassembles the pallet (desmontar_pallet, committed by its block).
void desmontaPallet(double idPallet);

// What a manual allocation asks of its dialog.
class TelaAlocacao {
public:
    virtual ~TelaAlocacao() = default;
    // A message under the automatic closing rule of the pallet screen.
    virtual void mensagem(const QString &texto) = 0;
    // A message / a Yes-No question in a panel font of `pontos`, never closed automatically.
    virtual void mensagemFixa(const QString &texto, int pontos) = 0;
    virtual bool perguntaFixa(const QString &texto, int pontos) = 0;
    // A Yes-No question under the usual rule (questions never close by themselves).
    virtual bool pergunta(const QString &texto) = 0;
    virtual void suspendeLeitor() = 0;
    virtual void reiniciaLeitor() = 0;
    virtual void somOk() = 0;
    // The pallet is full: close it (that pallet, whatever the pallet screen shows).
    virtual void encerraPallet(const QString &idPallet) = 0;
};

enum class ResultadoAlocacao {
    Recusada,  // a message was shown; the dialog stays open
    Encerrada, // the pallet was full and has been closed; the dialog closes with OK
    Feita      // added / removed and committed; the dialog closes with OK
};

// Manual allocation of the box in `caixa` (a row of CaixaManual, or none) to the pallet
// `palletManual` (a row of PalletManual). The pallet checks read dados.Q_BuscaPallet, opened
// here for that pallet. A failed attach is rolled back and raised as ErroInsercaoEtiqueta.
ResultadoAlocacao adicionaCaixaManual(DadosPallet &dados, const fl::db::Query &caixa, const fl::db::Query &palletManual,
                                      TelaAlocacao &tela);
// Takes the box in `caixa` off whatever pallet holds it, after the question. A failed removal
// is rolled back and raised as std::runtime_error with falhaExclusao's text.
ResultadoAlocacao retiraCaixaManual(const fl::db::Query &caixa, TelaAlocacao &tela);
// Closes a pallet (fechar_pallet).
void fechaPallet(double idPallet);
