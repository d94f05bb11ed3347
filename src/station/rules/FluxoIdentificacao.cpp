/*
 * Runs product identification at a production station: a typed, scanned or chosen code is matched
 * to a production order, and the screen gets its description, pieces, lot and weight limits. Typed
 * codes, reader packets, GTINs and picked products put their text in the screen's product field
 * and go through Edit2Exit, which reads it back from there; choosing an order in the combo takes a
 * shorter path of its own. The steps share id_tabela_pcp_new, the offers held in ordens, the open
 * details query and the current lot. Order matters: the order is located first, then the details
 * are opened, and only then are panels, pieces and lot derived from them. Edit2Enter records the
 * earlier code that Edit2Exit compares against.
 */
#include "station/rules/FluxoIdentificacao.h"

#include "common/routines/Rotinas.h"

using fl::db::Query;

namespace fl::station {

namespace {

// The station origins whose products must have packaging.
bool origemComEmbalagem(const QString &origem)
{
    return origem == QLatin1String("P") || origem == QLatin1String("E") || origem == QLatin1String("M") ||
           origem == QLatin1String("I");
}

} // namespace

QString mensagemParametroLoteInvalido(const QString &numero)
{
    return QStringLiteral("Parametro Lote Inválido!") + QLatin1Char('\n') +
           QStringLiteral("Verifique se a Descrição esta informada no Lote: ") + numero;
}

QString mensagemSemPortaSerial()
{
    return QStringLiteral("Este terminal está configurado para não usar porta serial. É necessário informar um produto "
                          "que permita peso padrão!!!");
}

QString mensagemSemEmbalagem()
{
    return QStringLiteral("Este produto não possui embalagem! Favor rever o cadastro!");
}

QString mensagemNaoCarneComOsso()
{
    return QStringLiteral("Este Produto não pertence à Linha de Produto Carne com Osso!");
}

FluxoIdentificacao::FluxoIdentificacao(TelaIdentificacao &t, ContextoLinha l, QString origem, Query &qDefault,
                                       Query &qPrioridade, Query &qOrdem, Query &qDetalhes)
    : tela(t), linha(std::move(l)), Origem(std::move(origem)), Q_OrdemProducaoDefault(qDefault),
      Q_Prioridade_OP(qPrioridade), Q_OrdemProducao(qOrdem), Q_DetalhesProduto(qDetalhes)
{
}

// Built anew for each lot search, because the order, the operation and the open details change
// between calls.
ContextoLote FluxoIdentificacao::contextoLote()
{
    ContextoLote c;
    c.empresa = linha.empresa;
    c.origem = Origem;
    c.operacao = Operacao;
    c.idTabelaPcp = id_tabela_pcp_new;
    // An emptied product field counts as no open details even while the query is still open. The
    // item below is filled from the query regardless, so the two can disagree.
    c.detalhesAbertos = detalhesAbertos() && !tela.textoProduto().trimmed().isEmpty();
    if (detalhesAbertos())
        c.idItemTabelaPcp = Q_DetalhesProduto.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger();
    return c;
}

void FluxoIdentificacao::aplicaLote(const MensagemLote &m)
{
    tela.mostraLote(lote.lote.numero, lote.lote.descricao, lote.loteVermelho());
    if (m)
        tela.mensagemEstacao(m.texto, m.fonte);
}

void FluxoIdentificacao::B_ProducaoClick()
{
    // Has to be set before contextoLote copies it, or the lot would be searched for the previous
    // operation.
    Operacao = QStringLiteral("PR");
    producao = true;
    ordens.codigo_produto_new.clear();
    ordens.id_item_tabela_pcp_new = 0;
    aplicaLote(lote.BuscaLote(contextoLote()));
    Nova_Pesagem = true;
    pesagemAtiva = true;
    tela.focaProduto();
    tela.atualizaGridProdutos();
}

// Remembers the code present when the field is entered, the baseline for the product change test
// in Edit2Exit. It also locates the order of the open product again, which may change
// id_tabela_pcp_new.
void FluxoIdentificacao::Edit2Enter()
{
    leitura.entra();
    const QString t = tela.textoProduto().trimmed();
    // An empty field is remembered as "0", the value Edit2Exit also treats as no product.
    ordens.codigo_produto_old = t.isEmpty() ? QStringLiteral("0") : t;
    codigo_produto_old_pecas = ordens.codigo_produto_old;
    if (Origem != QLatin1String("T") && detalhesAbertos())
        aplicaLocalizacao(ordens.localiza(linha, Q_DetalhesProduto.field(QStringLiteral("CODIGO_PRODUTO")).asString(),
                                          tela.ordemMostrada()));
}

// Carries one order search result into the screen and the flow's state. The slaughter-lot panel
// depends on the open details as well as on the result, so this has to run again once other
// details are opened.
void FluxoIdentificacao::aplicaLocalizacao(const OrdensEstacao::Resultado &r)
{
    tela.mostraOrdens(ordens.ofertas(), r.ordemMostrada, r.comboHabilitado);
    id_tabela_pcp_new = r.ordemMostrada;
    // A zero leaves the slaughter-date panel as it was.
    if (r.painelDataAbate != 0)
        tela.painelDataAbate(r.painelDataAbate, r.dataAbate);
    if (!r.mensagem.isEmpty())
        tela.mensagemEstacao(r.mensagem, 13);
    if (r.ordemInativa) {
        tela.ociosa();
        tela.desabilitaSegundaViaEstornos();
    }
    if (r.semOrdem) {
        tela.ociosa();
        codigoProtudoEtiquetaInterna.clear();
    }
    // The slaughter-lot panel and the order's lots follow the order.
    loteAbateVisivel = false;
    // With no details open the panel is hidden. Otherwise the choice combines the product's flag,
    // the line's flag and the sales order of the item.
    if (detalhesAbertos()) {
        loteAbateVisivel = painelLoteAbateAplica(
            true, static_cast<int>(Q_DetalhesProduto.field(QStringLiteral("LOTE_ABATE_ETIQUETA")).asInteger()),
            static_cast<int>(BuscaValor(QStringLiteral("TARVO_PCP.LINHA_PRODUCAO"),
                                        QStringLiteral("LOTE_ABATE_ETIQUETA_OP_DESTINO"),
                                        QStringLiteral("ID_LINHA_PRODUCAO"), QString(), linha.idLinha)
                                 .toLongLong()),
            Q_DetalhesProduto.field(QStringLiteral("ID_ORDEM_VENDA")).value());
    }
    tela.painelLoteAbate(loteAbateVisivel);
    if (loteAbateVisivel)
        lotesAbate.limpa();
}

// Tries the product code, or the product behind an EAN, against the prioritized orders and repeats
// the identification with it. True means the nested Edit2Exit has run, even if it refused the
// product, so the caller must not go on with its own result.
bool FluxoIdentificacao::localizaProximaOrdem()
{
    // Edit2Exit calls this method and is called by it. The depth counter limits that to one
    // repetition; without it, a product that keeps asking for the next order would recurse
    // endlessly.
    if (m_profundidade > 0)
        return false;
    const QString produto = produtoDoTextoOuEan(tela.textoProduto());
    abrePrioridadeOp(Q_Prioridade_OP, linha, produto);
    if (Q_Prioridade_OP.isEmpty())
        return false;
    // Edit2Exit reads the field, so an EAN has to be replaced there by the product code first.
    tela.setTextoProduto(produto);
    ++m_profundidade;
    Edit2Exit();
    --m_profundidade;
    return true;
}

// Common end of a refused identification. Emptying the lot number does more than clear the
// display: Edit2Exit takes an empty number as a change, so entering the same code again repeats
// all checks.
void FluxoIdentificacao::recusa(const QString &texto, int fonte, bool limpaCombo)
{
    tela.desligaBalanca();
    tela.mensagemEstacao(texto, fonte);
    lote.lote.numero.clear();
    lote.lote.descricao.clear();
    tela.mostraLote(QString(), QString(), false);
    tela.focaProduto();
    if (limpaCombo)
        tela.limpaComboOrdem();
}

void FluxoIdentificacao::abreDetalhes()
{
    // The item of the current order is looked up among the offers; if that order is not offered,
    // the last item remembered in ordens is used.
    qint64 item = ordens.id_item_tabela_pcp_new;
    for (const OrdemOferecida &o : ordens.ofertas())
        if (o.idTabelaPcp == id_tabela_pcp_new)
            item = o.idItemTabelaPcp;
    abreDetalhesProduto(Q_DetalhesProduto, id_tabela_pcp_new, item, ordens.codigo_produto_new, Origem);
}

// Reopens both queries for the order the screen shows, not for id_tabela_pcp_new as abreDetalhes
// does. Without a match the first offer's item is used, and 0 when there are no offers.
void FluxoIdentificacao::releOrdemEDetalhes()
{
    abreOrdemProducao(Q_OrdemProducao, linha, ordens.codigo_produto_new);
    const QList<OrdemOferecida> ofertas = ordens.ofertas();
    const qint64 mostrada = tela.ordemMostrada();
    qint64 item = ofertas.isEmpty() ? 0 : ofertas.first().idItemTabelaPcp;
    for (const OrdemOferecida &o : ofertas)
        if (mostrada > 0 && o.idTabelaPcp == mostrada) {
            item = o.idItemTabelaPcp;
            break;
        }
    ordens.id_item_tabela_pcp_new = item;
    abreDetalhesProduto(Q_DetalhesProduto, mostrada, item, ordens.codigo_produto_new, Origem);
}

void FluxoIdentificacao::buscaLote()
{
    aplicaLote(lote.BuscaLote(contextoLote()));
}

// Central step of the identification: settles a change of product during label checking, decodes
// portioned labels, locates the order, and reopens the details only if something relevant changed.
// Early returns skip the closing updates, so a refused or unfinished code is not recorded as the
// last one for pieces.
void FluxoIdentificacao::Edit2Exit()
{
    QString texto = tela.textoProduto().trimmed();
    ordens.codigo_produto_new = texto;
    codigo_produto_new_pecas = texto;
    // No product clears the description, pieces and balance, but the order and the details query
    // stay as they were.
    if (texto.isEmpty() || texto == QLatin1String("0")) {
        tela.setDescricao(QString(), 24);
        tela.setPecas(0, false);
        tela.saldoEPesoPadrao(false);
        return;
    }
    // True only while Edit2Enter_Tecla holds an internal label around this call. Such a read skips
    // the question below, since its product was already compared with the labels being checked.
    const bool interna22 = codigoProtudoEtiquetaInterna.size() == kTamanhoEtiquetaInterna;
    if (texto != ordens.codigo_produto_old && !interna22 && tela.etiquetasEmConferencia() > 0) {
        if (!tela.perguntaEstacao(mensagemTrocaCancelaEtiquetas(), 13)) {
            // The product stays the one of the labels read: the refused code is not remembered.
            ordens.codigo_produto_new = ordens.codigo_produto_old;
            codigo_produto_new_pecas = codigo_produto_old_pecas;
            tela.setTextoProduto(ordens.codigo_produto_old);
            return;
        }
        // A confirmed change drops the labels read so far, so their pieces are dropped with them.
        tela.setPecas(0, false);
        tela.esqueceEtiquetasInternas();
    }

    // A portioned label names its product only once decoded: it is decoded before the order
    // of its product is searched.
    leituraEtiquetaPorcionado = false;
    if (ehEtiquetaPorcionado(texto)) {
        const auto e = decodificaEtiquetaPorcionado(texto);
        if (!e) {
            recusa(mensagemPorcionadoInvalido(), 15, true);
            return;
        }
        leituraEtiquetaPorcionado = true;
        etiquetaPorcionado = *e;
        texto = e->codigoProduto;
        ordens.codigo_produto_new = texto;
        codigo_produto_new_pecas = QStringLiteral("F") + texto; // a label always resets the pieces
    }

    // Taken before the search and abreDetalhes, because the details query will afterwards stand on
    // the new product and the comparison would find no difference.
    const QString produtoAntes =
        detalhesAbertos() ? Q_DetalhesProduto.field(QStringLiteral("CODIGO_PRODUTO")).asString() : QString();
    const qint64 itemAntes = detalhesAbertos() ? Q_DetalhesProduto.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger() : 0;
    const QString eanAntes = codigoEAN13LidoOld;
    const OrdensEstacao::Resultado r = ordens.localiza(linha, texto, tela.ordemMostrada());
    // No prioritized order: the text may be an EAN whose product has one.
    if (r.proximaOrdem && localizaProximaOrdem())
        return;
    // At this point the details still belong to the previous product, so the slaughter-lot panel
    // is provisional; it is worked out again after abreDetalhes.
    aplicaLocalizacao(r);
    id_tabela_pcp_new = r.ordemMostrada;
    // Without an order the flow stops here. The error is shown only if the process was not aborted
    // and the search did not already report semOrdem.
    if (id_tabela_pcp_new <= 0) {
        if (!tela.abortaProcesso() && !r.semOrdem)
            tela.erro(mensagemSemOp());
        return;
    }
    tela.atualizaGridProdutos();

    qint64 itemNovo = ordens.id_item_tabela_pcp_new;
    for (const OrdemOferecida &o : ordens.ofertas())
        if (o.idTabelaPcp == id_tabela_pcp_new)
            itemNovo = o.idItemTabelaPcp;
    // A portioned label always brings its own pieces and weights; after a refusal emptied the
    // lot labels, the same product is identified again in full.
    const bool mudou = texto != produtoAntes || itemNovo != itemAntes || eanAntes != codigoEAN13Lido || interna22 ||
                       leituraEtiquetaPorcionado || lote.lote.numero.isEmpty();
    // Leaving the field with the same code, item and EAN and a lot in place skips this block,
    // which avoids reopening the details and resetting the pieces. A disabled product field skips
    // it too. The updates after the block run either way.
    if (mudou && tela.produtoHabilitado()) {
        tela.atualizaRecipiente();
        // Kept here because Edit2Enter_Tecla clears the current label as soon as this method
        // returns.
        codigoProtudoEtiquetaInternaOLD = codigoProtudoEtiquetaInterna;
        qtdePecaLoteOld = 0;
        tela.saldoEPesoPadrao(Origem != QLatin1String("T"));

        const ProdutoEan ean = produtoComEan(texto);
        // The EAN and blocked-material checks come before abreDetalhes, so a refused product never
        // replaces the open details.
        if (!ean.existe) {
            recusa(mensagemSemEan(), 15, true);
            return;
        }
        vUtilizaPrePesagem = ean.utilizaPrePesagem;
        if (materialBloqueado(texto)) {
            recusa(mensagemProdutoBloqueado(), 15, false);
            return;
        }
        abreDetalhes();
        // Repeated on purpose: the panel flag must come from the details just opened, and
        // aplicaDetalhes passes it on when it works out the pieces.
        aplicaLocalizacao(r);
        tela.configuraPesoPadrao(true);
        // The piece codes are compared separately from the product: a portioned label carries an
        // F, so F1234 differs from 1234 and the pieces are set again. On false the return leaves
        // the old piece code in place.
        if (!aplicaDetalhes(codigo_produto_new_pecas != codigo_produto_old_pecas))
            return;
        // Comes after the details because the search context takes its item from them and
        // aplicaDetalhes may already have set the item's own lot.
        aplicaLote(lote.BuscaLote(contextoLote()));
    }
    codigo_produto_old_pecas = codigo_produto_new_pecas;
    tela.atualizaTaraEPesoPadrao();
    controlePecas();
    tela.atualizaDataImpressao();
    if (leituraEtiquetaPorcionado)
        tela.aposEtiquetaPorcionado();
    if (tela.semArquivoBalanca())
        pesagemAtiva = true;
    if (loteAbateVisivel)
        tela.focaLoteAbate();
}

// Fills the screen from the open details and sets the weight limits. False tells Edit2Exit to
// stop, either after a refusal or because another order has already been tried.
bool FluxoIdentificacao::aplicaDetalhes(bool pecasMudaram)
{
    if (tela.terminalSemPortaSerial() && detalhesAbertos() &&
        Q_DetalhesProduto.field(QStringLiteral("PERMITE_PESO_PADRAO")).asInteger() == 0) {
        tela.desligaBalanca();
        tela.mensagemEstacao(mensagemSemPortaSerial(), 10);
        tela.focaProduto();
        // No code that reaches the order search is empty, so until Edit2Enter runs again even the
        // same code counts as a change when labels are being checked.
        ordens.codigo_produto_old.clear();
    }
    // The product has no details in the shown order. Both order queries are closed before the
    // operator is asked whether to look for another order. The result is false for either answer,
    // because a nested identification has then done the remaining work itself.
    if (!detalhesAbertos()) {
        tela.desligaBalanca();
        tela.setDescricao(QString(), 24);
        tela.setPecas(0, false);
        tela.saldoEPesoPadrao(false);
        Q_Prioridade_OP.close();
        Q_OrdemProducaoDefault.close();
        if (tela.perguntaEstacao(mensagemProdutoForaDaOrdem(), 13))
            localizaProximaOrdem();
        else
            tela.focaProduto();
        return false;
    }
    Query &d = Q_DetalhesProduto;
    if (origemComEmbalagem(Origem) && d.field(QStringLiteral("ID_EMBALAGEM")).isNull())
        tela.mensagemEstacao(mensagemSemEmbalagem(), 13);
    const QString descricao = d.field(QStringLiteral("DESCRICAO")).asString();
    const double pesoBruto = d.field(QStringLiteral("PESO_BRUTO")).asFloat();
    // Gathers what pecasDoProduto needs to decide the number of pieces and whether the operator
    // may edit it.
    EntradaPecas e;
    e.origem = Origem;
    e.porcionado = leituraEtiquetaPorcionado;
    e.pecasPorcionado = etiquetaPorcionado.pecas;
    e.exigeEtiquetaInterna = d.field(QStringLiteral("EXIGE_ETIQUETA_INTERNA")).asInteger() == 1;
    e.loteAbateVisivel = loteAbateVisivel;
    e.linhaInformaPecas = BuscaValor(QStringLiteral("TARVO_PCP.LINHA_PRODUCAO"), QStringLiteral("INFORMAR_QTDE_PECAS"),
                                     QStringLiteral("ID_LINHA_PRODUCAO"), QString(), linha.idLinha)
                              .toLongLong() == 1;
    e.qtdMinima = static_cast<int>(d.field(QStringLiteral("QTD_MINIMA_PECAS")).asInteger());
    e.qtdMaxima = static_cast<int>(d.field(QStringLiteral("QTD_MAXIMA_PECAS")).asInteger());
    e.quantidadeEmbalagem = static_cast<int>(d.field(QStringLiteral("QUANTIDADE_EMBALAGEM")).asInteger());

    // This origin accepts only products registered with the same origin. It returns early: the lot
    // of the item and the production date are not touched, and the weight limits are computed with
    // zeros in place of the registered minimum and maximum.
    if (Origem == QLatin1String("T")) {
        if (d.field(QStringLiteral("ORIGEM")).asString() != QLatin1String("T")) {
            tela.mensagemEstacao(mensagemNaoCarneComOsso(), 11);
            tela.focaProduto();
            return false;
        }
        tela.setDescricao(descricao, tamanhoFonteDescricao(descricao));
        const Pecas p = pecasDoProduto(e);
        tela.setPecas(p.valor, p.editavel);
        const LimitesPeso l = limitesPeso(Origem, pesoBruto, 0, 0);
        peso_minimo = l.minimo;
        peso_maximo = l.maximo;
        return true;
    }
    tela.setDescricao(descricao, tamanhoFonteDescricao(descricao));
    // With the same product the pieces on the screen are kept, so a quantity already entered
    // survives. Products that require internal labels are worked out again each time.
    if (pecasMudaram || e.exigeEtiquetaInterna) {
        const Pecas p = pecasDoProduto(e);
        tela.setPecas(p.valor, p.editavel);
    }
    // A lot fixed on the order item replaces the current one, unless the user has chosen a lot for
    // the boxes being produced.
    if (!d.field(QStringLiteral("ID_PARAMETRO_LOTE")).isNull() && !lote.gerandoCaixaEmLoteEspecificadoPeloUsuario) {
        const QString numero = d.field(QStringLiteral("NUMERO_LOTE")).asString();
        lote.lote.parametro_lote = d.field(QStringLiteral("ID_PARAMETRO_LOTE")).asInteger();
        lote.lote.operacao_lote = d.field(QStringLiteral("OPERACAO_LOTE")).asString();
        lote.lote.numero = numero;
        Query q;
        q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ DESCRICAO FROM TARVO_PCP.PARAMETRO_LOTE\n"
                                " WHERE NUMERO_LOTE = :NUMERO_LOTE AND CODIGO_EMPRESA = :CODIGO_EMPRESA"));
        q.param(QStringLiteral("NUMERO_LOTE")).setText(numero);
        q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(linha.empresa);
        q.open();
        lote.lote.descricao = q.isEmpty() ? QString() : q.field(QStringLiteral("DESCRICAO")).asString();
        tela.mostraLote(numero, lote.lote.descricao, false);
        // A lot number with no row for this company and one with a blank description are treated
        // alike: the identification stops before weight limits and production date are updated.
        if (lote.lote.descricao.isEmpty()) {
            tela.exibeMensagem(mensagemParametroLoteInvalido(numero), 18, true);
            return false;
        }
    }
    const LimitesPeso l = limitesPeso(Origem, pesoBruto, d.field(QStringLiteral("LIMITE_MINIMO_PESO")).asFloat(),
                                      d.field(QStringLiteral("LIMITE_MAXIMO_PESO")).asFloat());
    peso_minimo = l.minimo;
    peso_maximo = l.maximo;
    tela.atualizaDataProducao();
    return true;
}

// Decides whether pieces are controlled and whether the production date follows the slaughter
// date, from the abate destination of the item.
void FluxoIdentificacao::controlePecas()
{
    // Both flags are cleared first, so each early return below leaves them off and nothing carries
    // over from the previous product.
    utilizaControlePC = false;
    DataProducaoDataAbate = false;
    if (!detalhesAbertos() || Q_DetalhesProduto.field(QStringLiteral("OPERACAO")).asString() != QLatin1String("P"))
        return;
    try {
        Query q;
        const QVariant ov = Q_DetalhesProduto.field(QStringLiteral("ID_ORDEM_VENDA")).value();
        // An item with a sales order uses that order's destination. Otherwise the first domestic
        // destination of type D by id is used; the ORDER BY makes that choice stable, since only
        // the first row is read.
        if (!ov.isNull()) {
            q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ D.UTILIZA_CONTROLE_PECA, D.DATA_PRODUCAO_DATA_ABATE\n"
                                    "  FROM TARVO_PEC.DESTINO_ABATE D, TARVO_VEN.ORDEM_VENDA OV\n"
                                    " WHERE D.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE AND OV.ID_ORDEM_VENDA = :OV"));
            q.param(QStringLiteral("OV")).setValue(ov);
        } else {
            q.setSql(QStringLiteral("SELECT /*PRG# 4902*/ D.UTILIZA_CONTROLE_PECA, D.DATA_PRODUCAO_DATA_ABATE\n"
                                    "  FROM TARVO_PEC.DESTINO_ABATE D WHERE D.MERCADO_INTERNO = 1 AND D.TIPO_DESTINO = 'D'\n"
                                    " ORDER BY D.ID_DESTINO_ABATE"));
        }
        q.open();
        if (q.isEmpty())
            return;
        const bool desativado = BuscaValor(QStringLiteral("TARVO_PCP.LINHA_PRODUCAO"),
                                           QStringLiteral("DESATIVAR_CONTROLE_PC_PRODUZ"),
                                           QStringLiteral("ID_LINHA_PRODUCAO"), QString(), linha.idLinha)
                                    .toLongLong() != 0;
        // The line can switch off piece control only. With UTILIZA_CONTROLE_PECA = 1 and
        // DESATIVAR_CONTROLE_PC_PRODUZ = 1 the first flag is false, while the date flag still
        // follows the destination.
        utilizaControlePC = q.field(QStringLiteral("UTILIZA_CONTROLE_PECA")).asInteger() == 1 && !desativado;
        DataProducaoDataAbate = q.field(QStringLiteral("DATA_PRODUCAO_DATA_ABATE")).asInteger() == 1;
    } catch (...) {
        // A failed query counts as no control instead of interrupting the identification. The
        // first flag may already be set when an error occurs, hence the second reset.
        utilizaControlePC = false;
        DataProducaoDataAbate = false;
    }
}

// Turns a scanned EAN into the product code, places it in the field and identifies it through
// Edit2Exit. Both failure paths empty the field and the lot.
void FluxoIdentificacao::ConsultaProdutoGTIN(const QString &ean)
{
    const QString codigo = ean.trimmed();
    // A code that is not a sound GTIN-13 is refused here, never searched.
    const QString invalido = verificaGtin13(codigo);
    if (!invalido.isEmpty()) {
        tela.setTextoProduto(QString());
        recusa(invalido, 15, false);
        return;
    }
    const auto produto = produtoPorGtin(linha.empresa, codigo);
    if (!produto) {
        tela.setTextoProduto(QString());
        tela.desligaBalanca();
        tela.mensagemEstacao(mensagemGtinNaoLocalizado(), 15);
        lote.lote.numero.clear();
        lote.lote.descricao.clear();
        tela.mostraLote(QString(), QString(), false);
        // The field is empty now, so this takes the blank branch of Edit2Exit, which clears the
        // description, pieces and balance.
        Edit2Exit();
        tela.focaProduto();
        return;
    }
    // Forgetting the earlier EAN makes Edit2Exit see a change. Reading the same EAN twice with the
    // product still in the field is no change, but after the field was emptied the product is
    // loaded again.
    if (tela.textoProduto().trimmed().isEmpty() || codigo != codigoEAN13LidoOld)
        codigoEAN13LidoOld.clear();
    tela.setTextoProduto(*produto);
    // The new EAN is stored before Edit2Exit and the old one only after it, because the comparison
    // inside needs the two apart.
    codigoEAN13Lido = codigo;
    Edit2Exit();
    codigoEAN13LidoOld = codigo;
}

// Handles the Enter key according to what the reading turns out to be: a GTIN, an internal label
// or ordinary text.
void FluxoIdentificacao::Edit2Enter_Tecla(bool modoCodigoBarras, bool pecasPodeFocar)
{
    const LeituraProduto::Acao acao = leitura.enter(modoCodigoBarras);
    if (acao == LeituraProduto::Acao::ConsultaGtin) {
        ConsultaProdutoGTIN(leitura.eanLido());
        return;
    }
    if (acao == LeituraProduto::Acao::EtiquetaInterna) {
        const QString produto = leitura.produtoInterna();
        const QString conferencia = tela.produtoConferencia();
        // While labels are being checked, one from another product is rejected without a question,
        // and the field goes back to the product being checked.
        if (tela.etiquetasEmConferencia() > 0 && !conferencia.isEmpty() && conferencia != produto) {
            tela.exibeMensagem(mensagemEtiquetaOutroProduto(produto), 20, false);
            tela.setTextoProduto(conferencia);
            return;
        }
        // Set only around the Edit2Exit call, where its length marks the read as an internal
        // label. If it were left set, the next typed code would be taken for one as well.
        codigoProtudoEtiquetaInterna = leitura.ultimaInterna();
        tela.setTextoProduto(produto);
        Edit2Exit();
        codigoProtudoEtiquetaInterna.clear();
        return;
    }
    if (!pecasPodeFocar)
        Edit2Exit();
}

void FluxoIdentificacao::DataPacketLeitorPacket(const QString &pacote, bool modoCodigoBarras)
{
    // The screen is cleared before the packet is examined, so a blank packet or a disabled field
    // still removes the previous product from view.
    tela.desligaBalanca();
    tela.setTextoProduto(QString());
    tela.setDescricao(QString(), 24);
    tela.setPecas(0, false);
    const QString dados = pacote.trimmed();
    if (dados.isEmpty() || !tela.produtoHabilitado())
        return;
    if (modoCodigoBarras) {
        ConsultaProdutoGTIN(dados);
        return;
    }
    tela.setTextoProduto(dados);
    Edit2Exit();
}

void FluxoIdentificacao::produtoEscolhido(const QString &codigo)
{
    tela.setTextoProduto(codigo);
    Edit2Exit();
}

// Applies an order picked by the operator without searching again for the product's order: it
// opens the details for that order, then refreshes panels, lot and dates.
void FluxoIdentificacao::cmbPrioridadeOPClick(qint64 idTabelaPcp)
{
    Edit2Enter();
    // Must follow Edit2Enter, whose order search can overwrite id_tabela_pcp_new with the order
    // shown before.
    id_tabela_pcp_new = idTabelaPcp;
    abreDetalhes();
    if (detalhesAbertos())
        ordens.id_item_tabela_pcp_new = Q_DetalhesProduto.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger();
    // A result filled in by hand sends the chosen order through the same path as a search result.
    // The details are already open, so the slaughter-lot panel is right the first time.
    OrdensEstacao::Resultado r;
    r.ordemMostrada = idTabelaPcp;
    r.comboHabilitado = linha.permiteSelecionarOp;
    aplicaLocalizacao(r);
    aplicaLote(lote.BuscaLote(contextoLote()));
    tela.atualizaDataProducao();
    tela.atualizaGridProdutos();
}

} // namespace fl::station
