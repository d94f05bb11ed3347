/*
 * Gives the pallet sub-screens a read-only grid, a barcode reader, message boxes and small widget
 * helpers. The grid copies a query's rows in reload and later answers by field name, without
 * touching the query again. A reader's serial port feeds a packet splitter, which hands whole
 * packets to the screen's callback; its kind must be loaded with carregaParametro before suspende
 * can act on it. All messages pass through one shared window, and the four public message
 * functions wrap it between suspende and reinicia of the reader, if one is given.
 */
#include "pallet/ApoioTelas.h"

#include "common/U_ImpressaoEtiquetasMensagem.h"
#include "common/routines/Rotinas.h"
#include "devices/Rotinas.h"
#include "pallet/U_Pallet.h"
#include "platform/db/Query.h"
#include "platform/devices/PacketSplitter.h"
#include "platform/devices/SerialPort.h"
#include "platform/devices/ui/SerialSettingsDialog.h"
#include "platform/ui/Guard.h"
#include "platform/ui/report/NumberFormat.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace fl::pallet {

// --- grid ------------------------------------------------------------------------------------

GradeColunas::GradeColunas(QList<ColunaGrade> colunas, QObject *parent)
    : QAbstractTableModel(parent), m_colunas(std::move(colunas))
{
}

// Field names and rows are replaced together inside one model reset, so views do not see rows of
// one query under the names of another. An inactive query leaves the grid empty. setCamposData has
// to be called before this, because the date conversion happens here and the converted values are
// what is kept.
void GradeColunas::reload(fl::db::Query &query)
{
    beginResetModel();
    m_campos.clear();
    m_linhas.clear();
    if (query.active()) {
        m_campos = query.fieldNames();
        for (const auto &linha : query.allRows()) {
            std::vector<QVariant> l;
            l.reserve(linha.size());
            for (int c = 0; c < static_cast<int>(linha.size()); ++c)
                l.push_back(fl::db::Field(m_campos[c], linha[c],
                                          query.fieldIsDate(c) || m_camposData.contains(m_campos[c], Qt::CaseInsensitive))
                                .value());
            m_linhas.push_back(std::move(l));
        }
    }
    endResetModel();
}

void GradeColunas::clear()
{
    beginResetModel();
    m_campos.clear();
    m_linhas.clear();
    endResetModel();
}

// Searches the fields of the dataset, not the visible columns, so hidden fields can be read too.
// Case is ignored and the first match wins; an unknown field or a row out of range, such as -1 for
// no selection, gives an invalid variant.
QVariant GradeColunas::value(int row, const QString &campo) const
{
    if (row < 0 || row >= static_cast<int>(m_linhas.size()))
        return {};
    for (int i = 0; i < m_campos.size(); ++i)
        if (m_campos[i].compare(campo, Qt::CaseInsensitive) == 0)
            return m_linhas[row][i];
    return {};
}

int GradeColunas::colunaDoCampo(const QString &campo) const
{
    for (int i = 0; i < m_colunas.size(); ++i)
        if (m_colunas[i].campo.compare(campo, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int GradeColunas::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so Qt expects 0 for a valid parent.
    return parent.isValid() ? 0 : static_cast<int>(m_linhas.size());
}

int GradeColunas::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_colunas.size());
}

// The cell is found through the column's field name, so the order of the select list may change
// freely. DisplayRole gives formatted text, while EditRole keeps the raw value.
QVariant GradeColunas::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() >= m_colunas.size())
        return {};
    const ColunaGrade &c = m_colunas[index.column()];
    const QVariant v = value(index.row(), c.campo);
    switch (role) {
    case Qt::DisplayRole:
        return fl::report::formatValue(v, c.formato);
    case Qt::EditRole:
        return v;
    case Qt::BackgroundRole:
        return c.fundo.isValid() ? QVariant(c.fundo) : QVariant();
    case Qt::TextAlignmentRole: {
        const int t = v.typeId();
        // Alignment follows the type of the stored value: a number that arrives as text is aligned
        // left.
        const bool numero = t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong;
        return QVariant::fromValue(numero ? (Qt::AlignRight | Qt::AlignVCenter) : (Qt::AlignLeft | Qt::AlignVCenter));
    }
    default:
        return {};
    }
}

QVariant GradeColunas::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= m_colunas.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return m_colunas[section].titulo;
    case Qt::UserRole:
        // UserRole carries the field name, so code holding only a section number can find its
        // dataset field.
        return m_colunas[section].campo;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignCenter);
    default:
        return {};
    }
}

// --- reader ----------------------------------------------------------------------------------

LeitorTela::LeitorTela(QWidget *owner, const QString &nomePorta, std::function<void(const QString &)> aoLer)
    : QObject(owner)
{
    setObjectName(nomePorta + QStringLiteral("Leitor"));
    porta = new fl::devices::SerialPort(this);
    porta->setObjectName(nomePorta);
    porta->setPortName(QStringLiteral("COM1"));
    pacotes = new fl::devices::PacketSplitter(this);
    // The suffix after "ComPort" is carried over: a port named "ComPort2" gets a splitter named
    // "ComDataPacket2".
    pacotes->setObjectName(QStringLiteral("ComDataPacket") + nomePorta.mid(QStringLiteral("ComPort").size()));
    pacotes->setPort(porta);
    pacotes->setStopString(QStringLiteral("\r\n"));
    // The owner is the context object of the connection, so Qt drops it when the owner is
    // destroyed and the callback does not run on a dead screen.
    connect(pacotes, &fl::devices::PacketSplitter::packet, owner, fl::ui::guarded(owner, std::move(aoLer)));
}

QString LeitorTela::arquivoIni()
{
    return QDir::current().filePath(QStringLiteral("PORT.INI"));
}

void LeitorTela::carregaParametro()
{
    parametroPeriferico = CarregaParametroBalanca(static_cast<int>(EmpresaAtual().toLongLong()), NomeTerminal());
}

bool LeitorTela::abre()
{
    if (porta->isOpen())
        porta->close();
    porta->loadSettings(arquivoIni());
    return porta->open();
}

void LeitorTela::fecha()
{
    if (porta->isOpen())
        porta->close();
}

void LeitorTela::suspende()
{
    if (serial())
        porta->setDiscardNull(true);
}

void LeitorTela::reinicia()
{
    try {
        if (porta->isOpen())
            porta->clearBuffers();
        porta->setDiscardNull(false);
    } catch (...) {
    }
}

// The port is closed before the dialog changes its settings. Without `grava` it stays closed and
// the caller has to open it; with it the port is reopened even if nothing changed, but PORT.INI is
// written only on a change.
void LeitorTela::configura(QWidget *parent, bool grava)
{
    fecha();
    const bool mudou = fl::devices::showSerialSettingsDialog(*porta, parent);
    if (!grava)
        return;
    if (mudou)
        porta->storeSettings(arquivoIni());
    porta->open();
    reinicia();
}

// --- messages --------------------------------------------------------------------------------

namespace {

// Created on first use and kept in the global pointer, so later messages reuse the same window.
// That is why exibe sets the texts, buttons and font anew at each showing.
TF_ImpressaoEtiquetasMensagem &janela()
{
    if (!F_ImpressaoEtiquetasMensagem)
        F_ImpressaoEtiquetasMensagem = new TF_ImpressaoEtiquetasMensagem(F_Pallet);
    return *F_ImpressaoEtiquetasMensagem;
}

// Shows the window with the given buttons; the panel font, when set, only for this showing.
int exibe(const QString &painel, const QString &rotulo, bool pergunta, int pontos, bool automatica)
{
    // Timer2 is stopped first, so a countdown left from an earlier message cannot close this one.
    // It is started again only for a message that may close by itself and when the company's
    // setting is 1, just before the window is shown.
    TF_ImpressaoEtiquetasMensagem &w = janela();
    if (F_Pallet)
        F_Pallet->Timer2->stop();
    w.paraOkAutomatico();
    w.montagem_pallet = F_Pallet != nullptr;
    w.Panel1->setText(painel);
    w.Label1->setText(rotulo);
    w.SpeedButton1->setVisible(!pergunta);
    w.SpeedButton2->setVisible(pergunta);
    w.SpeedButton3->setVisible(pergunta);
    // The window is shared, so its font is saved here and put back after the showing; otherwise a
    // large `pontos` would stay for the next message.
    const QFont anterior = w.Panel1->font();
    if (pontos > 0) {
        QFont f = anterior;
        f.setPointSize(pontos);
        w.Panel1->setFont(f);
    }
    if (automatica && F_Pallet && F_Pallet->dados().mensagemAutomatica() == 1)
        F_Pallet->Timer2->start();
    const int r = w.exibe();
    w.Panel1->setFont(anterior);
    return r;
}

} // namespace

void mensagemTela(const QString &texto, LeitorTela *leitor, bool noRotulo)
{
    if (leitor)
        leitor->suspende();
    exibe(noRotulo ? QString() : texto, noRotulo ? texto : QString(), false, 0, true);
    if (leitor)
        leitor->reinicia();
}

bool perguntaTela(const QString &texto, LeitorTela *leitor)
{
    if (leitor)
        leitor->suspende();
    // Result 7 is the one read as No; any other result counts as Yes.
    const bool sim = exibe(QString(), texto, true, 0, false) != 7;
    if (leitor)
        leitor->reinicia();
    return sim;
}

void mensagemFixa(const QString &texto, int pontos, LeitorTela *leitor)
{
    if (leitor)
        leitor->suspende();
    exibe(texto, QString(), false, pontos, false);
    if (leitor)
        leitor->reinicia();
}

bool perguntaFixa(const QString &texto, int pontos, LeitorTela *leitor)
{
    if (leitor)
        leitor->suspende();
    const bool sim = exibe(texto, QString(), true, pontos, false) != 7;
    if (leitor)
        leitor->reinicia();
    return sim;
}

// --- controls --------------------------------------------------------------------------------

void mostraBotao(QToolButton *botao, bool visivel)
{
    // Inside a QToolBar the visibility of an added widget belongs to its QAction, so the action is
    // looked up and switched instead of the button. A button outside a tool bar, or without an
    // action in it, is switched directly.
    if (auto *barra = qobject_cast<QToolBar *>(botao->parentWidget())) {
        for (QAction *a : barra->actions())
            if (barra->widgetForAction(a) == botao) {
                a->setVisible(visivel);
                return;
            }
    }
    botao->setVisible(visivel);
}

QLineEdit *campoNumero(QWidget *parent, const QString &nome)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(nome);
    // Fourteen digits at most fit easily in the qint64 that valorCampo returns. The empty text is
    // valid too and reads as 0.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,14}")), e));
    e->setMaximumWidth(120);
    e->setAlignment(Qt::AlignRight);
    return e;
}

QToolButton *botaoPesquisa(QWidget *parent, const QString &nome, const QString &texto, const QString &dica)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(nome);
    b->setText(texto);
    b->setToolTip(dica);
    // Clicking the button leaves the keyboard focus in the field being edited.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

QString pesquisa(QWidget *parent, const QString &sql, int campoResultado, int campoPadrao, int operador, pgStyle estilo)
{
    // The application's dialog is used when it exists; otherwise a temporary one is built and
    // destroyed on return.
    std::unique_ptr<TF_PesquisaGlobal5> propria;
    TF_PesquisaGlobal5 *dialogo = F_PesquisaGlobal5;
    if (!dialogo) {
        propria = std::make_unique<TF_PesquisaGlobal5>(parent);
        dialogo = propria.get();
    }
    const QVariant v = dialogo->Open(sql, campoResultado, campoPadrao, operador, estilo);
    if (v.isNull())
        return QString();
    // A whole number held as a double is written as an integer, so 12345678.0 becomes "12345678"
    // without exponent or decimals. A value such as 12.5 fails the round trip and takes the
    // general conversion below.
    if (v.typeId() == QMetaType::Double && v.toDouble() == static_cast<double>(static_cast<qint64>(v.toDouble())))
        return QString::number(static_cast<qint64>(v.toDouble()));
    return v.toString().trimmed();
}

qint64 valorCampo(const QLineEdit *campo)
{
    bool ok = false;
    const qint64 v = campo->text().trimmed().toLongLong(&ok);
    return ok ? v : 0;
}

QLabel *campoDetalhe(QGridLayout *layout, int linha, int coluna, const QString &legenda, const QString &nome, int colunas)
{
    QWidget *pai = layout->parentWidget();
    auto *titulo = new QLabel(legenda, pai);
    titulo->setObjectName(QStringLiteral("lbl") + nome);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    // Each logical row takes two layout rows: `linha` 1 puts the caption in row 2 and the value in
    // row 3. `colunas` is the number of columns both labels span.
    layout->addWidget(titulo, linha * 2, coluna, 1, colunas);
    auto *valor = new QLabel(pai);
    valor->setObjectName(nome);
    valor->setFrameShape(QFrame::Panel);
    valor->setFrameShadow(QFrame::Sunken);
    valor->setMinimumHeight(22);
    valor->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(valor, linha * 2 + 1, coluna, 1, colunas);
    return valor;
}

QString textoCampo(const fl::db::Query &q, const QString &campo, const QString &formato)
{
    // An inactive or empty query, one past its end, or an unknown field gives empty text, so a
    // detail label goes blank instead of the read being tried.
    if (!q.active() || q.isEmpty() || q.eof() || q.fieldIndex(campo) < 0)
        return QString();
    return fl::report::formatValue(q.field(campo).value(), formato);
}

} // namespace fl::pallet
