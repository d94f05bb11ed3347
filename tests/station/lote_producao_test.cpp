// Production lot and slaughter lots of the station's boxes.
#include "PlantaEstacao.h"

#include "platform/db/Query.h"
#include "platform/db/SqliteDialect.h"
#include "station/rules/LoteProducao.h"

#include <gtest/gtest.h>

using namespace fl::station;

// Exercises the rules that choose the production lot of a box and those that share its pieces
// among slaughter lots, without opening a form. A ContextoLote describes the order and item on
// screen, and LoteProducao keeps the lot in force between calls: BuscaLote() finds it,
// aplicaLoteInformado() puts the operator's lot in its place and voltaLoteDaOrdem() returns to the
// order's. LotesAbate holds rows that are posted, summed and confirmed. Because both objects carry
// state from one call to the next, the order of the calls within a test matters.
class Lotes : public PlantaEstacaoTest {
protected:
    // The defaults are order 100 with its item 1000. Zero for both stands for no order on screen.
    // The user is not part of the context; a test that needs another one changes the session user.
    ContextoLote contexto(qint64 ordem = 100, qint64 item = 1000, bool detalhes = true)
    {
        ContextoLote c;
        c.empresa = 1;
        c.origem = QStringLiteral("P");
        c.idTabelaPcp = ordem;
        c.idItemTabelaPcp = item;
        c.detalhesAbertos = detalhes;
        return c;
    }
};

TEST_F(Lotes, OrderItemLotOrStationLot)
{
    // BuscaLote() returns a message that tests as false when there is nothing to report, so
    // EXPECT_FALSE here means that a lot was found.
    LoteProducao l;
    // Programmed order with product details: the item's lot.
    EXPECT_FALSE(l.BuscaLote(contexto(100, 1000)));
    EXPECT_EQ(l.lote.numero, QStringLiteral("1"));
    EXPECT_EQ(l.lote.descricao, QStringLiteral("LOTE DESOSSA"));
    EXPECT_EQ(l.lote.parametro_lote, 1);
    EXPECT_TRUE(l.lote.validaPesoMinimoMaximo);
    // Generic order: the station's operation lot, even though its item has lot 2.
    EXPECT_FALSE(l.BuscaLote(contexto(102, 1020)));
    EXPECT_EQ(l.lote.numero, QStringLiteral("1"));
    // No product details: the station's lot too.
    EXPECT_FALSE(l.BuscaLote(contexto(101, 1001, false)));
    EXPECT_EQ(l.lote.numero, QStringLiteral("1"));
    // With details, order 101's item has lot 2, which validates pieces and is a leftover lot.
    EXPECT_FALSE(l.BuscaLote(contexto(101, 1001)));
    EXPECT_EQ(l.lote.numero, QStringLiteral("2"));
    EXPECT_EQ(l.lote.valida_qtde_peca, 1);
    EXPECT_EQ(l.lote.loteSobra, 1);
}

TEST_F(Lotes, UserIsComparedExactly)
{
    // A user whose name would match another user's row as a LIKE pattern finds nothing.
    fl::db::setSessionUser(m_host, QStringLiteral("OPER_1"));
    LoteProducao l;
    // With no order, item or details there is no item lot to take, so the search depends on the
    // station's lot, which is looked up for the user.
    ContextoLote c = contexto(0, 0, false);
    const MensagemLote m = l.BuscaLote(c);
    EXPECT_EQ(m.texto, QStringLiteral("Lote não cadastrado nos lotes de produção para este tipo de operação ou "
                                      "usuário sem permissão para o mesmo!"));
    EXPECT_TRUE(l.lote.numero.isEmpty());
    // In a LIKE pattern the underscore matches any single character, so OPER_1 would also find the
    // row of OPERX1. The same lot is asked for OPERX1 next and is valid, which shows that the row
    // exists and that the name alone causes this refusal.
    EXPECT_EQ(validaLoteInformado(1, QStringLiteral("3"), QStringLiteral("P"), QStringLiteral("PR"),
                                  QStringLiteral("OPER_1"))
                  .estado,
              ValidacaoLote::Invalido);
    EXPECT_EQ(validaLoteInformado(1, QStringLiteral("3"), QStringLiteral("P"), QStringLiteral("PR"),
                                  QStringLiteral("OPERX1"))
                  .estado,
              ValidacaoLote::Valido);
    // A user name with a quote is a value like any other.
    EXPECT_EQ(validaLoteInformado(1, QStringLiteral("1"), QStringLiteral("P"), QStringLiteral("PR"),
                                  QStringLiteral("X' OR '1'='1"))
                  .estado,
              ValidacaoLote::Invalido);
}

TEST_F(Lotes, DialogValidationOfATypedNumber)
{
    struct Caso {
        const char *numero;
        ValidacaoLote::Estado estado;
    };
    // Spaces around a number are ignored, so " 1 " is lot 1. An empty entry counts as an invalid
    // lot and not as a non-number, whereas "1A" is rejected as a non-number before it can be taken
    // for lot 1.
    const Caso casos[] = {
        {"2", ValidacaoLote::Valido},   {" 1 ", ValidacaoLote::Valido},   {"", ValidacaoLote::Invalido},
        {"3", ValidacaoLote::Invalido}, {"5", ValidacaoLote::Invalido}, // another user's; another operation
        {"77", ValidacaoLote::Invalido}, {"1A", ValidacaoLote::NaoNumero},
    };
    for (const Caso &c : casos) {
        const ValidacaoLote v = validaLoteInformado(1, QString::fromLatin1(c.numero), QStringLiteral("P"),
                                                    QStringLiteral("PR"), QStringLiteral("TARVO"));
        EXPECT_EQ(v.estado, c.estado) << c.numero;
        // The text is checked for Invalido alone; for NaoNumero the test fixes just the state.
        if (c.estado == ValidacaoLote::Invalido)
            EXPECT_EQ(v.mensagem, QStringLiteral("Lote inválido ou não permitido para o usuário!"));
    }
    const ValidacaoLote v = validaLoteInformado(1, QStringLiteral("2"), QStringLiteral("P"), QStringLiteral("PR"),
                                                QStringLiteral("TARVO"));
    // The lot's data come back with the verdict, in the structure that aplicaLoteInformado()
    // takes.
    EXPECT_EQ(v.lote.idParametroLote, 2);
    EXPECT_EQ(v.lote.descricao, QStringLiteral("LOTE ESPECIAL"));
    EXPECT_EQ(v.lote.validaQtdePeca, 1);
}

TEST_F(Lotes, RightToChangeTheLot)
{
    // QVariant lets a case hold NULL, as a database column can, and keeps it distinct from 0.
    struct Caso {
        QVariant permite, solicita;
        DecisaoLote decisao;
    };
    // The first value is the right itself and is decisive: without a 1 there the answer is
    // Recusado, even when the second value asks for a password. With the right given, a second
    // value of 1 leads to PedeSenha, and 0 or NULL to Permitido.
    const Caso casos[] = {
        {1, 0, DecisaoLote::Permitido},      {1, QVariant(), DecisaoLote::Permitido},
        {1, 1, DecisaoLote::PedeSenha},      {0, 0, DecisaoLote::Recusado},
        {QVariant(), 0, DecisaoLote::Recusado}, // a missing right is a refusal
        {QVariant(), 1, DecisaoLote::Recusado},
    };
    for (const Caso &c : casos) {
        const PermissaoLote p = decidePermissaoLote(QStringLiteral("ANA"), c.permite, c.solicita);
        EXPECT_EQ(p.decisao, c.decisao) << c.permite.toString().toStdString() << "/" << c.solicita.toString().toStdString();
        if (c.decisao == DecisaoLote::Recusado) {
            EXPECT_EQ(p.mensagem.texto, QStringLiteral("O usuário \"ANA\" não possui permissão para alterar o lote!"));
            EXPECT_EQ(p.mensagem.fonte, 13);
        }
    }
    // From the employees' rows.
    EXPECT_EQ(permissaoAlterarLote(QStringLiteral("TARVO")).decisao, DecisaoLote::Permitido);
    EXPECT_EQ(permissaoAlterarLote(QStringLiteral("SEMDIREITO")).decisao, DecisaoLote::Recusado);
    EXPECT_EQ(permissaoAlterarLote(QStringLiteral("COMSENHA")).decisao, DecisaoLote::PedeSenha);
    // A user without an employee row is told apart from a refused one here. permissaoLiberacao()
    // below gives Recusado for the same name, so callers of the two must not expect the same set
    // of answers.
    EXPECT_EQ(permissaoAlterarLote(QStringLiteral("NINGUEM")).decisao, DecisaoLote::SemFuncionario);
    // The releasing user (names in upper case) must have the right; one without a row has none.
    EXPECT_EQ(permissaoLiberacao(QStringLiteral("liberador")).decisao, DecisaoLote::Permitido);
    EXPECT_EQ(permissaoLiberacao(QStringLiteral("semdireito")).decisao, DecisaoLote::Recusado);
    EXPECT_EQ(permissaoLiberacao(QStringLiteral("NINGUEM")).decisao, DecisaoLote::Recusado);
}

TEST_F(Lotes, OperatorsLotAndBack)
{
    LoteProducao l;
    // Searching first puts the order's lot 1 in force, so the change to lot 2 and the way back can
    // both be seen.
    l.BuscaLote(contexto());
    const ValidacaoLote v = validaLoteInformado(1, QStringLiteral("2"), QStringLiteral("P"), QStringLiteral("PR"),
                                                QStringLiteral("TARVO"));
    // The false makes the change temporary: the lot applies to the coming boxes and the order's
    // items are not to be rewritten.
    auto r = l.aplicaLoteInformado(contexto(), v.lote, false, QStringLiteral("1001"));
    EXPECT_TRUE(r.aceito);
    EXPECT_TRUE(r.mensagens.isEmpty());
    // This flag marks the lot as the operator's own. While it is set BuscaLote() must not replace
    // the lot, and the button's caption offers the way back.
    EXPECT_TRUE(l.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    EXPECT_TRUE(l.loteVermelho());
    EXPECT_EQ(l.legendaBotao(), QStringLiteral("<F9>&Voltar Lote"));
    EXPECT_EQ(l.lote.numero, QStringLiteral("2"));
    // The order's lot search leaves the operator's lot alone ...
    l.BuscaLote(contexto());
    EXPECT_EQ(l.lote.numero, QStringLiteral("2"));
    // ... until the button is pressed again.
    l.voltaLoteDaOrdem(contexto());
    EXPECT_EQ(l.lote.numero, QStringLiteral("1"));
    EXPECT_EQ(l.legendaBotao(), QStringLiteral("<F9>&Lote"));
}

TEST_F(Lotes, RefusedLotIsNotKept)
{
    LoteProducao l;
    l.BuscaLote(contexto());
    // A copy, so the fields can be compared after the call has worked on l.lote.
    const LoteVigente antes = l.lote;
    // Lot 3 exists but the user may not produce in it.
    LoteInformado restrito{3, 0, 0, QStringLiteral("3"), QStringLiteral("LOTE RESTRITO")};
    // The lot was built by hand and never went through validaLoteInformado(), so the refusal comes
    // from aplicaLoteInformado() checking the user's permission itself.
    auto r = l.aplicaLoteInformado(contexto(), restrito, false, QStringLiteral("1001"));
    EXPECT_FALSE(r.aceito);
    // An ASSERT, because at(0) on an empty list would abort the whole test program.
    ASSERT_EQ(r.mensagens.size(), 1);
    EXPECT_EQ(r.mensagens.at(0).texto,
              QStringLiteral("Lote inexistente ou não permitido para o usuário! Verifique se está cadastrado nos lotes "
                             "de produção ou se o usuário possui permissão para o mesmo!"));
    // A refusal has to leave the former lot whole. If some fields were already those of lot 3,
    // boxes would be produced under a mixture of two lots.
    EXPECT_EQ(l.lote.parametro_lote, antes.parametro_lote);
    EXPECT_EQ(l.lote.numero, antes.numero);
    EXPECT_EQ(l.lote.descricao, antes.descricao);
    EXPECT_EQ(l.lote.validaPesoMinimoMaximo, antes.validaPesoMinimoMaximo);
    EXPECT_FALSE(l.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    // The order's item still has lot 1, so the refusal did not reach the table either.
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ID_PARAMETRO_LOTE FROM "TARVO_PCP.ITEM_TABELA_PCP" WHERE ID_ITEM_TABELA_PCP = 1000)")).toInt(), 1);
}

TEST_F(Lotes, DefinitiveChangeWritesEveryItemOfTheProduct)
{
    // Item 1003 is a second item of product 1 in order 100, beside item 1000. The definitive
    // change has to reach both, which gives the count of 2 below.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.ITEM_TABELA_PCP" (ID_ITEM_TABELA_PCP, ID_TABELA_PCP, SEQUENCIAL_PRODUTO,
        SITUACAO, ID_PARAMETRO_LOTE) VALUES (1003, 100, 1, 'A', 1))"));
    LoteProducao l;
    l.BuscaLote(contexto());
    LoteInformado especial{2, 1, 0, QStringLiteral("2"), QStringLiteral("LOTE ESPECIAL")};
    auto r = l.aplicaLoteInformado(contexto(), especial, true, QStringLiteral("1001"));
    EXPECT_TRUE(r.aceito);
    // Tells the caller that the order was written. As the lot now belongs to the item, the
    // operator's flag stays off and later searches remain free to read it from there.
    EXPECT_TRUE(r.gravouOrdem);
    EXPECT_FALSE(l.gerandoCaixaEmLoteEspecificadoPeloUsuario); // stays the order's lot (blue)
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.ITEM_TABELA_PCP"
        WHERE ID_TABELA_PCP = 100 AND SEQUENCIAL_PRODUTO = 1 AND ID_PARAMETRO_LOTE = 2)")).toInt(), 2);
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT ID_PARAMETRO_LOTE FROM "TARVO_PCP.ITEM_TABELA_PCP" WHERE ID_ITEM_TABELA_PCP = 1001)")).toInt(), 2);
    // This item of order 100 is for another product, so its lot must stay NULL: the update is
    // limited by product as well as by order.
    EXPECT_TRUE(scalar(QStringLiteral(R"(SELECT ID_PARAMETRO_LOTE FROM "TARVO_PCP.ITEM_TABELA_PCP" WHERE ID_ITEM_TABELA_PCP = 1002)")).isNull());
    // The next search finds it on the item.
    l.BuscaLote(contexto());
    EXPECT_EQ(l.lote.numero, QStringLiteral("2"));

    // Without an order shown the change is for now only.
    r = l.aplicaLoteInformado(contexto(0, 0), especial, true, QStringLiteral("1001"));
    // Accepted and yet with a message, so a caller must read aceito and not take a message for a
    // refusal.
    EXPECT_TRUE(r.aceito);
    EXPECT_FALSE(r.gravouOrdem);
    ASSERT_EQ(r.mensagens.size(), 1);
    EXPECT_EQ(r.mensagens.at(0).texto,
              QStringLiteral("O Lote não pode ser definitivo porque ainda não foi localizada a Ordem de Produção!"));
}

TEST_F(Lotes, LotNumberWithoutRowIsInvalid)
{
    LoteProducao l;
    // Set by hand to bypass BuscaLote(), since CarregaParametroLote() starts from the number
    // already in lote.
    l.lote.numero = QStringLiteral("77");
    const MensagemLote m = l.CarregaParametroLote(contexto());
    EXPECT_EQ(m.texto, QStringLiteral("Lote inválido!"));
    EXPECT_TRUE(m.painel);
    EXPECT_TRUE(m.vermelho);
    // Zero raises no message, unlike 77 above, which is reported as an invalid lot.
    l.lote.numero = QStringLiteral("0");
    EXPECT_FALSE(l.CarregaParametroLote(contexto()));
}

TEST_F(Lotes, SlaughterLotSharesAddUpToTheBoxPieces)
{
    LotesAbate a;
    // Both values are text, as typed, so that entries such as "abc" or "-2" can be posted too.
    auto linha = [](const char *seq, const char *pecas) {
        LinhaLoteAbate l;
        l.sequencia = QString::fromLatin1(seq);
        l.quantidade_peca = QString::fromLatin1(pecas);
        return l;
    };
    // An index of -1 adds a row, while 0 or more edits the row at that place. Posting also looks
    // the sequence up in order 100 and fills in the lot's id and number.
    EXPECT_TRUE(a.posta(-1, linha("1", "5"), 100).ok);
    EXPECT_EQ(a.linhas.at(0).id_lote_abate, 1);
    EXPECT_EQ(a.linhas.at(0).numero_lote, QStringLiteral("2024001"));
    EXPECT_TRUE(a.posta(-1, linha("2", "7"), 100).ok);
    EXPECT_EQ(a.somaPecas(), 12);
    // A lot that is not in the order's raw material is not posted.
    auto v = a.posta(-1, linha("3", "4"), 100);
    EXPECT_FALSE(v.ok);
    // Tells the form where the cursor belongs: true for a bad lot, false when the quantity of
    // pieces is at fault, as in the -2 case below.
    EXPECT_TRUE(v.focoNumero);
    EXPECT_EQ(v.mensagem, QStringLiteral("Lote de Abate 3 não informado na Matéria-Prima da OP!"));
    v = a.posta(-1, linha("abc", "4"), 100);
    EXPECT_EQ(v.mensagem, QStringLiteral("Lote de Abate abc não informado na Matéria-Prima da OP!"));
    v = a.posta(-1, linha("1", "-2"), 100);
    EXPECT_EQ(v.mensagem, QStringLiteral("É necessário Informar a Quantidade de Peças!"));
    EXPECT_FALSE(v.focoNumero);
    // The three refused rows left nothing behind: the total is still 5 + 7.
    EXPECT_EQ(a.somaPecas(), 12);
    // Editing a row's lot without changing its pieces keeps the total.
    EXPECT_TRUE(a.posta(0, linha("2", "5"), 100).ok);
    // Row 0 now names lot 2 but keeps its 5 pieces, so the sum is again 5 + 7. Two rows may name
    // the same lot.
    EXPECT_EQ(a.somaPecas(), 12);
    // A row without pieces goes in unchecked and is left out of the box.
    EXPECT_TRUE(a.posta(-1, linha("3", "0"), 100).ok);
    EXPECT_TRUE(a.confirma().ok);
    EXPECT_EQ(a.linhas.size(), 4);
    EXPECT_EQ(a.linhasDaCaixa().size(), 2);
    EXPECT_EQ(a.somaPecas(), 12);
    a.remove(0);
    // Row 0 took its 5 pieces with it: 12 - 5 = 7.
    EXPECT_EQ(a.somaPecas(), 7);

    LotesAbate vazio;
    // Confirming without a single row is refused, so a box cannot go on without a slaughter lot.
    v = vazio.confirma();
    EXPECT_EQ(v.mensagem, QStringLiteral("É necessário Informar Lote Abate e a Quantidade de Peças!"));
    EXPECT_TRUE(vazio.linhas.isEmpty());
}

TEST_F(Lotes, PreparedFromTheProductsLastBox)
{
    // The newest box of 1001 in order 100 came from lots 1 and 3 (3 is no longer listed), the
    // older one from lot 2.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO,
        ID_TABELA_PCP) VALUES (10, '10', 1, 100), (11, '11', 1, 100), (12, '12', 2, 100);
        INSERT INTO "TARVO_PCP.LOTE_ENTRADA_LOTE_ABATE" (ID_LOTE_ENTRADA, ID_LOTE_ABATE, QUANTIDADE_PECA) VALUES
        (10, 2, 9), (11, 1, 5), (11, 3, 2), (11, 2, 1), (12, 2, 4))"));
    LotesAbate a;
    LinhaLoteAbate semLote;
    semLote.quantidade_peca = QStringLiteral("3");
    a.linhas << semLote; // a row left without lot is dropped first
    // Box 12 is newer but holds product 2, so box 11 is the one copied. Its lot 1 goes in with 5
    // pieces, then lot 3 is refused and ends the copying, so the single piece of lot 2 is never
    // reached and the sum is 5.
    const auto v = a.prepara(QStringLiteral("1001"), 100);
    EXPECT_FALSE(v.ok);
    EXPECT_EQ(v.mensagem, QStringLiteral("Lote de Abate 3 não informado na Matéria-Prima da OP!"));
    ASSERT_EQ(a.linhas.size(), 1); // the rows before it stay
    EXPECT_EQ(a.linhas.at(0).sequencia, QStringLiteral("1"));
    EXPECT_EQ(a.somaPecas(), 5);
    // Rows already there are kept as they are.
    EXPECT_TRUE(a.prepara(QStringLiteral("1001"), 100).ok);
    // Since a row is present, the last box is not read again; otherwise lot 3 would have been
    // refused a second time.
    EXPECT_EQ(a.linhas.size(), 1);
}

TEST_F(Lotes, SlaughterLotPanel)
{
    // Sales order 500 leads to destination 2, whose LOTE_ABATE_TESTEIRA is 1, and 501 to
    // destination 1, where it is 0. DestinoEtiquetaLoteAbate() follows this path from the order to
    // the flag.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PEC.DESTINO_ABATE" (ID_DESTINO_ABATE, DESCRICAO, TIPO_DESTINO, MERCADO_INTERNO,
        LOTE_ABATE_TESTEIRA) VALUES (1, 'MERCADO INTERNO', 'D', 1, 0), (2, 'EUROPA', 'D', 0, 1);
        INSERT INTO "TARVO_VEN.ORDEM_VENDA" (ID_ORDEM_VENDA, DESCRICAO, ID_DESTINO_ABATE) VALUES (500, 'EUROPA', 2), (501, 'MI', 1))"));
    EXPECT_TRUE(DestinoEtiquetaLoteAbate(500));
    EXPECT_FALSE(DestinoEtiquetaLoteAbate(501));
    EXPECT_FALSE(DestinoEtiquetaLoteAbate(QVariant())); // the domestic market's
    // The first two arguments must both be set for the panel to apply. The third says whether the
    // destination counts: with 0 the panel applies even without a sales order, with 1 it applies
    // for order 500 and not for 501.
    EXPECT_TRUE(painelLoteAbateAplica(true, 1, 0, QVariant()));
    EXPECT_FALSE(painelLoteAbateAplica(true, 1, 1, 501)); // destination does not label slaughter lots
    EXPECT_TRUE(painelLoteAbateAplica(true, 1, 1, 500));
    EXPECT_FALSE(painelLoteAbateAplica(true, 0, 0, 500));
    EXPECT_FALSE(painelLoteAbateAplica(false, 1, 0, 500));
}
