#pragma once

#include "devices/TParametrizacaoPeriferico.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

#include "common/C_PesquisaGlobal5.h"

class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace fl::db {
class Query;
}
namespace fl::devices {
class PacketSplitter;
class SerialPort;
} // namespace fl::devices

// What the screens opened by the pallet screen share: their grids, their barcode reader, their
// messages in the station message window and small control helpers.
namespace fl::pallet {

// A grid column: the dataset field, its title, a display format (formatValue picture) and an
// optional background.
struct ColunaGrade {
    QString campo;
    QString titulo;
    QString formato;
    QColor fundo;
};

// The rows of a dataset shown as a fixed list of columns (the dataset may carry more fields;
// they stay readable by name).
class GradeColunas : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GradeColunas(QList<ColunaGrade> colunas, QObject *parent = nullptr);

    void reload(fl::db::Query &query);
    void clear();
    // Fields holding dates the database gives as day numbers (a truncated date).
    void setCamposData(const QStringList &campos) { m_camposData = campos; }
    QVariant value(int row, const QString &campo) const;
    int colunaDoCampo(const QString &campo) const;
    const QList<ColunaGrade> &colunas() const { return m_colunas; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<ColunaGrade> m_colunas;
    QStringList m_campos;
    QStringList m_camposData;
    std::vector<std::vector<QVariant>> m_linhas;
};

// The barcode reader of a sub-screen: the workstation's reader kind, and for a serial reader its
// own port (named like the screen's port component) configured from ".\PORT.INI" in the current
// folder, packets ending with CR LF.
class LeitorTela : public QObject {
    Q_OBJECT
public:
    LeitorTela(QWidget *owner, const QString &nomePorta, std::function<void(const QString &)> aoLer);

    TParametrizacaoPeriferico parametroPeriferico;
    fl::devices::SerialPort *porta;
    fl::devices::PacketSplitter *pacotes;

    // Loads parametroPeriferico for the current company and workstation.
    void carregaParametro();
    bool serial() const { return parametroPeriferico.TipoLeitor == QLatin1String("S"); }
    // Closes the port if open, loads its settings from PORT.INI and opens it; false on failure.
    bool abre();
    void fecha();
    // Nulls discarded while a message is up; buffers emptied and nulls accepted after it
    // (errors ignored).
    void suspende();
    void reinicia();
    // The port settings dialog; `grava`: the settings are stored in PORT.INI and the port reopened.
    void configura(QWidget *parent, bool grava);
    static QString arquivoIni();
};

// Messages of the sub-screens in the station message window: OK only, closed by the pallet
// screen's Timer2 when its company closes messages by themselves; the reader (when given) is
// suspended before and restarted after.
void mensagemTela(const QString &texto, LeitorTela *leitor, bool noRotulo = false);
// A Yes/No question (never closed by itself); true for Yes.
bool perguntaTela(const QString &texto, LeitorTela *leitor);
// A message / question in a panel font of `pontos` points, never closed by itself.
void mensagemFixa(const QString &texto, int pontos, LeitorTela *leitor);
bool perguntaFixa(const QString &texto, int pontos, LeitorTela *leitor);

// Shows or hides a button of a screen's tool bar (its action).
void mostraBotao(QToolButton *botao, bool visivel);

// A numeric field (digits only) and a lookup button.
QLineEdit *campoNumero(QWidget *parent, const QString &nome);
QToolButton *botaoPesquisa(QWidget *parent, const QString &nome, const QString &texto = QStringLiteral("..."),
                           const QString &dica = QString());
// The lookup dialog; the chosen value as text (ids without decimals), empty when cancelled.
QString pesquisa(QWidget *parent, const QString &sql, int campoResultado, int campoPadrao, int operador, pgStyle estilo);
// The value of a numeric field (0 when empty or not a number).
qint64 valorCampo(const QLineEdit *campo);
// A read-only value with its caption above it, at (linha, coluna) of a grid layout of caption
// and value rows; the value label is named `nome`.
QLabel *campoDetalhe(QGridLayout *layout, int linha, int coluna, const QString &legenda, const QString &nome, int colunas = 1);
// The text of a dataset value with a display format, for those labels.
QString textoCampo(const fl::db::Query &q, const QString &campo, const QString &formato = QString());

} // namespace fl::pallet
