#pragma once

// Tare of the box and standard weight at the production output station: the arithmetic the
// screen runs on the values of its queries.

#include <QString>

namespace fl::station {

// The values the tare is computed from (the tare query's row, the product and the company).
struct EntradaTara {
    bool detalhesProdutoAbertos = false; // without product details every tare is 0
    int utiliza_embalagem_plastica = 0;
    double peso_embalagem_plastica = 0;
    double peso_embalagem = 0;           // PESO_EMBALAGEM
    double tara_embalagem = 0;
    double tara_embalagem_prg = 0;
    double tara_total = 0;               // TARA_TOTAL
    QString tipo_classificacao;          // "CCO": carriage and hook tares apply
    double taraCarretilhaEmpresa = 0;
    double taraCarretilhaProduto = 0;
    int utiliza_gancheira = 0;
    double taraGancheiraEmpresa = 0;
    double taraGancheiraProduto = 0;
    double vTaraTotalRecipiente = 0;     // industrial container and rods
};

struct Tara {
    bool ok = true;   // false: negative total; `aviso` is the warning to show, nothing else applies
    QString aviso;
    int vUtilizaEmbalagemPlastica = 0;
    double p_tara = 0;
    double p_pesoCarretilha = 0;
    double p_pesoGancheira = 0;
    double peso_embalagem_externa = 0;
    double tara_embalagem = 0;
    double taraAgregada = 0;
    double peso_embalagem_agregado = 0;
};

// The warning of a negative total tare.
QString avisoTaraNegativa();

Tara calculaTara(const EntradaTara &e);

// The product's standard weight is applied without the operator: the product allows a standard
// weight of type 'A' and the lot is a leftover lot.
bool PesoPadraoAutomatico(int permitePesoPadrao, const QString &tipoPesoPadrao, int loteSobra);

// What leaving the standard-weight edit shows: lamp and confirm button on exactly when the value
// is not 0; with "Peso Padrão" checked and a value above 0, the gross and net to show and the
// net to record.
struct SaidaPesoPadrao {
    bool ledConfirma = false;
    bool aplica = false;   // gross, net and Peso_Gravar below are set
    double bruto = 0;
    double Peso_Gravar = 0;
};
SaidaPesoPadrao saidaPesoPadrao(double valor, bool pesoPadraoMarcado, double p_tara,
                                int vUtilizaEmbalagemPlastica, double peso_embalagem_agregado,
                                double taraAgregada);

} // namespace fl::station
