// Weighing at the station: each scale protocol's frames, on a pty and on TCP, through to the
// weight shown; motion then stability captured once; re-arming; sentinel codes; tare and
// standard weight; the scale that disappears and comes back.
#include "EstacaoPlant.h"

#include "platform/core/FormatSettings.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screenshot.h"
#include "station/Lampada.h"
#include "station/U_ImpressaoEtiquetas.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "station/rules/CapturaPeso.h"
#include "tools/scale/BalancaVirtual.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QLineEdit>
#include <QSpinBox>

#include "platform/db/QueryModel.h"

#include "platform/devices/ClientSocket.h"

using namespace fl::scale;
using fl::station::formataPeso;

namespace {

// Runs the real station window against a virtual scale. Frames travel through a pty or a TCP
// connection, and the tests read the labels, the lamp and the two counters that the window's
// signals feed.
class PesagemTest : public EstacaoPlantTest {
protected:
    // The station goes first because it was given a pointer to the login window. The scale and the
    // plant follow once nobody uses them. Several tests call this by hand to start afresh, which
    // works because resetting an empty pointer does nothing.
    void TearDown() override
    {
        estacao.reset();
        login.reset();
        balanca.reset();
        EstacaoPlantTest::TearDown();
    }

    // The workstation's scale item reads `modo` over `transporte`; the station is open with a
    // product whose unload limit is 5 kg, automatic weighing on.
    void abre(Modo modo, Transporte transporte)
    {
        balanca = std::make_unique<BalancaVirtual>(modo);
        // Rate 0 leaves the sending to the tests: envia triggers each frame, so the number of
        // readings is known exactly.
        balanca->setTaxa(0);
        // Written with its namespace because the fixture has a function of the same name, called
        // below, that sets one column.
        const ItemBalanca item = fl::scale::itemBalanca(modo, transporte);
        modeloBalanca(item.modelo, item.rotina);
        for (const auto &[coluna, valor] : item.colunas) {
            // Turns each setting into an SQL literal: null or empty text becomes NULL, text is put
            // in quotes, and a number such as 5 stays as it is.
            const QString v = valor.isNull() || valor.toString().isEmpty() ? QStringLiteral("NULL")
                : valor.typeId() == QMetaType::QString                       ? QStringLiteral("'%1'").arg(valor.toString())
                                                                             : valor.toString();
            itemBalanca(QStringLiteral("%1 = %2").arg(coluna, v));
        }
        // The pty gets a new name each time, so it is mapped to the station's port name here,
        // before the station opens the port.
        if (transporte == Transporte::Serial) {
            portaBalanca(balanca->abrePty());
        } else {
            // Port 0 lets the system choose a free one. The number is kept so that a test can
            // bring the scale back at the same place.
            porta = balanca->abreTcp(0);
            ASSERT_NE(porta, 0);
            balancaTcp(porta);
        }
        login = std::make_unique<TF_ImpressaoEtiquetasLogin>();
        login->FormShow();
        estacao = std::make_unique<TF_ImpressaoEtiquetas>(nullptr, login.get());
        // Both signals are connected before the first frame. leituras is what envia waits on, and
        // confirmacoes counts the weighings taken automatically.
        QObject::connect(estacao.get(), &TF_ImpressaoEtiquetas::pesagemConfirmada, [this] { ++confirmacoes; });
        QObject::connect(estacao.get(), &TF_ImpressaoEtiquetas::leituraTratada, [this] { ++leituras; });
        estacao->show();
        QCoreApplication::processEvents();
        // Shortened to 10 ms so that the tests with a lost scale do not wait for the normal retry
        // interval.
        estacao->TimerReconexaoBalanca->setInterval(10);
        produto(QStringLiteral("SELECT '1001' CODIGO_PRODUTO, 5 LIMITE_PESO, 19.5 PESO_LIQUIDO FROM DUAL"));
        estacao->Label5->setText(QStringLiteral("PICANHA"));
        estacao->CheckBox2->setChecked(true);
        estacao->pesagemAtiva = true;
        if (transporte == Transporte::Socket) {
            // Over TCP, both ends must see the connection first. A frame sent earlier would reach
            // no station, and envia would fail on it.
            ASSERT_TRUE(espera([this] { return balanca->clientes() > 0 && estacao->ssClientBalanca->isActive(); }));
        }
    }

    // Replaces the product behind the station with the row of a literal query, so a test can
    // choose limits and weights without registering a product.
    void produto(const QString &sql)
    {
        estacao->Q_DetalhesProduto.setSql(sql);
        estacao->Q_DetalhesProduto.open();
    }

    // Sends a frame of `kg` and waits until the station handled it.
    void envia(double kg, bool movimento, Estado estado = Estado::Normal)
    {
        balanca->setPeso(kg);
        balanca->setMovimento(movimento);
        balanca->setEstado(estado);
        // Taken before the frame is sent; taken afterwards, a frame handled quickly would already
        // be included and the wait would run out.
        const int antes = leituras;
        // A scale that sends nothing fails here, apart from the case in which the station received
        // the frame but did not handle it.
        ASSERT_GT(balanca->enviaQuadro(), 0);
        ASSERT_TRUE(espera([&] { return leituras > antes; })) << "frame not handled";
        QCoreApplication::processEvents(); // a confirmation runs once the handler returned
    }

    // Sends the frames one at a time, each handled before the next, so the stability rules see
    // exactly n separate readings.
    void enviaVarios(double kg, bool movimento, int n)
    {
        for (int i = 0; i < n; ++i)
            envia(kg, movimento);
    }

    QString bruto() const { return estacao->lblPesoBruto->text(); }
    QString liquido() const { return estacao->lblPesoLiq->text(); }

    // Members are destroyed in reverse order, so the station still goes before the login window
    // and the scale if TearDown did not run to its end.
    std::unique_ptr<BalancaVirtual> balanca;
    std::unique_ptr<TF_ImpressaoEtiquetasLogin> login;
    std::unique_ptr<TF_ImpressaoEtiquetas> estacao;
    quint16 porta = 0;
    // The tests that restart the plant in a loop set both counters back to zero, because the
    // fixture object itself stays the same.
    int confirmacoes = 0;
    int leituras = 0;
};

struct Protocolo {
    Modo modo;
    Transporte transporte;
};

// Gives the trace a readable name made of mode and transport, since all the protocols run inside
// one test.
std::string nome(const Protocolo &p)
{
    const QString n = nomeModo(p.modo) + (p.transporte == Transporte::Serial ? QStringLiteral("_pty") : QStringLiteral("_tcp"));
    return n.toStdString();
}

const Protocolo kProtocolos[] = {
    {Modo::Continuo, Transporte::Serial}, {Modo::Continuo, Transporte::Socket},
    {Modo::EstavelDinamico, Transporte::Serial}, {Modo::Status, Transporte::Socket},
    {Modo::Repeticao, Transporte::Serial}, {Modo::Toledo, Transporte::Serial},
    {Modo::Toledo, Transporte::Socket}, {Modo::Digitron, Transporte::Serial},
    {Modo::Digitron, Transporte::Socket}, {Modo::LibraTek, Transporte::Serial},
    {Modo::LibraTek, Transporte::Socket}, {Modo::Lider, Transporte::Serial},
    {Modo::Lider, Transporte::Socket},
};

TEST_F(PesagemTest, EachProtocolShowsTheWeightAndConfirmsOneWeighingOnce)
{
    for (const Protocolo &p : kProtocolos) {
        SCOPED_TRACE(nome(p));
        // The framework has already run SetUp once, so each round first takes that plant down and
        // then builds a new one. No weighing state passes from one protocol to the next.
        TearDown();
        SetUp();
        confirmacoes = leituras = 0;
        abre(p.modo, p.transporte);
        // An assertion that fails in abre returns from abre alone. Without this check the test
        // would go on with a station that may not exist.
        if (HasFatalFailure())
            return;
        const bool lider = p.modo == Modo::Lider;
        // The Lider routine has its own weight format, so the expected text comes from the
        // matching function.
        const QString esperado = lider ? fl::station::formataPesoLider(12.34) : formataPeso(12.34);
        // An empty scale arms the weighing; the box goes on moving, then settles.
        enviaVarios(0, false, 4);
        // Moving readings show the weight but must neither light the lamp nor confirm, even though
        // the value is the same in all three frames.
        enviaVarios(12.34, true, 3);
        if (p.modo != Modo::Repeticao) { // moving readings of that mode wobble
            EXPECT_EQ(bruto(), esperado);
        }
        EXPECT_FALSE(estacao->LedConfirma->ligado()) << "moving: not ready";
        EXPECT_EQ(confirmacoes, 0);
        // Six steady frames are enough for the slowest rule tested here, the four equal readings
        // that Lider needs.
        enviaVarios(12.34, false, 6);
        EXPECT_EQ(bruto(), esperado);
        EXPECT_EQ(liquido(), esperado);
        EXPECT_EQ(confirmacoes, 1) << "one armed weighing, one confirmation";
        // The box stays on the scale: however many frames, no second confirmation.
        enviaVarios(12.34, false, 6);
        EXPECT_EQ(confirmacoes, 1);
        // Taken off (zero), the next box is confirmed again.
        enviaVarios(0, false, 4);
        enviaVarios(15.5, false, 6);
        EXPECT_EQ(confirmacoes, 2);
        EXPECT_EQ(bruto(), lider ? fl::station::formataPesoLider(15.5) : formataPeso(15.5));
    }
}

TEST_F(PesagemTest, AHeavierBoxWithoutUnloadingIsNotRecordedUntilTheScaleEmpties)
{
    abre(Modo::Toledo, Transporte::Serial);
    enviaVarios(0, false, 2);
    // The third frame repeats a weighing that is already confirmed, so the count stays at 1.
    enviaVarios(12.34, false, 3);
    ASSERT_EQ(confirmacoes, 1);
    // The display follows the scale to 25 kg, but without a return to zero in between no new
    // weighing is armed.
    enviaVarios(25.0, false, 4); // a second box put on top
    EXPECT_EQ(confirmacoes, 1);
    EXPECT_EQ(bruto(), formataPeso(25.0));
    enviaVarios(3.0, false, 2); // below the product's unload limit: not armed (weights not validated)
    // The 3 kg reading did not arm a weighing, so this steady 14 kg changes nothing. The same
    // weight is confirmed further down, after two frames at zero.
    enviaVarios(14.0, false, 3);
    EXPECT_EQ(confirmacoes, 1);
    enviaVarios(0, false, 2);
    enviaVarios(14.0, false, 3);
    EXPECT_EQ(confirmacoes, 2);
}

TEST_F(PesagemTest, TwoEqualToledoReadingsLightTheLampAndADifferentThirdPutsItOut)
{
    abre(Modo::Toledo, Transporte::Serial);
    estacao->CheckBox2->setChecked(false); // manual: the lamp tells the operator
    enviaVarios(0, false, 1);
    // One steady reading is not enough for Toledo; the second equal one lights the lamp and
    // enables the button.
    envia(12.34, false);
    EXPECT_FALSE(estacao->LedConfirma->ligado());
    envia(12.34, false);
    EXPECT_TRUE(estacao->LedConfirma->ligado());
    EXPECT_TRUE(estacao->BitBtn3->isEnabled());
    // A difference of 0.02 kg already counts as a new weight. Lamp and button go off together, so
    // the operator cannot confirm a value that is no longer steady.
    envia(12.36, false);
    EXPECT_FALSE(estacao->LedConfirma->ligado());
    EXPECT_FALSE(estacao->BitBtn3->isEnabled());
    EXPECT_EQ(confirmacoes, 0) << "without automatic weighing nothing is confirmed by the scale";
}

TEST_F(PesagemTest, MinimumNetOfTheBrandRoutinesFollowsWeightValidation)
{
    struct Caso {
        bool validaPeso;
        int confirmacoesEsperadas;
    };
    // The same 0.5 kg is weighed twice, and just the validation setting differs: without it the
    // box is confirmed, with it the box is held back.
    for (const Caso c : {Caso{false, 1}, Caso{true, 0}}) {
        SCOPED_TRACE(c.validaPeso ? "lot validates weights" : "no weight validation");
        TearDown();
        SetUp();
        confirmacoes = leituras = 0;
        abre(Modo::Toledo, Transporte::Serial);
        // A product limit of 0.2 kg lies below the 0.5 kg box, so that limit cannot be what stops
        // the weighing.
        produto(QStringLiteral("SELECT '1001' CODIGO_PRODUTO, 0.2 LIMITE_PESO FROM DUAL"));
        estacao->validaPesoMinimoMaximo = c.validaPeso;
        enviaVarios(0, false, 1);
        enviaVarios(0.5, false, 3);
        // The net weight appears in both cases; validation affects the confirmation, not the
        // display.
        EXPECT_EQ(liquido(), formataPeso(0.5));
        EXPECT_EQ(confirmacoes, c.confirmacoesEsperadas);
    }
}

TEST_F(PesagemTest, LiderNeedsFourEqualReadingsAndIgnoresABoxLeftOnAtSwitchOn)
{
    abre(Modo::Lider, Transporte::Serial);
    enviaVarios(0, false, 1);
    enviaVarios(12.34, false, 3);
    EXPECT_EQ(confirmacoes, 0) << "three readings are not enough";
    // The fourth equal reading completes the series that the three before it began.
    envia(12.34, false);
    EXPECT_EQ(confirmacoes, 1);

    // Switched off and on with a box on the scale: it counts as 0 until the scale is unloaded.
    estacao->b_Liga->setChecked(false);
    estacao->b_Liga->setChecked(true);
    // Arms a weighing by hand. The six steady frames that follow could then be confirmed, unless
    // the box left on the scale is treated as no load.
    estacao->Nova_Pesagem = true;
    enviaVarios(12.34, false, 6);
    EXPECT_EQ(confirmacoes, 1);
    // A single reading of zero ends that state, and the next four equal readings are confirmed as
    // usual.
    enviaVarios(0, false, 1);
    enviaVarios(13.0, false, 4);
    EXPECT_EQ(confirmacoes, 2);
}

TEST_F(PesagemTest, SentinelFramesAreNoReading)
{
    for (const Protocolo &p : {Protocolo{Modo::Continuo, Transporte::Serial}, Protocolo{Modo::Toledo, Transporte::Serial},
                               Protocolo{Modo::Lider, Transporte::Socket}, Protocolo{Modo::LibraTek, Transporte::Serial}}) {
        SCOPED_TRACE(nome(p));
        TearDown();
        SetUp();
        confirmacoes = leituras = 0;
        abre(p.modo, p.transporte);
        // Arms a weighing before the overload begins, which the last check of the round depends
        // on.
        enviaVarios(0, false, 2);
        // The frames still carry 12.34 kg, but their state is overload. The station must go by the
        // state and not show the number.
        for (int i = 0; i < 6; ++i)
            envia(12.34, false, Estado::Sobrecarga);
        EXPECT_EQ(bruto(), QStringLiteral("-----"));
        EXPECT_EQ(liquido(), QStringLiteral("-----"));
        EXPECT_FALSE(estacao->LedConfirma->ligado());
        EXPECT_FALSE(estacao->BitBtn3->isEnabled());
        // The weight to be stored is cleared as well, so no earlier value can be recorded while
        // the display shows dashes.
        EXPECT_EQ(estacao->Peso_Gravar, 0);
        EXPECT_EQ(confirmacoes, 0);
        // Back to readings: the same armed weighing is confirmed once.
        enviaVarios(12.34, false, 6);
        EXPECT_EQ(confirmacoes, 1);
    }
}

TEST_F(PesagemTest, NothingIsReadWhileWeighingIsInactiveOrInStandardWeight)
{
    abre(Modo::Continuo, Transporte::Serial);
    // The frames are still handled as far as the leituraTratada signal, which envia waits for;
    // they just do not reach the weight shown.
    estacao->pesagemAtiva = false;
    enviaVarios(0, false, 2);
    enviaVarios(12.34, false, 3);
    EXPECT_NE(bruto(), formataPeso(12.34));
    EXPECT_EQ(confirmacoes, 0);

    estacao->pesagemAtiva = true;
    // Weighing is active again and CheckBox5Click is not called, so the ticked box alone has to
    // keep the frames out.
    estacao->CheckBox5->setChecked(true);
    enviaVarios(0, false, 2);
    enviaVarios(12.34, false, 3);
    EXPECT_NE(bruto(), formataPeso(12.34));
    EXPECT_EQ(confirmacoes, 0);
}

TEST_F(PesagemTest, ScaleThatDisappearsSaysSoAndIsReopenedWhenItReturns)
{
    // Both transports go through the same steps, because a lost pty and a closed TCP connection
    // reach the station in different ways.
    for (const Transporte t : {Transporte::Serial, Transporte::Socket}) {
        SCOPED_TRACE(t == Transporte::Serial ? "pty" : "tcp");
        TearDown();
        SetUp();
        confirmacoes = leituras = 0;
        abre(Modo::Toledo, t);
        enviaVarios(0, false, 1);
        // One moving frame puts a weight on the scale without confirming it, so the single
        // confirmation at the end belongs to the scale that came back.
        enviaVarios(12.34, true, 1);
        balanca->fecha();
        ASSERT_TRUE(espera([this] { return estacao->lblAvisoBalanca->isVisible(); })) << "no message for a lost scale";
        EXPECT_FALSE(estacao->BitBtn3->isEnabled());
        EXPECT_FALSE(estacao->LedConfirma->ligado());
        // The scale comes back (a new pty mapped to the same port name, or the same TCP port).
        auto nova = std::make_unique<BalancaVirtual>(Modo::Toledo);
        nova->setTaxa(0);
        // A new pty has another name and is mapped to the port again. TCP has to get the very same
        // port, as the station keeps trying that one.
        if (t == Transporte::Serial)
            portaBalanca(nova->abrePty());
        else
            ASSERT_EQ(nova->abreTcp(porta), porta);
        balanca = std::move(nova);
        // The notice goes away once the reconnection timer has reopened the port. Frames sent
        // before that would be lost.
        ASSERT_TRUE(espera([this] { return !estacao->lblAvisoBalanca->isVisible(); })) << "port not reopened";
        if (t == Transporte::Socket) {
            ASSERT_TRUE(espera([this] { return balanca->clientes() > 0; }));
        }
        enviaVarios(0, false, 1);
        enviaVarios(12.34, false, 2);
        EXPECT_EQ(bruto(), formataPeso(12.34));
        EXPECT_EQ(confirmacoes, 1);
    }
}

TEST_F(PesagemTest, TareComesOffTheReadingAndANegativeTotalIsRefused)
{
    // Package 1 is an ordinary tare of 0.5 kg. Package 2 adds a negative weight for its plastic
    // packaging and is used for the refusal below.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_MAT.EMBALAGEM" (ID_EMBALAGEM, DESCRICAO, PESO) VALUES (1, 'CAIXA', 0.5), (2, 'CAIXA RUIM', 0.5);
                           UPDATE "TARVO_MAT.EMBALAGEM" SET UTILIZA_EMBALAGEM_PLASTICA = 1, PESO_EMBALAGEM_PLASTICA = -0.2 WHERE ID_EMBALAGEM = 2;
                           UPDATE "TARVO_VEN.PRODUTO" SET ID_EMBALAGEM = 1;)"));
    abre(Modo::Continuo, Transporte::Serial);
    // The product is replaced before the tare is computed, because this row carries the item id
    // that the first one lacks.
    produto(QStringLiteral("SELECT '1001' CODIGO_PRODUTO, 100 ID_ITEM_TABELA_PCP, 5 LIMITE_PESO, 'X' TIPO_CLASSIFICACAO FROM DUAL"));
    estacao->Atualiza_Tara();
    EXPECT_EQ(estacao->lblTara->text(), QStringLiteral("0.500"));
    enviaVarios(0, false, 2);
    // The gross weight stays at 12.840, and the tare of 0.5 brings the net to 12.340.
    enviaVarios(12.84, false, 2);
    EXPECT_EQ(bruto(), QStringLiteral("12.840"));
    EXPECT_EQ(liquido(), QStringLiteral("12.340"));
    // Compared with the same subtraction, not with 12.34, because the stored value is the
    // unrounded result and the two may differ in the last digits.
    EXPECT_DOUBLE_EQ(estacao->Peso_Gravar, 12.84 - 0.5);

    exec(QStringLiteral(R"(UPDATE "TARVO_VEN.PRODUTO" SET ID_EMBALAGEM = 2)"));
    fl::ui::testing::ModalScript script;
    // Prepared before Atualiza_Tara runs, since the message has to be answered from within that
    // call.
    script.expect(QStringLiteral("MessageBox"), [](QWidget *w) {
        EXPECT_EQ(fl::ui::messageText(w), QStringLiteral("O valor da tara não pode ser menor que zero! Verifique no cadastro do produto os "
                                                         "pesos das embalagens e taras cadastradas!"));
        fl::ui::testing::click(w, QStringLiteral("OK"));
    });
    estacao->Atualiza_Tara();
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(PesagemTest, StandardWeightShowsTheRegisteredNetAndTheTypedWeight)
{
    abre(Modo::Continuo, Transporte::Serial);
    // A tare left over from an earlier weighing. If standard weight still used it, the gross would
    // show 20.000 instead of 19.500.
    estacao->p_tara = 0.5;
    estacao->CheckBox5->setChecked(true);
    // Called directly after the tick, as it is this handler that stops the reading, switches the
    // scale off and ends automatic weighing.
    estacao->CheckBox5Click();
    EXPECT_FALSE(estacao->pesagemAtiva) << "the scale is not read in standard weight";
    EXPECT_FALSE(estacao->b_Liga->isChecked());
    EXPECT_FALSE(estacao->CheckBox2->isChecked());
    EXPECT_EQ(bruto(), QStringLiteral("19.500")); // no tare in the plant: registered net + 0
    EXPECT_EQ(liquido(), QStringLiteral("19.500"));
    enviaVarios(12.34, false, 2);
    EXPECT_EQ(liquido(), QStringLiteral("19.500")) << "frames are ignored";

    estacao->ndtPesoPadrao->setValue(21.0);
    // The typed weight takes effect when the field is left, so the handler is called after setting
    // the value. A weight of 21 makes the station ready, and 0 puts the lamp out again.
    estacao->ndtPesoPadraoExit();
    EXPECT_TRUE(estacao->LedConfirma->ligado());
    EXPECT_TRUE(estacao->BitBtn3->isEnabled());
    EXPECT_EQ(bruto(), QStringLiteral("21.000"));
    EXPECT_EQ(liquido(), QStringLiteral("21.000"));
    estacao->ndtPesoPadrao->setValue(0);
    estacao->ndtPesoPadraoExit();
    EXPECT_FALSE(estacao->LedConfirma->ligado());

    estacao->CheckBox5->setChecked(false);
    // Leaving standard weight switches the scale on again and clears the shown weight, so the
    // typed value cannot pass for a reading.
    estacao->CheckBox5Click();
    EXPECT_TRUE(estacao->pesagemAtiva);
    EXPECT_EQ(bruto(), QStringLiteral("0.000"));
    EXPECT_TRUE(estacao->b_Liga->isChecked());
}

TEST_F(PesagemTest, TheProcessNumberFormatIsLeftAlone)
{
    // Remembered before the station opens and compared twice, once while it runs and once after it
    // is destroyed, since either step could change the shared setting.
    const QChar antes = fl::core::FormatSettings::instance().decimalSeparator;
    abre(Modo::Continuo, Transporte::Serial);
    enviaVarios(0, false, 1);
    // A weight above one thousand would show a group separator if one were used; the station shows
    // "1234.500" without it.
    enviaVarios(1234.5, false, 2);
    EXPECT_EQ(bruto(), QStringLiteral("1234.500"));
    EXPECT_EQ(fl::core::FormatSettings::instance().decimalSeparator, antes);
    estacao.reset();
    EXPECT_EQ(fl::core::FormatSettings::instance().decimalSeparator, antes);
}

TEST_F(PesagemTest, StationWeighingABox)
{
    // Three boxes of this terminal with label times that rise from .40 to .42, so that their order
    // in the summary can be checked. The terminal name is asked from the base class by its full
    // name, because the window member estacao hides that function.
    exec(QStringLiteral(R"(INSERT INTO "TARVO_PCP.LOTE_ENTRADA" (ID_LOTE_ENTRADA, NUMERO_CAIXA, SEQUENCIAL_PRODUTO, PESO, ID_TABELA_PCP,
                             NOME_TERMINAL, DATA_ETIQUETA, PRODUCAO)
                           VALUES (1, '000001201007', 1, 18.214, 10, '%1', 46000.40, 1), (2, '000001202007', 1, 19.02, 10, '%1', 46000.41, 1),
                                  (3, '000001203007', 1, 18.87, 10, '%1', 46000.42, 1))")
             .arg(EstacaoPlantTest::estacao()));
    abre(Modo::Toledo, Transporte::Serial);
    estacao->resize(1280, 760);
    // Without automatic weighing the steady weight is not confirmed, so the station stays in its
    // ready state for the checks and the picture.
    estacao->CheckBox2->setChecked(false);
    estacao->Habilita_Desabilita_Botoes(true);
    estacao->Edit2->setText(QStringLiteral("1001"));
    estacao->Label5->setText(QStringLiteral("PICANHA BOVINA RESFRIADA"));
    estacao->Label22->setText(QStringLiteral("1"));
    estacao->Label16->setText(QStringLiteral("LOTE DESOSSA"));
    estacao->AdrockSpinEdit1->setValue(4);
    estacao->BuscaResumoProducao(QStringLiteral("TARVO"), 10);
    EXPECT_EQ(estacao->modeloResumo->rowCount(), 3);
    // The box labelled last comes first in the list.
    EXPECT_EQ(estacao->modeloResumo->value(0, QStringLiteral("NUMERO_CAIXA")).toString(), QStringLiteral("000001203007"))
        << estacao->modeloResumo->fieldNames().join(QLatin1Char(',')).toStdString();
    enviaVarios(0, false, 1);
    // Two equal readings are what the Toledo routine needs to light the lamp.
    enviaVarios(18.46, false, 2);
    EXPECT_TRUE(estacao->LedConfirma->ligado());
    // The handler is called by hand, so the scale's status lamp is brought up to date without
    // waiting for the timer.
    estacao->Timer1Timer();
    EXPECT_TRUE(estacao->StatusBalanca->ligado());
    EXPECT_EQ(bruto(), QStringLiteral("18.460"));
    const QByteArray pasta = qgetenv("FLOORLINE_SCREENSHOT_DIR");
    if (!pasta.isEmpty()) {
        EXPECT_TRUE(fl::ui::saveScreenshot(estacao.get(), QString::fromLocal8Bit(pasta) + QStringLiteral("/station.png")));
    }
}

} // namespace
