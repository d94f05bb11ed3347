/*
 * Stands in for the pallet screen while the reading rules run in a test. Calls from the rules are
 * mostly logged as text in eventos, in order, so a test can check both what was asked and when.
 * Questions take their answers from respostas, and the grid is a copy of the Q_Pallet rows with a
 * cursor. A close request goes back into the rules through the LeituraPallet given to setLeitura.
 */
#pragma once

#include "pallet/rules/DadosPallet.h"
#include "pallet/rules/LeituraPallet.h"

#include <QStringList>
#include <functional>

// The screen side of a read without a window: it records what the rules ask for, answers
// questions from a list, and keeps a real grid cursor over Q_Pallet (moved to the current
// pallet on every refresh), as the pallet screen does.
class TelaFalsa : public TelaLeitura {
public:
    // Only references are kept, so both objects must outlive this one.
    explicit TelaFalsa(DadosPallet &dados, EstadoPallet &estado) : m_dados(dados), m_estado(estado) {}

    void setLeitura(LeituraPallet *leitura) { m_leitura = leitura; }

    void mensagem(const QString &texto) override
    {
        eventos << QStringLiteral("mensagem:") + texto;
        // Runs after the message is logged, so a test can act as if the message were still
        // showing.
        if (aoMostrar)
            aoMostrar();
    }
    bool pergunta(const QString &texto) override
    {
        eventos << QStringLiteral("pergunta:") + texto;
        // An empty list means yes: with one false queued, the first question gets no and later
        // ones yes.
        const bool sim = respostas.isEmpty() ? true : respostas.takeFirst();
        return sim;
    }
    void SuspendeLeituraPorta() override { ++suspensoes; }
    void ReiniciaLeituraPorta() override { ++reinicios; }
    void AtualizaGradePallets() override
    {
        eventos << QStringLiteral("grade");
        // The query is reopened before its rows are copied; the cursor then goes to the current
        // pallet, to row 0 if that is not listed, or to -1 when there are no rows.
        m_dados.abrePallets(m_estado.numero_pallet);
        linhas = m_dados.Q_Pallet.allRows();
        linhaAtual = linhas.empty() ? -1 : 0;
        const int col = m_dados.Q_Pallet.fieldIndex(QStringLiteral("ID_PALLET"));
        for (int i = 0; i < static_cast<int>(linhas.size()); ++i)
            if (!m_estado.numero_pallet.isEmpty() && linhas[i][col].toString() == m_estado.numero_pallet)
                linhaAtual = i;
    }
    void encerrarSegueLinha() override {}
    QVariant valorGrade(const QString &campo) const override
    {
        // With no current row the result is an invalid variant, which also keeps -1 from being
        // used as an index.
        if (linhaAtual < 0)
            return {};
        return linhas[linhaAtual][m_dados.Q_Pallet.fieldIndex(campo)];
    }
    bool encerrarHabilitado() const
    {
        return linhaAtual >= 0 && valorGrade(QStringLiteral("SITUACAO")).toString() != QLatin1String("COMPLETO");
    }
    bool pressionaEncerrar() override
    {
        eventos << QStringLiteral("encerrar");
        // The request is already logged here, so a refused close still shows in eventos.
        if (!encerrarHabilitado())
            return false;
        if (m_leitura)
            m_leitura->encerraPallet();
        return true;
    }
    void TocaSomOk() override { eventos << QStringLiteral("som"); }
    void ImprimeEtiquetaCaixa(const QString &numeroCaixa) override { eventos << QStringLiteral("imprime:") + numeroCaixa; }

    QStringList eventos;
    QList<bool> respostas;
    int suspensoes = 0;
    int reinicios = 0;
    std::vector<std::vector<QVariant>> linhas;
    int linhaAtual = -1;
    std::function<void()> aoMostrar;

    // Only the messages and questions, in order.
    QStringList falas() const
    {
        QStringList out;
        for (const QString &e : eventos)
            if (e.startsWith(QLatin1String("mensagem:")) || e.startsWith(QLatin1String("pergunta:")))
                out << e;
        return out;
    }

private:
    DadosPallet &m_dados;
    EstadoPallet &m_estado;
    LeituraPallet *m_leitura = nullptr;
};
