#pragma once

#include <QString>
#include <QVariant>
#include <stdexcept>

class DadosPallet;

// What the pallet screen keeps between reads.
struct EstadoPallet {
    QString DadosEntrada;          // the barcode being processed (trimmed)
    QString numero_pallet;         // the current pallet (being mounted or last read); empty when none
    QString operacao = QStringLiteral("L"); // "L" reading, "M" mounting
    // Label layouts chosen at the last mounting (0 when none).
    bool ImprimeLayoutPallet = false;
    int LayoutPalletMontagem = 0;
    bool ImprimeLayoutCaixa = false;
    int LayoutCaixaMontagem = 0;
};

// What a read asks of the screen. The screen renders; the rules decide.
class TelaLeitura {
public:
    virtual ~TelaLeitura() = default;
    // A plain message (OK only) in the station message window's big panel.
    virtual void mensagem(const QString &texto) = 0;
    // A Yes/No question in the message window's label; true only for an explicit Yes (No, Esc
    // and a window closed without an answer are a No).
    virtual bool pergunta(const QString &texto) = 0;
    virtual void SuspendeLeituraPorta() = 0;
    virtual void ReiniciaLeituraPorta() = 0;
    // Reopens the grid, moves to the current pallet, B_Encerrar follows the row.
    virtual void AtualizaGradePallets() = 0;
    // B_Encerrar follows the grid's current row (enabled unless "COMPLETO").
    virtual void encerrarSegueLinha() = 0;
    // A field of the grid's current row; Null when the grid has no row.
    virtual QVariant valorGrade(const QString &campo) const = 0;
    // Presses B_Encerrar; false when it is disabled (nothing was done).
    virtual bool pressionaEncerrar() = 0;
    virtual void TocaSomOk() = 0;
    // The box label with the layout chosen at mounting.
    virtual void ImprimeEtiquetaCaixa(const QString &numeroCaixa) = 0;
};

// Texts of the reading rules (the system's own words).
namespace textos_leitura {
inline const QString naoParametrizado = QStringLiteral("Código de Barras não parametrizado!");
inline const QString palletInvalido = QStringLiteral("Pallet Inválido!");
inline const QString palletNaoCadastrado = QStringLiteral("Pallet inválido !");
inline const QString palletEncerrado = QStringLiteral("Pallet encerrado! ");
inline const QString palletConcluido = QStringLiteral("Pallet concluido! ");
inline const QString palletJaConcluido = QStringLiteral("Pallet já concluído! ");
inline const QString etiquetaNaoLocalizada = QStringLiteral("Etiqueta não localizada!");
inline const QString linhaDiferente =
    QStringLiteral("Atenção! Tipo de Linha do Produto,  diferente das Outras Etiquetas deste Pallet.");
inline const QString expedida = QStringLiteral("Esta etiqueta está expedida no sistema !");
inline const QString cancelada = QStringLiteral("Esta etiqueta está cancelada no sistema !");
inline const QString destinoDiferente =
    QStringLiteral("Esta etiqueta pertence a uma Ordem Venda com o Destino Abate Diferente do Pallet!");
inline const QString produtoInvalido = QStringLiteral("Não é possível inserir este produto neste pallet!\rProduto inválido!");
inline const QString perguntaImprimir = QStringLiteral("Pallet Encerrado! Deseja Imprimir a Etiqueta?");
QString jaPertence(const QString &idPallet);
QString pertenceOutro(const QString &idPallet);
QString outroContrato(const QString &idOrdemVenda);
QString falhaInsercao(const QString &mensagemBanco);
} // namespace textos_leitura

// The attach of a box failed: the database's message with the screen's two lines.
class ErroInsercaoEtiqueta : public std::runtime_error {
public:
    explicit ErroInsercaoEtiqueta(const QString &texto);
    const QString &texto() const noexcept { return m_texto; }

private:
    QString m_texto;
};

// The reading of pallet and box labels on the pallet screen: every input source ends in
// ComDataPacketLeitorPacket. A packet that arrives while a read (or its message) is still being
// processed is not processed inside it: it is dropped, as the reader's buffers are emptied when
// the message closes.
class LeituraPallet {
public:
    LeituraPallet(DadosPallet &dados, EstadoPallet &estado, TelaLeitura &tela);

    void ComDataPacketLeitorPacket(const QString &texto);
    // A pallet label in DadosEntrada ("P" + id).
    void LePallet();
    // A box label in DadosEntrada: checked against the current pallet and attached.
    void LeCaixa();
    // Closing, first two steps: the current pallet (else the grid's) is closed and the message
    // shown. The print question is the screen's.
    void encerraPallet();

    bool processando() const { return m_processando; }
    // Packets dropped because they arrived during a read.
    int descartados() const { return m_descartados; }

private:
    void anexaCaixa(const QString &numeroCaixa);

    DadosPallet &m_dados;
    EstadoPallet &m_estado;
    TelaLeitura &m_tela;
    bool m_processando = false;
    int m_descartados = 0;
};
