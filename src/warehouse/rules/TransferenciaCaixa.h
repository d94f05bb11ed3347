#pragma once

#include "platform/db/Query.h"

#include <QString>

// What the box transfer rules ask of their screen.
class TelaTransferencia {
public:
    virtual ~TelaTransferencia() = default;
    virtual void informacao(const QString &texto) = 0;   // information box
    virtual void aviso(const QString &texto) = 0;        // warning box
    // The station message window, OK only, heading font size 18.
    virtual void mensagemEstacao(const QString &texto) = 0;
    virtual bool pergunta(const QString &texto) = 0;     // Yes/No
    // Progress of the moves: position, maximum and the text beside the bar (0, 0, "" at the end).
    virtual void progresso(int posicao, int maximo, const QString &texto) = 0;
    virtual void caixasAtualizadas() = 0;                // Q_Caixas was reopened
};

namespace textos_transferencia {
inline const QString origemInexistente = QStringLiteral("Câmara de Origem Inexistente! ");
inline const QString destinoInexistente = QStringLiteral("Câmara de Destino Inexistente, inativa ou de outra Empresa! ");
inline const QString enderecoNaoLocalizado = QStringLiteral("Endereço não localizado para a Câmara Informada!");
inline const QString informeOrigem = QStringLiteral("É Necessário Informar a Câmara de Origem!");
inline const QString informeDestino = QStringLiteral("É Necessário Informar a Câmara de Destino!");
inline const QString atualize = QStringLiteral("Atenção Atualize as caixas, clicando em Localizar!");
inline const QString semCaixas = QStringLiteral("Não possui Caixas nesta Câmara para ser Transferida!");
inline const QString informeCamaras = QStringLiteral("É necessário informar as Câmaras de Origem e de Destino! ");
inline const QString camarasIguais = QStringLiteral("A Câmara de Origem não pode ser igual a de Destino! ");
QString bloqueado(const QString &motivo);
QString confirmacao(qint64 origem, const QString &descOrigem, qint64 destino, const QString &descDestino);
QString mistura(const QString &caixas, const QString &codigo, const QString &descricao);
} // namespace textos_transferencia

// The fields of the transfer screen.
struct EstadoTransferencia {
    qint64 origem = 0;            // EditOrigem (CODIGO_CAMARA)
    qint64 enderecoOrigem = 0;    // edtEnderecoOrigem (BUSCA)
    qint64 destino = 0;           // EditDestino
    qint64 enderecoDestino = 0;   // edtEnderecoDestino
    QString descOrigem, descEnderecoOrigem = QStringLiteral("-");
    QString descDestino, descEnderecoDestino = QStringLiteral("-");
    double v_IdCamaraOrigem = 0;
    double v_IdEnderecoOrigem = 0;
    double v_IdCamaraDestino = 0;
    double v_IdEnderecoDestino = 0;
};

// Moving every box of a chamber (or of one of its addresses) to another chamber, without a
// window.
class TransferenciaCaixa {
public:
    TransferenciaCaixa(EstadoTransferencia &estado, TelaTransferencia &tela);

    fl::db::Query Q_Caixas;

    // Exit checks of the four fields; false when the value was refused (focus back).
    bool saiOrigem();
    bool saiDestino();
    bool saiEnderecoOrigem();
    bool saiEnderecoDestino();
    // "&Localizar" and "&Transferir".
    void localizar();
    void transferir();

    // Lookup statements (the chamber's code in the address lookups).
    QString sqlPesquisaOrigem() const;
    QString sqlPesquisaDestino() const;
    QString sqlPesquisaEndereco(qint64 codigoCamara) const;

private:
    bool enderecoDestinoValido(bool mostra);
    bool destinoValido();
    int empresa() const;

    EstadoTransferencia &m_estado;
    TelaTransferencia &m_tela;
    double m_destinoAceito = 0;      // the destination chamber the destination address belongs to
    bool m_localizado = false;
    qint64 m_origemLocalizada = 0;
    double m_enderecoLocalizado = 0;
};
