/*
 * Links the station's screens to the label job. ImprimeEtiqueta completes the box data, attaches
 * the screen objects and starts the job, while the two ConsultaTela classes give the job one
 * interface for reopening and reading what the screen shows. Both finish the connection's pending
 * reads before running the screen's routine, so that it sees newly recorded boxes.
 */
#include "station/EmissaoCaixa.h"

#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"

#include <QTableView>

namespace fl::station {

// An empty function is accepted; reabrir() then only completes the reads.
ConsultaAposAbrir::ConsultaAposAbrir(std::function<void()> aposAbrir, QObject *parent)
    : ConsultaTela(parent), m_aposAbrir(std::move(aposAbrir))
{
}

void ConsultaAposAbrir::reabrir()
{
    // There is no query here to ask for its connection, so the name is fixed; when no such
    // connection is found the routine still runs.
    if (fl::db::Database *db = fl::db::Database::find(QStringLiteral("Data_Base")))
        db->completeReads(); // see ConsultaEstacao::reabrir
    if (m_aposAbrir)
        m_aposAbrir();
}

QVariant ConsultaAposAbrir::valorAtual(const QString &coluna) const
{
    (void)coluna;
    return {};
}

bool ConsultaAposAbrir::localiza(const QString &coluna, const QVariant &valor)
{
    (void)coluna;
    (void)valor;
    return false;
}

ConsultaEstacao::ConsultaEstacao(fl::db::Query &consulta, std::function<void()> reabre, fl::db::QueryModel *modelo,
                                 QTableView *grade, QObject *parent)
    : ConsultaTela(parent), m_consulta(consulta), m_reabre(std::move(reabre)), m_modelo(modelo), m_grade(grade)
{
}

void ConsultaEstacao::reabrir()
{
    // The screens' other datasets must not hold the connection's read snapshot: the box the job
    // has just recorded on its own connection has to be seen.
    if (fl::db::Database *db = fl::db::Database::find(m_consulta.databaseName()))
        db->completeReads();
    if (m_reabre)
        m_reabre();
}

// Gives the row to read: -1 without a model or rows, row 0 when no grid row is current. A grid row
// past the end also falls back to 0, for example row 5 in a model of 3 rows.
int ConsultaEstacao::linhaAtual() const
{
    if (!m_modelo || m_modelo->rowCount() == 0)
        return -1;
    const int linha = m_grade && m_grade->currentIndex().isValid() ? m_grade->currentIndex().row() : 0;
    return linha < m_modelo->rowCount() ? linha : 0;
}

QVariant ConsultaEstacao::valorAtual(const QString &coluna) const
{
    // Without a model the value comes from the query's current record. A closed query, its end or
    // an unknown column gives an invalid QVariant instead of a read.
    if (!m_modelo) {
        if (!m_consulta.active() || m_consulta.eof() || m_consulta.fieldIndex(coluna) < 0)
            return {};
        return m_consulta.field(coluna).value();
    }
    const int linha = linhaAtual();
    return linha < 0 ? QVariant() : m_modelo->value(linha, coluna);
}

// Looks through the model's rows and selects the first match in the grid, if there is one. Values
// are compared as trimmed text, so the number 12 matches "12 ". Without a model nothing is found.
bool ConsultaEstacao::localiza(const QString &coluna, const QVariant &valor)
{
    if (!m_modelo || valor.isNull() || m_modelo->fieldIndex(coluna) < 0)
        return false;
    const QString procurado = valor.toString().trimmed();
    for (int i = 0; i < m_modelo->rowCount(); ++i) {
        if (m_modelo->value(i, coluna).toString().trimmed() == procurado) {
            if (m_grade)
                m_grade->selectRow(i);
            return true;
        }
    }
    return false;
}

bool ConsultaEstacao::vazia() const
{
    if (m_modelo)
        return m_modelo->rowCount() == 0;
    // A query that is not open counts as empty.
    return !m_consulta.active() || m_consulta.isEmpty();
}

void ConsultaEstacao::fechar()
{
    m_consulta.close();
    if (m_modelo)
        m_modelo->clear();
}

// Takes `d` by value because it fills in the missing number; the caller reads that number from the
// result, not from its own data.
Emissao ImprimeEtiqueta(DadosEmissao d, const ControlesEmissao &c)
{
    Emissao r;
    if (d.codigoProduto.trimmed().isEmpty())
        return r;
    // The company and factory values are drawn together with the number, so a caller that gives
    // its own number must supply them too.
    if (d.numeroCaixa.isEmpty()) {
        const NumeroCaixa n = novoNumeroCaixa(d.codigoEmpresa, d.idLinhaProducao);
        d.numeroCaixa = n.numero;
        d.imprimeEmpresa = n.imprimeEmpresa;
        d.codigoFabrica = n.codigoFabrica;
    }
    r.numeroCaixa = d.numeroCaixa;
    TEtiqueta e = montaEtiqueta(d);
    e.BarraProgressao = c.BarraProgressao;
    e.BarraStatus = c.BarraStatus;
    // The traceability, pallet and balance queries are attached only when the matching flag in `d`
    // is set.
    if (d.utilizaControlePC)
        e.Q_Rastreabilidade = c.Q_Rastreabilidade;
    e.Q_Resumo = c.Q_Resumo;
    if (d.imprimePallet)
        e.Q_BuscaPallet = c.Q_BuscaPallet;
    if (d.painelProcessoVisivel)
        e.Q_SaldoProducao = c.Q_SaldoProducao;
    e.pnlConfirmaPesagem = c.pnlConfirmaPesagem;
    e.TimerConfirmaPesagem = c.TimerConfirmaPesagem;
    e.Q_EtiquetaInterna = c.Q_EtiquetaInterna;
    // The flag and the list go together: a null or empty list sets neither.
    if (c.listaLoteAbate && !c.listaLoteAbate->empty()) {
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = c.listaLoteAbate;
    }
    r.etiqueta = e;
    r.job = fl::labels::TGeraEtiquetaTesteira::CriarEtq(e);
    return r;
}

} // namespace fl::station
