/*
 * Computes a box's tare and the effect of a standard weight on gross and net, purely from the
 * values passed in. The tare comes first: saidaPesoPadrao takes the total, the plastic packaging
 * flag and the two packaging weights that calculaTara produces.
 */
#include "station/rules/TaraPesoPadrao.h"

namespace fl::station {

QString avisoTaraNegativa()
{
    return QStringLiteral("O valor da tara não pode ser menor que zero! Verifique no cadastro do produto os pesos "
                          "das embalagens e taras cadastradas!");
}

Tara calculaTara(const EntradaTara &e)
{
    Tara t;
    if (!e.detalhesProdutoAbertos)
        return t;
    t.vUtilizaEmbalagemPlastica = e.utiliza_embalagem_plastica;
    t.peso_embalagem_externa = e.peso_embalagem;
    t.tara_embalagem = e.tara_embalagem;
    double deducao = 0;
    if (t.vUtilizaEmbalagemPlastica == 1) {
        t.peso_embalagem_agregado = e.peso_embalagem_plastica;
        t.taraAgregada = t.peso_embalagem_externa;
        // Replaces the outer packaging by the plastic one: outer 1.2, plastic 0.2 and a base tare
        // of 2.0 give a deduction of 1.0 and a tare of 1.0.
        deducao = t.peso_embalagem_externa - t.peso_embalagem_agregado;
    }
    t.p_tara = (e.tara_embalagem_prg > 0 ? e.tara_embalagem_prg : e.tara_total) - deducao;
    if (e.tipo_classificacao == QLatin1String("CCO")) {
        t.p_pesoCarretilha = e.taraCarretilhaProduto > 0 ? e.taraCarretilhaProduto : e.taraCarretilhaEmpresa;
        if (e.utiliza_gancheira == 1)
            t.p_pesoGancheira = e.taraGancheiraProduto > 0 ? e.taraGancheiraProduto : e.taraGancheiraEmpresa;
    }
    t.p_tara += t.p_pesoCarretilha + t.p_pesoGancheira + e.vTaraTotalRecipiente;
    // The negative total stays in p_tara, so callers must test ok first.
    if (t.p_tara < 0) {
        t.ok = false;
        t.aviso = avisoTaraNegativa();
    }
    return t;
}

bool PesoPadraoAutomatico(int permitePesoPadrao, const QString &tipoPesoPadrao, int loteSobra)
{
    return permitePesoPadrao == 1 && tipoPesoPadrao.trimmed() == QLatin1String("A") && loteSobra == 1;
}

SaidaPesoPadrao saidaPesoPadrao(double valor, bool pesoPadraoMarcado, double p_tara, int vUtilizaEmbalagemPlastica,
                                double peso_embalagem_agregado, double taraAgregada)
{
    SaidaPesoPadrao s;
    s.ledConfirma = valor != 0;
    if (pesoPadraoMarcado && valor > 0) {
        s.aplica = true;
        s.Peso_Gravar = valor - p_tara;
        // With valor 10, tare 1, plastic 0.2 and outer 1.2, the net is 9 and the gross 11.
        s.bruto = vUtilizaEmbalagemPlastica == 1 ? valor - peso_embalagem_agregado + taraAgregada : valor;
    }
    return s;
}

} // namespace fl::station
