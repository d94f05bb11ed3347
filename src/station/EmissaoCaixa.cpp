#include "station/EmissaoCaixa.h"

#include "labels/jobs/TGeraEtiquetaTesteira.h"

namespace fl::station {

ConsultaAposAbrir::ConsultaAposAbrir(std::function<void()> aposAbrir, QObject *parent)
    : ConsultaTela(parent), m_aposAbrir(std::move(aposAbrir))
{
}

void ConsultaAposAbrir::reabrir()
{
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

Emissao ImprimeEtiqueta(DadosEmissao d, const ControlesEmissao &c)
{
    Emissao r;
    if (d.codigoProduto.trimmed().isEmpty())
        return r;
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
    if (c.listaLoteAbate && !c.listaLoteAbate->empty()) {
        e.atualizaLoteAbate = 1;
        e.listaLoteAbate = c.listaLoteAbate;
    }
    r.etiqueta = e;
    r.job = fl::labels::TGeraEtiquetaTesteira::CriarEtq(e);
    return r;
}

} // namespace fl::station
