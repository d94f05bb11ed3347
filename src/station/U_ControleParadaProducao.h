#pragma once

// The stop screen of a production output workstation: records a stop when the operator asks
// for it or when the station has been idle for the configured time, fills the display with a
// running clock while the stop lasts, and closes the stop once a category and a reason are
// chosen. The rules live in station/rules/ControleParada.h.

#include "common/C_Form5.h"
#include "station/rules/ControleParada.h"

#include <QDateTime>
#include <optional>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QTimer;
class QToolButton;

class TF_ControleParadaProducao : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ControleParadaProducao(QWidget *parent = nullptr);
    ~TF_ControleParadaProducao() override;

    // Called by the station's show step: reads the idle interval, installs the idle detector
    // and, when the workstation has an open stop, takes it over and shows this screen.
    void gerenciarParada(fl::station::TPrograma programa, double linhaProducaoDefault);
    void setIdTabelaPCP(double idTabelaPCP);
    void atualizaLinhaProducao(double novaLinha);
    // "<F12> Parar": a manual stop from the server's now.
    void ativaParadaProducao();
    // Flashes a tile (paints it in the workspace colour, then the chosen yellow).
    void efeitoBotoes(QWidget *tile);

    // The idle detector (its timer is TimerOcioso); tests make it expire instead of waiting.
    fl::station::DetectorOcioso *detectorOcioso() const { return m_detector; }
    // Refreshes the clock (what cronoTimer does every second).
    void atualizaCronometro();
    // The stop being shown, if any.
    const std::optional<fl::station::Parada> &paradaAtual() const { return m_parada; }

    fl::station::TPrograma programaAtivo = fl::station::TPrograma::SaidaProducao;
    QString nomeTerminal;
    double vIdLinhaProducaoAtiva = 0;
    double vIdTabelaPCP = 0;
    double vIdTabelaPcpAtiva = 0;
    QDateTime dataInicial;
    double vUltimaCategoriaParadaSelecionada = 0;
    double vUltimoMotivoParadaSelecioado = 0;
    bool pesando = false;

    QToolButton *B_Logoff;
    QToolButton *B_Voltar;
    QLabel *lblTitulo;
    QLabel *lblParadoDesde;
    QLabel *lblCronometro;
    QListWidget *DBCtrlGrid1; // categories
    QListWidget *DBCtrlGrid2; // reasons of the chosen category
    QLabel *lblOperador;
    QLabel *lblEstacaoTrabalho;
    QLabel *lblLinhaProducao;
    QTimer *cronoTimer;

signals:
    // "&Logoff" confirmed: the station ends its own session (nothing else is ended).
    void logoffSolicitado();

protected:
    void B_SairClick() override;
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void aoOcioso();
    void iniciaParada(bool automatica);
    void mostraParada();
    void abreCategorias();
    void abreMotivos(double idCategoria);
    void categoriaEscolhida(QListWidgetItem *item);
    void motivoEscolhido(QListWidgetItem *item);
    bool sair();
    void B_LogoffClick();

    fl::station::DetectorOcioso *m_detector;
    std::optional<fl::station::Parada> m_parada;
    bool m_mostrando = false;
    bool m_podeFechar = false;
};
