#pragma once

// Module U_RotinaBalanca: the generic scale parser.

#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Reads the weight out of the text strings an industrial scale sends over and over, through a
// serial port (one packet at a time, already cut by the packet splitter) or a TCP socket (raw
// text, assembled into packets by geraStringLeitura).
//
// After processarString the caller reads Peso, PesoEstavel and StringProcessada. A packet that
// is short, malformed or whose weight does not read never raises and never changes the weight
// (the last accepted weight stays on display), StringProcessada is false and PesoEstavel is
// false: a rejected frame is never stable, so a frame showing motion or garbage cannot leave
// the stability of an earlier reading behind.
//
// Capture rule (legal-for-trade weighing): a station captures a weight only right after a
// packet that was processed and is stable, that is while PesoCapturavel() is true. The weight
// kept after a rejected packet is for display only.
//
// Packets are Latin-1 text (one character per received byte), so positions are byte
// positions, 1-based. Numbers are read in a fixed format ('.' decimal), whatever the process
// number format is.
//
// The configuration fields are public, as the station sets them directly; the property
// functions below read and write the same fields.
class TBalanca {
public:
    TBalanca();

    // One complete packet out of the socket stream, or "" when none is complete yet. A packet
    // is the TamanhoBuffer (25 when 0) characters after the character whose code is
    // CaracterInicioString; unconsumed text carries over (at most its last 200 characters, or
    // one packet and its start character when TamanhoBuffer is larger).
    QString geraStringLeitura(const QString &texto);

    // Processes one packet: updates FPeso, FPesoEstavel and FStringProcessada.
    void processarString(const QString &s);

    // Properties.
    qint16 PosicaoCaracterEstabilizacao() const { return FPosicaoCaracterEstabilizacao; }
    void setPosicaoCaracterEstabilizacao(qint16 v) { FPosicaoCaracterEstabilizacao = v; }
    QString CaracterPesoEstavel() const { return FCaracterPesoEstavel; }
    void setCaracterPesoEstavel(const QString &v) { FCaracterPesoEstavel = v; }
    qint16 PosicaoInicioPeso() const { return FPosicaoInicioPeso; }
    void setPosicaoInicioPeso(qint16 v) { FPosicaoInicioPeso = v; }
    qint16 TamanhoPeso() const { return FTamanhoPeso; }
    void setTamanhoPeso(qint16 v) { FTamanhoPeso = v; }
    qint16 CasasDecimaisPeso() const { return FCasasDecimaisPeso; }
    void setCasasDecimaisPeso(qint16 v) { FCasasDecimaisPeso = v; }
    qint16 UtilizaEstabilizacaoBalanca() const { return FUtilizaEstabilizacaoBalanca; }
    void setUtilizaEstabilizacaoBalanca(qint16 v) { FUtilizaEstabilizacaoBalanca = v; }
    qint16 QuantidadeVerificacoesPeso() const { return FQuantidadeVerificacoesPeso; }
    void setQuantidadeVerificacoesPeso(qint16 v) { FQuantidadeVerificacoesPeso = v; }
    double Peso() const { return FPeso; }
    bool PesoEstavel() const { return FPesoEstavel; }
    bool StringProcessada() const { return FStringProcessada; }
    // The last packet was processed and its weight is stable: the only reading to capture.
    bool PesoCapturavel() const { return FStringProcessada && FPesoEstavel; }
    void setStringProcessada(bool v) { FStringProcessada = v; }
    bool UtilizaProtocoloPrt1() const { return FUtilizaProtocoloPrt1; }
    void setUtilizaProtocoloPrt1(bool v) { FUtilizaProtocoloPrt1 = v; }
    qint16 ProtocoloCapturaPeso() const { return FProtocoloCapturaPeso; }
    void setProtocoloCapturaPeso(qint16 v) { FProtocoloCapturaPeso = v; }
    qint32 CaracterInicioString() const { return FCaracterInicioString; }
    void setCaracterInicioString(qint32 v) { FCaracterInicioString = v; }
    QDateTime UltimaLeituraBalanca() const { return FUltimaLeituraBalanca; }
    void setUltimaLeituraBalanca(const QDateTime &v) { FUltimaLeituraBalanca = v; }
    qint16 TamanhoBuffer() const { return FTamanhoBuffer; }
    void setTamanhoBuffer(qint16 v) { FTamanhoBuffer = v; }
    qint16 FormaEnvioPeso() const { return FFormaEnvioPeso; }
    void setFormaEnvioPeso(qint16 v) { FFormaEnvioPeso = v; }
    qint16 PosicaoInicioIndicadorPesagem() const { return FPosicaoInicioIndicadorPesagem; }
    void setPosicaoInicioIndicadorPesagem(qint16 v) { FPosicaoInicioIndicadorPesagem = v; }
    qint16 TamanhoIndicadorPesagem() const { return FTamanhoIndicadorPesagem; }
    void setTamanhoIndicadorPesagem(qint16 v) { FTamanhoIndicadorPesagem = v; }

    // Fields.
    qint16 FPosicaoCaracterEstabilizacao = 0;
    QString FCaracterPesoEstavel;
    qint16 FPosicaoInicioPeso = 0;
    qint16 FTamanhoPeso = 0;
    qint16 FCasasDecimaisPeso = 0;
    qint16 FUtilizaEstabilizacaoBalanca = 0;
    qint16 FQuantidadeVerificacoesPeso = 0;
    double FPesoAnterior = 0;
    double FPesoAnteriorChecagem = 0;
    double FPeso = 0;
    bool FPesoEstavel = false;
    bool FStringProcessada = false;
    bool FPesoEstavelAnterior = false;
    bool FUtilizaProtocoloPrt1 = false;
    qint16 FProtocoloCapturaPeso = 0;
    QString FStringSerial;
    qint32 FCaracterInicioString = 0;
    QDateTime FUltimaLeituraBalanca;
    qint16 FTamanhoBuffer = 0;
    qint16 FFormaEnvioPeso = 0;
    qint16 FPosicaoInicioIndicadorPesagem = 0;
    qint16 FTamanhoIndicadorPesagem = 0;
    qint32 QuantidadeVezesPesoVerificado = 0;
    qint32 QuantidadeChecagemPeso = 0;
    double vSeqPesagemAnterior = 0;

private:
    bool leituraPosicional(const QString &s, double &peso);
    bool leituraColchetes(const QString &s, double &peso);
    double sequenciaPesagem(const QString &s);
    bool triagemProtocolo2(const QString &s) const;
};

struct TParametrizacaoPeriferico;

// A generic scale's reading rules (positions, stability character, sizes, Prix protocol) from its
// workstation configuration record.
void ConfiguraRotinaGenerica(TBalanca &b, const TParametrizacaoPeriferico &p);
