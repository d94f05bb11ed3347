// Identification on the station screen itself: F1, the product edit, the order combo, the lot
// labels and the refusals shown in the station message box.
#include "EstacaoPlant.h"

#include "platform/ui/Guard.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/rules/FluxoIdentificacao.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "tools/scale/BalancaVirtual.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>

using namespace fl::ui::testing;

namespace {

// Drives the real forms from login to station. The windows open modally, so a test first tells
// script which window to expect and what to do in it, then triggers it. estacao wraps this for the
// station itself, and the check of script.finished() at the end of a test catches an expected
// window that never came.
class IdentificacaoTela : public EstacaoPlantTest {
protected:
    void SetUp() override
    {
        EstacaoPlantTest::SetUp();
        // The rate is set before the port is opened and handed to the plant, so the station does
        // not meet the scale with another rate.
        balanca.setTaxa(0);
        portaBalanca(balanca.abrePty());
        // These rows explain the numbers in the tests: 8 pieces come from QUANTIDADE_EMBALAGEM,
        // lot 1 is on every order item, and the product with sequence 1 gets a GTIN-13. Product
        // 2002 gets none, which a later test relies on.
        exec(QStringLiteral(R"(
INSERT INTO "TARVO_MAT.EMBALAGEM" (ID_EMBALAGEM, DESCRICAO) VALUES (1, 'CAIXA');
UPDATE "TARVO_VEN.PRODUTO" SET ID_EMBALAGEM = 1, QUANTIDADE_EMBALAGEM = 8;
INSERT INTO "TARVO_VEN.PRODUTO_EAN" (SEQUENCIAL_PRODUTO, CODIGO_EMPRESA, CODIGO_EAN, PADRAO) VALUES (1, 1, '7891000001004', '13');
INSERT INTO "TARVO_PCP.PARAMETRO_LOTE" (ID_PARAMETRO_LOTE, CODIGO_EMPRESA, NUMERO_LOTE, DESCRICAO, ORIGEM, OPERACAO)
  VALUES (1, 1, 1, 'LOTE DESOSSA', 'P', 'PR');
INSERT INTO "TARVO_PCP.PARAMETRO_LOTE_USUARIO" VALUES (1, 'TARVO');
UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET ID_PARAMETRO_LOTE = 1;)"));
    }
    void TearDown() override
    {
        // The login form goes first, while what the base fixture set up is still there.
        login.reset();
        EstacaoPlantTest::TearDown();
    }
    // Opens the station through its login; `passos` runs inside it, then "&Sair".
    void estacao(const std::function<void(TF_ImpressaoEtiquetas &)> &passos)
    {
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->show();
        QCoreApplication::processEvents();
        login->Edit2->setText(senha());
        // Registered before the click on OK, because that click returns only after the station has
        // closed. Capturing by reference is fine for the same reason: the step runs while this
        // call is still active.
        script.expect(QStringLiteral("F_ImpressaoEtiquetas"), [&](QWidget *w) {
            auto *e = qobject_cast<TF_ImpressaoEtiquetas *>(w);
            ASSERT_NE(e, nullptr);
            passos(*e);
            // An ASSERT that fails inside passos leaves only passos, so the station is still
            // closed here and the test does not hang in the modal window. Steps that have already
            // closed it skip the click.
            if (w->isVisible())
                click(w, QStringLiteral("B_Sair"));
        });
        login->B_OkClick();
    }
    void esperaMensagem(const QString &texto)
    {
        // Must be called before the action that brings the message. The text is captured by value
        // because the step runs after this method has returned. Label1 and Panel1 are joined so
        // that the check holds whichever of them carries the text.
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [texto](QWidget *w) {
            EXPECT_EQ(text(w, QStringLiteral("Label1")) + text(w, QStringLiteral("Panel1")), texto);
            click(w, QStringLiteral("SpeedButton1"));
        });
    }
    // Whether a top tool-bar button is shown (they show and hide through their actions).
    static bool botaoNaBarra(TF_ImpressaoEtiquetas &e, QWidget *botao)
    {
        // The visibility is read from the action, found by the widget it carries. A button that is
        // not on the bar counts as not shown.
        for (QAction *a : e.ToolBar1->actions())
            if (e.ToolBar1->widgetForAction(a) == botao)
                return a->isVisible();
        return false;
    }
    // Calls the enter and exit handlers directly, with the whole text set in between. The lookup
    // runs inside Edit2Exit, so an expected message has to be registered before this call.
    static void digita(TF_ImpressaoEtiquetas &e, const QString &texto)
    {
        e.Edit2->setFocus();
        e.Edit2Enter();
        e.Edit2->setText(texto);
        e.Edit2Exit();
    }

    // Declared first and therefore destroyed last, so the virtual scale outlives the forms that
    // may be connected to it.
    fl::scale::BalancaVirtual balanca{fl::scale::Modo::Continuo};
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    ModalScript script;
};

TEST_F(IdentificacaoTela, ProductTypedAfterF1)
{
    estacao([&](TF_ImpressaoEtiquetas &e) {
        // The product edit stays closed until production is started; the button then disables
        // itself and opens the edit.
        EXPECT_FALSE(e.Edit2->isEnabled());
        e.B_Producao->click();
        EXPECT_TRUE(e.Edit2->isEnabled());
        EXPECT_FALSE(e.B_Producao->isEnabled());
        EXPECT_TRUE(e.producao);
        EXPECT_EQ(e.Label22->text(), QStringLiteral("1")); // the station's lot until a product is known

        digita(e, QStringLiteral("1001"));
        EXPECT_EQ(e.Label5->text(), QStringLiteral("PICANHA"));
        EXPECT_EQ(e.cmbPrioridadeOP->currentText(), QStringLiteral("10 - OP 10"));
        EXPECT_EQ(e.Q_OrdemProducao.field(QStringLiteral("ID_TABELA_PCP")).asInteger(), 10);
        // Item 100 of order 10 is the row behind the lot and the pieces below. Later tests change
        // this same item to alter what the product brings.
        EXPECT_EQ(e.Q_DetalhesProduto.field(QStringLiteral("ID_ITEM_TABELA_PCP")).asInteger(), 100);
        EXPECT_EQ(e.Label22->text(), QStringLiteral("1"));
        EXPECT_EQ(e.Label16->text(), QStringLiteral("LOTE DESOSSA"));
        EXPECT_EQ(e.parametro_lote, QStringLiteral("1"));
        // The packaging quantity from SetUp, since the product was typed and no label gave a
        // count.
        EXPECT_EQ(e.AdrockSpinEdit1->value(), 8);
        EXPECT_EQ(e.codigo_produto_new, QStringLiteral("1001"));
        EXPECT_NEAR(e.peso_maximo, 34, 1e-9);

        // A portioned label too short is refused in the station message box.
        esperaMensagem(QStringLiteral("Código de Barras de Porcionados inválido!"));
        // One character short: 31 instead of the 32 of the sound label below. The lot shown for
        // 1001 must go with the refusal.
        digita(e, QStringLiteral("F000010010125000120000041503202"));
        EXPECT_TRUE(e.Label22->text().isEmpty());

        // A sound portioned label: its pieces, grey.
        digita(e, QStringLiteral("F0000100101250001200000415032024"));
        EXPECT_EQ(e.Label5->text(), QStringLiteral("PICANHA"));
        // The pieces now come from the label, 4 instead of the packaging's 8, and the operator
        // cannot change them.
        EXPECT_EQ(e.AdrockSpinEdit1->value(), 4);
        EXPECT_TRUE(e.AdrockSpinEdit1->isReadOnly());
        EXPECT_TRUE(e.leituraEtiquetaPorcionado);
    });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(IdentificacaoTela, GtinLineAndLotRight)
{
    // The line's settings are changed before the login, so that the station opens with them;
    // ProdutoPorCodigoBarras depends on them.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.LINHA_PRODUCAO" SET LOCALIZA_OP_SAID_PROD_CODBARRA = 1,
                           IDENTIFICA_PRODUTO_PRODUZIR = 'B' WHERE ID_LINHA_PRODUCAO = 1)"));
    estacao([&](TF_ImpressaoEtiquetas &e) {
        EXPECT_TRUE(e.ProdutoPorCodigoBarras());
        e.B_Producao->click();
        // A GTIN-13 with a wrong check digit is refused, not searched.
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) {
            EXPECT_TRUE(text(w, QStringLiteral("Label1")).contains(QStringLiteral("dígito verificador")));
            click(w, QStringLiteral("SpeedButton1"));
        });
        // The weighted sum of the first 12 digits is 46, so the check digit must be 4 and not 5.
        digita(e, QStringLiteral("7891000001005"));
        EXPECT_TRUE(e.Edit2->text().isEmpty());
        EXPECT_TRUE(e.Label5->text().isEmpty());
        // A sound GTIN-13 identifies the product.
        digita(e, QStringLiteral("7891000001004"));
        EXPECT_EQ(e.Edit2->text(), QStringLiteral("1001"));
        EXPECT_EQ(e.Label5->text(), QStringLiteral("PICANHA"));
        EXPECT_EQ(e.codigoEAN13LidoOld, QStringLiteral("7891000001004"));
        // Unknown: the GTIN message.
        esperaMensagem(QStringLiteral("Produto não localizado. Verifique o código GTIN-13 informado."));
        // The check digit is right here (sum 106, digit 4), so the code reaches the search and
        // gets the other message.
        digita(e, QStringLiteral("7891000009994"));

        // Alt+F9 without the employee's right: refused, the lot stays.
        digita(e, QStringLiteral("7891000001004"));
        // The product was identified again just above because the unknown code came in between:
        // the refusal can only be seen to leave the lot alone if lot 1 is on the screen. TARVO is
        // the user who logged in.
        esperaMensagem(QStringLiteral("O usuário \"TARVO\" não possui permissão para alterar o lote!"));
        e.B_Lote->click();
        EXPECT_EQ(e.Label22->text(), QStringLiteral("1"));
        EXPECT_FALSE(e.gerandoCaixaEmLoteEspecificadoPeloUsuario);
    });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(IdentificacaoTela, PiecesOutOfTheItemsRangeAndChangeOfLine)
{
    // The range sits on the item, but the switch that makes it count, VALIDA_QTDE_PECA, sits on
    // the lot. The employee's flag is set before the login because the change of line below needs
    // MIUDOS in the combo.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET QTD_MINIMA_PECAS = 10, QTD_MAXIMA_PECAS = 14;
        UPDATE "TARVO_PCP.PARAMETRO_LOTE" SET VALIDA_QTDE_PECA = 1;
        UPDATE "TARVO_RH.FUNCIONARIO" SET IMPRIMIR_ETIQUETA_MIUDOS = 1)"));
    estacao([&](TF_ImpressaoEtiquetas &e) {
        e.B_Producao->click();
        digita(e, QStringLiteral("1001"));
        // Identification offers the packaging's 8 although the item asks for at least 10; the
        // range is not applied until the pieces edit is left.
        ASSERT_EQ(e.AdrockSpinEdit1->value(), 8);
        EXPECT_EQ(e.valida_qtde_peca, 1);
        // Leaving the pieces edit with 8 pieces: the item's range (10 to 14) refuses them.
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) {
            EXPECT_EQ(text(w, QStringLiteral("Label1")),
                      QStringLiteral("A quantidade de peças informada está fora do intervalo configurado em Programação "
                                     "de Produção - Detalhes Programação de Produção - Aba - Produtos a Produzir (10 a 14) !"));
            click(w, QStringLiteral("SpeedButton1"));
        });
        // The handler shows the message and then throws, which keeps whatever would follow from
        // running with 8 pieces. Called directly, it lets the exception reach the test.
        EXPECT_THROW(e.AdrockSpinEdit1Exit(), fl::ui::SilentAbort);
        // 12 lies between 10 and 14. No message is scripted for this exit, and an exception would
        // fail the test.
        e.AdrockSpinEdit1->setValue(12);
        e.AdrockSpinEdit1Exit();

        // Another line: its origin, the order combo emptied, the product edit idle.
        ASSERT_EQ(e.DBLookupComboBox2->count(), 2);
        e.DBLookupComboBox2->setCurrentIndex(e.DBLookupComboBox2->findText(QStringLiteral("MIUDOS")));
        // Setting the index does not stand for the operator closing the list, so the handler that
        // changes the line is called by hand.
        e.DBLookupComboBox2CloseUp();
        EXPECT_EQ(e.Origem, QStringLiteral("M"));
        EXPECT_EQ(e.Label15->text(), QStringLiteral("Miúdos"));
        EXPECT_EQ(e.cmbPrioridadeOP->count(), 0);
        EXPECT_FALSE(e.cmbPrioridadeOP->isEnabled());
        // The station is back where it was before production started: edit closed, button enabled.
        // The operator must start production again on the new line.
        EXPECT_FALSE(e.Edit2->isEnabled());
        EXPECT_TRUE(e.Label22->text().isEmpty());
        EXPECT_TRUE(e.B_Producao->isEnabled());
        EXPECT_EQ(e.identificacao().linha.idLinha, 2);
    });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(IdentificacaoTela, SlaughterLotSharesGiveTheBoxPieces)
{
    // Three slaughter lots exist, but only lots 1 and 2 are tied to the production order of order
    // 10. Lot 3 is there to be refused.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.TABELA_PCP" SET LOTE_ABATE_ETIQUETA = 1;
        INSERT INTO "TARVO_PEC.LOTE_ABATE" (ID_LOTE_ABATE, CODIGO_EMPRESA, NUMERO_LOTE, SEQUENCIA) VALUES
          (1, 1, 2024001, 1), (2, 1, 2024002, 2), (3, 1, 2024003, 3);
        INSERT INTO "TARVO_PCP.ORDEM_PRODUCAO" (ID_ORDEM_PRODUCAO, ID_TABELA_PCP) VALUES (1, 10);
        INSERT INTO "TARVO_PCP.ORDEM_PRODUCAO_LOTE" VALUES (1, 1), (1, 2);)"));
    // These refusals come in the general message window, with other control names than the station
    // message box, so esperaMensagem does not fit.
    auto mensagemPadrao = [&](const QString &texto) {
        script.expect(QStringLiteral("F_MensagemPadrao"), [texto](QWidget *w) {
            EXPECT_EQ(text(w, QStringLiteral("lblMsg")), texto);
            click(w, QStringLiteral("btnOk"));
        });
    };
    estacao([&](TF_ImpressaoEtiquetas &e) {
        e.B_Producao->click();
        digita(e, QStringLiteral("1001"));
        EXPECT_TRUE(e.pnlLoteAbate->isVisibleTo(&e));
        // The 8 pieces of the packaging are not used: the count starts at 0, is locked, and grows
        // with the lot rows entered below.
        EXPECT_EQ(e.AdrockSpinEdit1->value(), 0);
        EXPECT_TRUE(e.AdrockSpinEdit1->isReadOnly());

        e.PreparaLotesAbate(); // F3
        // While rows are being entered, confirming is possible and BitBtn3 is off; the
        // confirmation at the end swaps the two.
        EXPECT_TRUE(e.b_confirmaLote->isEnabled());
        EXPECT_FALSE(e.BitBtn3->isEnabled());
        // The lot is entered by its short number, not by the 2024001 in NUMERO_LOTE.
        e.dbeNumeroLote->setText(QStringLiteral("1"));
        e.dbeQuantidadePecas->setText(QStringLiteral("5"));
        // The Down key posts the row, and the box's pieces become the sum of the posted rows, here
        // 5.
        e.teclaGradeLote(Qt::Key_Down);
        EXPECT_EQ(e.AdrockSpinEdit1->value(), 5);
        // A lot that is not in the order's raw material is refused.
        e.dbeNumeroLote->setText(QStringLiteral("3"));
        e.dbeQuantidadePecas->setText(QStringLiteral("2"));
        mensagemPadrao(QStringLiteral("Lote de Abate 3 não informado na Matéria-Prima da OP!"));
        e.teclaGradeLote(Qt::Key_Down);
        // The refused row adds nothing, so the sum is still 5.
        EXPECT_EQ(e.AdrockSpinEdit1->value(), 5);
        // The refused row is still being edited with its 2 pieces, so correcting the lot is
        // enough. Confirming posts it and the sum becomes 5 + 2 = 7, from two rows.
        e.dbeNumeroLote->setText(QStringLiteral("2"));
        e.b_confirmaLote->click(); // F5 posts the row being edited
        EXPECT_EQ(e.AdrockSpinEdit1->value(), 7);
        EXPECT_TRUE(e.BitBtn3->isEnabled());
        EXPECT_FALSE(e.b_confirmaLote->isEnabled());
        EXPECT_EQ(e.identificacao().lotesAbate.linhasDaCaixa().size(), 2);
    });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(IdentificacaoTela, TheOrderItemPreparesThePalletPanel)
{
    // Makes item 100 build pallets of 2. It must be in place before the product is identified,
    // because that is when the panel is prepared.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET IMPRIME_ETIQUETA_PALLET = 1, QUANTIDADE_PRODUZIDA_PALLET = 2,
                             UNIDADE_PRODUZIDA_PALLET = 'C', PALLET_DISTINTO = 1, ID_LAYOUT_ETIQUETA_PALLET = 10
                           WHERE ID_ITEM_TABELA_PCP = 100)"));
    // Counts the open pallets of item 100, those in situation I; used twice to show that one is
    // opened and that no second one follows.
    const QString abertos = QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO_PCP.PALLET" WHERE SITUACAO = 'I' AND ID_ITEM_TABELA_PCP = 100)");
    estacao([&](TF_ImpressaoEtiquetas &e) {
        EXPECT_FALSE(e.PnlPallet->isVisibleTo(&e));
        e.B_Producao->click();
        digita(e, QStringLiteral("1001"));
        // The item's open pallet for this workstation, opened for it, on the panel.
        ASSERT_EQ(scalar(abertos).toInt(), 1);
        // The id is generated when the pallet is opened, so it is read from the table and compared
        // with what the screen holds. The count of 1 checked above makes this single value
        // unambiguous.
        const qint64 id = scalar(QStringLiteral(R"(SELECT ID_PALLET FROM "TARVO_PCP.PALLET" WHERE SITUACAO = 'I')")).toLongLong();
        EXPECT_TRUE(e.PnlPallet->isVisibleTo(&e));
        EXPECT_TRUE(e.PnlPallet->isEnabled());
        EXPECT_EQ(static_cast<qint64>(e.nId_Pallet), id);
        EXPECT_EQ(e.lb_Pallet->text(), QString::number(id));
        // Three labels in one comparison: 2 planned, 0 produced, 2 left.
        EXPECT_EQ(e.lb_Programado->text() + e.lb_Produzido->text() + e.lb_Saldo->text(), QStringLiteral("202"));
        EXPECT_TRUE(botaoNaBarra(e, e.btnEtqPallet));

        // The same item identified again stays on the same pallet.
        digita(e, QStringLiteral("1001"));
        EXPECT_EQ(scalar(abertos).toInt(), 1);
        EXPECT_EQ(static_cast<qint64>(e.nId_Pallet), id);

        // The item no longer builds pallets: the panel hides and no pallet is named.
        exec(QStringLiteral(R"(UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET IMPRIME_ETIQUETA_PALLET = 0)"));
        // The item was changed while the station was open; identifying the product again is what
        // makes the screen take it over.
        digita(e, QStringLiteral("1001"));
        EXPECT_FALSE(e.PnlPallet->isVisibleTo(&e));
        // 0 stands for no pallet, so a box weighed now cannot be tied to the earlier one.
        EXPECT_EQ(e.nId_Pallet, 0);
    });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(IdentificacaoTela, AnotherProductCancelsTheLabelsInConferenceOnlyWhenConfirmed)
{
    // Registers the answer to the next question by button name: SpeedButton3 is No and
    // SpeedButton2 is Yes.
    auto pergunta = [&](const char *botao) {
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [botao](QWidget *w) {
            EXPECT_EQ(text(w, QStringLiteral("Label1")), QStringLiteral("Essa operação cancela todas as etiqueta lidas, deseja continuar?"));
            click(w, QString::fromLatin1(botao));
        });
    };
    estacao([&](TF_ImpressaoEtiquetas &e) {
        e.B_Producao->click();
        digita(e, QStringLiteral("1001"));
        // One label already read, put in directly instead of being scanned. Its product, 00001001,
        // is the one identified above, so entering 2002 is a change of product and brings the
        // question.
        e.etiquetaInterna = {{QStringLiteral("0000000100000010010001"), QStringLiteral("00001001"), 1}};

        pergunta("SpeedButton3"); // No: the labels and their product stay for the next box
        digita(e, QStringLiteral("2002"));
        EXPECT_EQ(e.etiquetaInterna.size(), 1);
        // The edit goes back to the product of the labels, so the screen and the list still agree
        // after a No.
        EXPECT_EQ(e.Edit2->text(), QStringLiteral("1001"));

        // Asked again on the next try (the refused code was not taken as the product); Yes
        // forgets them, then 2002 is looked up (it has no GTIN).
        pergunta("SpeedButton2");
        // Two windows follow one entry, and the steps are registered in the order they open: first
        // the question, then the refusal of 2002.
        script.expect(QStringLiteral("F_ImpressaoEtiquetasMensagem"), [](QWidget *w) {
            EXPECT_EQ(text(w, QStringLiteral("Label1")), QStringLiteral("É necessário configurar o código EAN no Cadastro de Produto!"));
            click(w, QStringLiteral("SpeedButton1"));
        });
        digita(e, QStringLiteral("2002"));
        // The labels stay cancelled even though 2002 itself was refused afterwards.
        EXPECT_TRUE(e.etiquetaInterna.isEmpty());
    });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(IdentificacaoTela, CarregarGrfOpensThePackageScreenWithTheOrdersLayouts)
{
    // The order item's layout 7 has a graphics package.
    exec(QStringLiteral(R"(UPDATE "TARVO_PCP.ITEM_TABELA_PCP" SET ID_LAYOUT_EXP = 7;
INSERT INTO "TARVO_PCP.PACOTE_GRF" (ID_PACOTE_GRF, DESCRICAO) VALUES (3, 'LOGOS');
INSERT INTO "TARVO_VEN.LAYOUT_EXP_GRF" (ID_LAYOUT_EXP, ID_PACOTE_GRF) VALUES (7, 3);)"));
    estacao([&](TF_ImpressaoEtiquetas &e) {
        // No order is known yet, so there are no layouts to look for graphics in.
        EXPECT_FALSE(botaoNaBarra(e, e.btnCarregarGRF));
        e.B_Producao->click();
        digita(e, QStringLiteral("1001"));
        // The order shown has layouts with graphics: the button shows, and lists the order's layouts.
        EXPECT_TRUE(botaoNaBarra(e, e.btnCarregarGRF));
        // An ASSERT, because the field below can be read only from an open query.
        ASSERT_TRUE(e.Q_CarregaGRF.active());
        EXPECT_EQ(e.Q_CarregaGRF.field(QStringLiteral("ID_PACOTE_GRF")).asInteger(), 3);
        // Closing the package screen at once is enough: the script check at the end shows that it
        // opened. The step has to be registered before the click handler, which waits for the
        // window.
        script.expect(QStringLiteral("F_ImpressaoEtiquetaInternaGRF"), [](QWidget *w) { click(w, QStringLiteral("B_Sair")); });
        e.btnCarregarGRFClick();
        // A change of line hides it again.
        e.DBLookupComboBox2->setCurrentIndex(e.DBLookupComboBox2->findText(QStringLiteral("MIUDOS")));
        // The order goes with the line, and with it the layouts that made the button appear.
        e.DBLookupComboBox2CloseUp();
        EXPECT_FALSE(botaoNaBarra(e, e.btnCarregarGRF));
    });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(IdentificacaoTela, ALineOfAnotherCompanyBringsThatCompanysScales)
{
    // Company 2 has a scale of its own for this workstation, on a TCP port.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_FIS.EMPRESA" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (2, 'SEGUNDA EMPRESA');
INSERT INTO "TARVO_PCP.PARAMETROS" (CODIGO_EMPRESA, PRODUCAO, HORA_INICIO_DIA) VALUES (2, 31, NULL);
)"));
    // The workstation's scale row is copied for company 2 with the same ESTACAO, so the station
    // finds it under its own name. Only the scale item differs: TCP instead of serial, with a
    // description that tells the two apart.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, NOME_ALIAS, BALANCA, TIPO_LEITOR,
  PORTA, BITS_SEGUNDOS, BITS_DADOS, BITS_PARADA, PARIDADE, CONTROLE_FLUXO, INICIO_STRING, FIM_STRING, POSICOES_PESO,
  TAMANHO_STRING, NUMERO_DECIMAIS, POSICOES_ESTAB, CARACTER_ESTAB, QUANTIDADE_VERIFICACAO_PESO, UTILIZA_ESTABILIZACAO_BALANCA,
  TERMINAL_SEM_PORTA_SERIAL, PORTA_IMPRESSORA_1)
SELECT 2, 2, ESTACAO, NOME_ALIAS, BALANCA, TIPO_LEITOR, PORTA, BITS_SEGUNDOS, BITS_DADOS, BITS_PARADA, PARIDADE, CONTROLE_FLUXO,
  INICIO_STRING, FIM_STRING, POSICOES_PESO, TAMANHO_STRING, NUMERO_DECIMAIS, POSICOES_ESTAB, CARACTER_ESTAB,
  QUANTIDADE_VERIFICACAO_PESO, UTILIZA_ESTABILIZACAO_BALANCA, TERMINAL_SEM_PORTA_SERIAL, PORTA_IMPRESSORA_1
  FROM "TARVO_PCP.PARAMETRO_BALANCA" WHERE ID_PARAMETRO_BALANCA = 1;
INSERT INTO "TARVO_PCP.PARAMETRO_BALANCA_ITEM" (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, DESCRICAO_BALANCA,
  PADRAO, COMUNICACAO, PORTA, IP, IP_PORTA, DETECTAR_PORTA_SERIAL) VALUES (2, 2, 1, 'BALANCA DA EMPRESA 2', 1, 'I', NULL, '127.0.0.1', 1, 0);
)"));
    // The line list holds the lines of one company, so the reload a line of another company
    // triggers is driven directly.
    estacao([&](TF_ImpressaoEtiquetas &e) {
        ASSERT_EQ(e.cmbBalanca->currentText(), QStringLiteral("BALANCA DA LINHA"));
        // The return value tells whether the scales were reloaded.
        EXPECT_FALSE(e.trocaEmpresaBalancas(1)); // the same company: nothing reloaded
        EXPECT_TRUE(e.trocaEmpresaBalancas(2));
        // One entry means that the first company's scale was replaced and not merely joined by the
        // new one.
        EXPECT_EQ(e.cmbBalanca->count(), 1);
        EXPECT_EQ(e.cmbBalanca->currentText(), QStringLiteral("BALANCA DA EMPRESA 2"));
        // The combo text alone would not prove the change; the query must also stand on company
        // 2's row, item 2.
        EXPECT_EQ(e.qryBalanca.field(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 2);
        EXPECT_EQ(e.qryBalanca.field(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger(), 2);
        EXPECT_TRUE(e.B_Producao->isEnabled());
        // Back to the first company: its serial scale again, on a port that exists.
        EXPECT_TRUE(e.trocaEmpresaBalancas(1));
        EXPECT_EQ(e.cmbBalanca->currentText(), QStringLiteral("BALANCA DA LINHA"));
        EXPECT_EQ(e.qryBalanca.field(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
        // The serial port object exists again after the spell on TCP; its port is the virtual
        // scale opened in SetUp.
        EXPECT_NE(e.ComPortBalanca, nullptr);
        // The line combo path runs it without a change of company.
        e.DBLookupComboBox2CloseUp();
        // Closing the line list on the same line leaves the scale of company 1 in place.
        EXPECT_EQ(e.qryBalanca.field(QStringLiteral("CODIGO_EMPRESA")).asInteger(), 1);
    });
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

} // namespace
