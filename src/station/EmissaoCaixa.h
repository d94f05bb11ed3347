#pragma once

// Starting the label job of a confirmed box at the station: the box number (drawn when none is
// given), the job record from the station's values and its screen objects, and the job itself.
// The station goes on at once; the returned handle stays valid after the job has ended.

#include "labels/TEtiqueta.h"
#include "labels/jobs/JobRegistry.h"
#include "station/rules/EmissaoEtiqueta.h"

#include <QPointer>
#include <functional>
#include <memory>

class QProgressBar;
class QTableView;
class QStatusBar;
class QTimer;
class QWidget;

namespace fl::db {
class Query;
class QueryModel;
} // namespace fl::db

namespace fl::station {

// The station's objects the job reports to and refreshes (each may be null).
struct ControlesEmissao {
    QPointer<QProgressBar> BarraProgressao; // while replicating: the quantity dialog's gauge
    QPointer<QStatusBar> BarraStatus;       // and its status bar
    QPointer<ConsultaTela> Q_Rastreabilidade;
    QPointer<ConsultaTela> Q_Resumo;
    QPointer<ConsultaTela> Q_BuscaPallet;
    QPointer<ConsultaTela> Q_SaldoProducao;
    QPointer<QWidget> pnlConfirmaPesagem;
    QPointer<QTimer> TimerConfirmaPesagem;
    fl::db::Query *Q_EtiquetaInterna = nullptr; // qEtq: left alone and alive until the job ends
    std::shared_ptr<TListaLoteAbate> listaLoteAbate;
};

// A screen query the job "reopens" after each box by running the screen's after-open routine
// (the station's pallet panel: its quantities refreshed, a full pallet closed and the next one
// opened). It holds no rows of its own.
class ConsultaAposAbrir : public ConsultaTela {
public:
    ConsultaAposAbrir(std::function<void()> aposAbrir, QObject *parent = nullptr);
    void reabrir() override;
    QVariant valorAtual(const QString &coluna) const override;
    bool localiza(const QString &coluna, const QVariant &valor) override;
    bool vazia() const override { return false; }
    void fechar() override {}

private:
    std::function<void()> m_aposAbrir;
};

// A station dataset the job reopens after each box (Q_Resumo, Q_SaldoProducao,
// Q_Rastreabilidade): reopening runs the screen's own routine, which reopens the query and
// refreshes what shows it. When a grid shows the dataset, its current row is the grid's.
class ConsultaEstacao : public ConsultaTela {
public:
    ConsultaEstacao(fl::db::Query &consulta, std::function<void()> reabre, fl::db::QueryModel *modelo = nullptr,
                    QTableView *grade = nullptr, QObject *parent = nullptr);
    void reabrir() override;
    QVariant valorAtual(const QString &coluna) const override;
    bool localiza(const QString &coluna, const QVariant &valor) override;
    bool vazia() const override;
    void fechar() override;

private:
    int linhaAtual() const;
    fl::db::Query &m_consulta;
    std::function<void()> m_reabre;
    QPointer<fl::db::QueryModel> m_modelo;
    QPointer<QTableView> m_grade;
};

struct Emissao {
    QString numeroCaixa;            // `result` of ImprimeEtiqueta
    fl::labels::LabelJobHandle job; // v_gera_etiqueta
    TEtiqueta etiqueta;             // the record handed to the job
};

// Draws the box number when `d.numeroCaixa` is empty, fills the record and starts the job.
// Nothing happens (empty result) without a product. Database errors propagate.
Emissao ImprimeEtiqueta(DadosEmissao d, const ControlesEmissao &c);

} // namespace fl::station
