// The workstation configuration loaded from a real plant database.
#include "PlantDb.h"

#include "devices/Rotinas.h"
#include "platform/db/DbError.h"

#include <gtest/gtest.h>

namespace {

// Checks how a workstation's settings are put together from three tables: its PARAMETRO_BALANCA
// row, one of its PARAMETRO_BALANCA_ITEM rows and the BALANCA model that item points to. SetUp
// fills the database, and the fixture's tests call CarregaParametroBalanca and compare the
// returned record field by field. A NULL in the item falls back to the workstation's value or, for
// FORMA_ENVIO_PESO, to the model's, while the scale's name is taken from the model before the
// workstation. The last two tests work without the fixture and cover a failing database and the
// text helpers.
class CarregaParametro : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = std::make_unique<PlantDb>();
        // Only item 100 refers to this model. The lower-case name and routine show the conversion
        // to "TOLEDO PRIX" and "T", and FORMA_ENVIO_PESO 2 is what item 100 receives in place of
        // its own NULL.
        db->exec(QStringLiteral("INSERT INTO TARVO_PCP.BALANCA (ID_BALANCA, NOME_MODELO_BALANCA, ROTINA, FORMA_ENVIO_PESO, "
                                "POSICAO_INICIO_SEQ_PESAGEM, TAMANHO_SEQ_PESAGEM) VALUES (1, 'toledo prix', 't', 2, 3, 4)"));
        // Many values are chosen to exercise a conversion: 'ST' is cut to one character, 2.4 is
        // read as a whole number, 'com1' becomes upper case, and the parity and flow texts vary in
        // case and accent. Values match columns by position, so a column added to or moved in the
        // first list needs the same change in the second.
        db->exec(QString::fromUtf8(
            "INSERT INTO TARVO_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, BALANCA, "
            "ARMAZENA_BUFFER, BITS_DADOS, BITS_PARADA, BITS_SEGUNDOS, CARACTER_ESTAB, CARACTER_ZERADA, "
            "CASAS_DECIMAIS_ARREDONDA_PESO, CONTROLE_FLUXO, FIM_STRING, INICIO_STRING, INTERVALO_PESO, "
            "MASCARA_STRING_PESO, NUMERO_DECIMAIS, PARIDADE, PORTA, POSICOES_ESTAB, POSICOES_PESO, "
            "QUANTIDADE_VERIFICACAO_PESO, SLEEP, TAMANHO_STRING, UTILIZA_ESTABILIZACAO_BALANCA, "
            "VARIACAO_VERIFICACAO_PESO, UTILIZA_ESTABILIZACAO_BALANCAO, TROCAR_PROD_BALANCA_ZERADA, TERMINAL_DIF, "
            "PORTA_LEITOR, TIPO_LEITOR, STRING_INICIO_LEITOR, STRING_FIM_LEITOR, BITS_SEGUNDOS_LEITOR, "
            "BITS_DADOS_LEITOR, BITS_PARADA_LEITOR, PARIDADE_LEITOR, CONTROLE_FLUXO_LEITOR, "
            "ENVIAR_FEEDBACK_LEITOR_SERIAL, ATIVA_LEITOR_2, PORTA_LEITOR_2, TIPO_LEITOR_2, STRING_INICIO_LEITOR_2, "
            "STRING_FIM_LEITOR_2, BITS_SEGUNDOS_LEITOR_2, BITS_DADOS_LEITOR_2, BITS_PARADA_LEITOR_2, "
            "PARIDADE_LEITOR_2, CONTROLE_FLUXO_LEITOR_2, ENV_FEEDBACK_LEITOR_SERIAL_2, PORTA_LEITOR_PH, "
            "TIPO_LEITOR_PH, BITS_SEGUNDOS_LEITOR_PH, BITS_DADOS_LEITOR_PH, BITS_PARADA_LEITOR_PH, "
            "PARIDADE_LEITOR_PH, CONTROLE_FLUXO_LEITOR_PH, UTILIZA_LEITOR_PH, STRING_INICIO_LEITOR_PH, "
            "STRING_FIM_LEITOR_PH, TAMANHO_MEDICAO_PH, POSICAO_INICIO_MEDICAO_PH, NUMERO_DECIMAIS_MEDICAO_PH, "
            "USA_SPOOL_IMPRESSAO_ETIQUETA, TERMINAL_SEM_PORTA_SERIAL, UTILIZA_RFID, EQUIP_CLAS_CONFIRMACAO_AUTO, "
            "EQUIP_CLAS_CARC_INI_STR, EQUIP_CLAS_CARC_FIM_STR, EQUIP_CLAS_PORTA, EQUIP_CLAS_BITS_SEGUNDOS, "
            "EQUIP_CLAS_BITS_DADOS, EQUIP_CLAS_BITS_PARADA, EQUIP_CLAS_PARIDADE, EQUIP_CLAS_CONTROLE_FLUXO, "
            "EQUIP_CLAS_INICIO_TOUCINHO, EQUIP_CLAS_TAMANHO_TOUCINHO, EQUIP_CLAS_INICIO_LOMBO, "
            "EQUIP_CLAS_TAMANHO_LOMBO, EQUIP_CLAS_INICIO_PCM, EQUIP_CLAS_TAMANHO_PCM, PORTA_IMPRESSORA_1, "
            "PORTA_IMPRESSORA_2) VALUES ("
            "10, 1, 'EXPEDICAO01', 'modelo estacao', "
            "1, 7, 1.5, 4800, 'ST', 'ZX', "
            "2, 'hardware', 13, 2, 250, "
            "'###0.000', 3, 'par', 'com1', 2, 4, "
            "3, 150, 6, NULL, "
            "2.4, 0, 1, 5, "
            "'com4', 'S', ']', '#13#10', 19200, "
            "7, 2, 'ÍMPAR', 'XON', "
            "1, 1, 'com5', 'S', '[', "
            "'@', 2400, 6, 1.5, "
            "'IMPAR', 'software', 3, 'com6', "
            "'S', 1200, 5, 2, "
            "NULL, 'Nenhum', 1, '<', "
            "'>', 4, 11, 1, "
            "1, 0, 1, 2, "
            "'{', '}', 'com9', 38400, "
            "8, 1, 'marca', 'HARDWARE', "
            "10, 3, 14, 4, 19, 5, 'LPT1', "
            "'COM11')"));
        // Item 100 is not the default (PADRAO 0) and is reached only by passing its id. Its NULL
        // FORMA_ENVIO_PESO falls back to the model, and its unset VARIACAO_VERIFICACAO_PESO to the
        // workstation.
        db->exec(QStringLiteral(
            "INSERT INTO TARVO_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, "
            "PADRAO, COMUNICACAO, PORTA, BITS_SEGUNDOS, FORMA_ENVIO_PESO, COMANDO_LEITURA_BALANCA, "
            "PROTOCOLO_CAPTURA_PESO, DETECTAR_PORTA_SERIAL, TAMANHO_BUFFER, CARACTER_ESTAB) "
            "VALUES (100, 10, 1, 0, 'S', 'com2', 9600, NULL, 5, 2, 0, 17, 'E')"));
        // Item 101 points to model 99, which has no BALANCA row, and leaves PORTA NULL, so both
        // fallbacks to the workstation, for the name and for the port, are exercised.
        db->exec(QStringLiteral(
            "INSERT INTO TARVO_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, ID_PARAMETRO_BALANCA, ID_BALANCA, "
            "PADRAO, COMUNICACAO, PORTA, IP, IP_PORTA, PROTOCOLO_CAPTURA_PESO, DETECTAR_PORTA_SERIAL, "
            "VARIACAO_VERIFICACAO_PESO) "
            "VALUES (101, 10, 99, NULL, 'I', NULL, '10.0.0.5', 40001, 1, 1, 3.9)"));
        // Workstation 20 has no items at all, while workstation 30 below has one that is not the
        // default. The loader treats them differently: 20 loads, 30 does not.
        db->exec(QStringLiteral("INSERT INTO TARVO_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, "
                                "PORTA, TIPO_LEITOR) VALUES (20, 1, 'SEMBALANCA', 'COM3', 'T')"));
        db->exec(QStringLiteral("INSERT INTO TARVO_PCP.PARAMETRO_BALANCA (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO) "
                                "VALUES (30, 1, 'SOPADRAO0')"));
        db->exec(QStringLiteral("INSERT INTO TARVO_PCP.PARAMETRO_BALANCA_ITEM (ID_PARAMETRO_BALANCA_ITEM, "
                                "ID_PARAMETRO_BALANCA, PADRAO, PORTA) VALUES (300, 30, 0, 'COM1')"));
    }

    std::unique_ptr<PlantDb> db;
};

} // namespace

// No item id is passed, so the loader has to pick the default item, which is 101 and not the
// lower-numbered 100.
TEST_F(CarregaParametro, DefaultItemOverWorkstationOverModel)
{
    const TParametrizacaoPeriferico r = CarregaParametroBalanca(1, QStringLiteral("EXPEDICAO01"));
    ASSERT_TRUE(r.Parametrizado);
    // Item 101 (PADRAO NULL counts as default); its model row is missing.
    EXPECT_EQ(r.id_parametro_balanca_item.toDouble(), 101.0);
    EXPECT_EQ(r.id_parametro_balanca.toDouble(), 10.0);
    // With no model row to supply ROTINA, the routine becomes "G".
    EXPECT_EQ(r.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(r.Balanca, QStringLiteral("MODELO ESTACAO"));
    EXPECT_EQ(r.PortaComunicacao, QStringLiteral("COM1")); // item NULL: the workstation's, upper case
    EXPECT_EQ(r.BitsSegundos, 4800);
    // The fraction is cut off, not rounded: rounding 3.9 would give 4.
    EXPECT_EQ(r.VariacaoVerificacaoPeso, 3.0);               // item 3.9 read as a whole number
    // TAMANHO_BUFFER is unset in item 101; the 17 belongs to item 100 and must not appear here.
    EXPECT_EQ(r.TamanhoBuffer, 0);
    EXPECT_EQ(r.FormaEnvioPeso, 0);                            // neither item nor model
    EXPECT_EQ(r.balancaComunicacao, QStringLiteral("I"));
    EXPECT_EQ(r.balancaIP, QStringLiteral("10.0.0.5"));
    // 40001 is above 32767, the largest signed 16-bit value, so the port is read through
    // balancaPortaTcp() and not straight from the field.
    EXPECT_EQ(r.balancaPortaTcp(), 40001);                     // survives the 16-bit field
    EXPECT_EQ(r.detectar_porta_serial, 1);
    // PROTOCOLO_CAPTURA_PESO feeds both protocol fields: 1 in item 101, 2 in item 100.
    EXPECT_EQ(r.protocoloBalancaPrix, 1);
    EXPECT_EQ(r.protocoloCapturaPeso, 1);
}

// An id passed as the third argument selects that item whatever its PADRAO says.
TEST_F(CarregaParametro, ChosenItemOverridesAndModelValues)
{
    const TParametrizacaoPeriferico r = CarregaParametroBalanca(1, QStringLiteral("EXPEDICAO01"), 100);
    ASSERT_TRUE(r.Parametrizado);
    EXPECT_EQ(r.id_parametro_balanca_item.toDouble(), 100.0);
    EXPECT_EQ(r.Balanca, QStringLiteral("TOLEDO PRIX"));
    EXPECT_EQ(r.TipoRotinaBalanca, QStringLiteral("T"));
    EXPECT_EQ(r.PortaComunicacao, QStringLiteral("COM2"));
    EXPECT_EQ(r.BitsSegundos, 9600);
    // The item's 'E' replaces the workstation's 'ST', which would have given "S".
    EXPECT_EQ(r.CaracterEstab, QStringLiteral("E"));
    EXPECT_EQ(r.TamanhoBuffer, 17);
    EXPECT_EQ(r.FormaEnvioPeso, 2);                // model's, the item has none
    // This field and the next come from the model's POSICAO_INICIO_SEQ_PESAGEM and
    // TAMANHO_SEQ_PESAGEM.
    EXPECT_EQ(r.PosicaoInicioIndicadorPesagem, 3);
    EXPECT_EQ(r.TamanhoIndicadorPesagem, 4);
    // Filled from the item's COMANDO_LEITURA_BALANCA.
    EXPECT_EQ(r.ComandoLeituraPrix, 5);
    EXPECT_EQ(r.protocoloBalancaPrix, 2);
    EXPECT_EQ(r.protocoloCapturaPeso, 2);
    EXPECT_EQ(r.VariacaoVerificacaoPeso, 2.0);     // workstation's 2.4
    EXPECT_EQ(r.detectar_porta_serial, 0);

    // An unknown item id fails the whole load, although the workstation exists; the default item
    // is not used in its place.
    EXPECT_FALSE(CarregaParametroBalanca(1, QStringLiteral("EXPEDICAO01"), 999).Parametrizado);
}

// The default item 101 is in effect here as well, but it sets none of the columns checked below,
// so the values show what row 10 delivers. Fields that both levels can supply are covered by the
// two tests above.
TEST_F(CarregaParametro, EveryWorkstationColumnReachesItsField)
{
    const TParametrizacaoPeriferico r = CarregaParametroBalanca(1, QStringLiteral("EXPEDICAO01"));
    EXPECT_TRUE(r.ArmazenaBuffer);
    EXPECT_EQ(r.BitsDados, 7);
    EXPECT_EQ(r.BitsParada, 1.5);
    EXPECT_EQ(r.CaracterEstab, QStringLiteral("S")); // "ST": first character
    // Comes from CARACTER_ZERADA: "ZX" is cut to its first character as well.
    EXPECT_EQ(r.CaracterOsc, QStringLiteral("Z"));
    EXPECT_EQ(r.ControleFluxo, cfHardware);
    // FIM_STRING and INICIO_STRING hold character codes: 13 is CR and 2 is STX.
    EXPECT_EQ(r.CaracterFim, 13);
    EXPECT_EQ(r.CaracterInicio, 2);
    EXPECT_EQ(r.IntervaloPeso, 250);
    EXPECT_EQ(r.MascaraStringPeso, QStringLiteral("###0.000"));
    EXPECT_EQ(r.NumeroDecimais, 3);
    EXPECT_EQ(r.Paridade, ppPar); // "par" in lower case
    EXPECT_EQ(r.PosicoesInicioEstab, 2);
    EXPECT_EQ(r.PosicoesInicioPeso, 4);
    EXPECT_EQ(r.QuantidadeVerificacaoPeso, 3);
    // Filled from the SLEEP column.
    EXPECT_EQ(r.TempoEspera, 150);
    EXPECT_EQ(r.TamanhoString, 6);
    EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 0); // both NULL in a found row: 0
    // This column is inserted as 0, whereas UTILIZA_ESTABILIZACAO_BALANCA is inserted as NULL;
    // both read as 0.
    EXPECT_EQ(r.UtilizaEstabilizacaoBalancao, 0);
    EXPECT_EQ(r.trocarProdBalancaZerada, 1);
    EXPECT_EQ(r.terminalDIF, 5);

    EXPECT_EQ(r.PortaComunicacaoLeitor, QStringLiteral("COM4"));
    EXPECT_EQ(r.TipoLeitor, QStringLiteral("S"));
    EXPECT_EQ(r.StringInicioLeitor, QStringLiteral("]"));
    // Kept as written: the loader does not turn the text into control characters.
    EXPECT_EQ(r.StringFimLeitor, QStringLiteral("#13#10"));
    EXPECT_EQ(r.BitsSegundosLeitor, 19200);
    EXPECT_EQ(r.BitsDadosLeitor, 7);
    EXPECT_EQ(r.BitsParadaLeitor, 2.0);
    EXPECT_EQ(r.ParidadeLeitor, ppImpar);          // "ÍMPAR" with the accent
    // A flow control text that is not recognised counts as none.
    EXPECT_EQ(r.ControleFluxoLeitor, cfNenhum);    // "XON"
    EXPECT_EQ(r.EnviarFeedBackLeitorSerial, 1);

    EXPECT_EQ(r.AtivaLeitor2, 1);
    EXPECT_EQ(r.PortaComunicacaoLeitor2, QStringLiteral("COM5"));
    EXPECT_EQ(r.TipoLeitor2, QStringLiteral("S"));
    EXPECT_EQ(r.StringInicioLeitor2, QStringLiteral("["));
    EXPECT_EQ(r.StringFimLeitor2, QStringLiteral("@"));
    EXPECT_EQ(r.BitsSegundosLeitor2, 2400);
    EXPECT_EQ(r.BitsDadosLeitor2, 6);
    EXPECT_EQ(r.BitsParadaLeitor2, 1.5);
    // An unrecognised parity text ends as ppEspaco, so the accent alone separates this result from
    // ppImpar.
    EXPECT_EQ(r.ParidadeLeitor2, ppEspaco);        // "IMPAR" without the accent
    EXPECT_EQ(r.ControleFluxoLeitor2, cfSoftware);
    EXPECT_EQ(r.EnviarFeedBackLeitorSerial2, 3);

    EXPECT_EQ(r.PortaComunicacaoLeitorPH, QStringLiteral("COM6"));
    EXPECT_EQ(r.TipoLeitorPH, QStringLiteral("S"));
    EXPECT_EQ(r.BitsSegundosLeitorPH, 1200);
    EXPECT_EQ(r.BitsDadosLeitorPH, 5);
    EXPECT_EQ(r.BitsParadaLeitorPH, 2.0);
    // NULL takes the same fallback as an unknown text. A row that is not found leaves ppNenhum
    // instead.
    EXPECT_EQ(r.ParidadeLeitorPH, ppEspaco);       // NULL
    EXPECT_EQ(r.ControleFluxoLeitorPH, cfNenhum);
    // Filled from UTILIZA_LEITOR_PH, the flag that also reserves the pH meter's port during the
    // port search.
    EXPECT_EQ(r.TerminalPossuiLeitorPH, 1);
    EXPECT_EQ(r.StringInicioLeitorPH, QStringLiteral("<"));
    EXPECT_EQ(r.StringFimLeitorPH, QStringLiteral(">"));
    EXPECT_EQ(r.TamanhoMedicaoPH, 4);
    EXPECT_EQ(r.PosicaoInicioMedicaoPH, 11);
    EXPECT_EQ(r.NumeroDecimaisMedicaoPH, 1);

    EXPECT_TRUE(r.UsaSpoolImpressaoEtiqueta);
    EXPECT_EQ(r.TerminalSemPortaSerial, 0);
    EXPECT_EQ(r.utilizaRFID, 1);
    EXPECT_FALSE(r.EquipClasConfirmacaoAuto);      // 2 is not 1
    EXPECT_EQ(r.EquipClasCarcIniStr, QStringLiteral("{"));
    EXPECT_EQ(r.EquipClasCarcFimStr, QStringLiteral("}"));
    EXPECT_EQ(r.EquipClasPortaComunicacao, QStringLiteral("COM9"));
    EXPECT_EQ(r.EquipClasBitsSegundos, 38400);
    EXPECT_EQ(r.EquipClasBitsDados, 8);
    EXPECT_EQ(r.EquipClasBitsParada, 1.0);
    EXPECT_EQ(r.EquipClasParidade, ppMarca);
    EXPECT_EQ(r.EquipClasControleFluxo, cfHardware);
    // The three start and length pairs use six different numbers (10, 3, 14, 4, 19, 5), so two
    // swapped columns would show up.
    EXPECT_EQ(r.PosicaoInicialToucinho, 10);
    EXPECT_EQ(r.TamanhoToucinho, 3);
    EXPECT_EQ(r.PosicaoInicialLombo, 14);
    EXPECT_EQ(r.TamanhoLombo, 4);
    // Filled from EQUIP_CLAS_INICIO_PCM, and the length after it from EQUIP_CLAS_TAMANHO_PCM.
    EXPECT_EQ(r.PosicaoCarneMagra, 19);
    EXPECT_EQ(r.TamanhoCarneMagra, 5);
    EXPECT_EQ(r.portaImpressora1, QStringLiteral("LPT1"));
    EXPECT_EQ(r.portaImpressora2, QStringLiteral("COM11"));
}

// Having no item is not an error: the port comes from the workstation's own row, the routine falls
// back to "G", the item id stays 0 and the communication type stays empty.
TEST_F(CarregaParametro, WorkstationWithoutScaleItemsStillLoads)
{
    const TParametrizacaoPeriferico r = CarregaParametroBalanca(1, QStringLiteral("SEMBALANCA"));
    ASSERT_TRUE(r.Parametrizado);
    EXPECT_EQ(r.PortaComunicacao, QStringLiteral("COM3"));
    EXPECT_EQ(r.TipoRotinaBalanca, QStringLiteral("G"));
    EXPECT_EQ(r.TipoLeitor, QStringLiteral("T"));
    EXPECT_EQ(r.id_parametro_balanca_item.toDouble(), 0.0);
    EXPECT_EQ(r.balancaComunicacao, QString());
}

TEST_F(CarregaParametro, MissingRowGivesTheDefaults)
{
    // Three ways to find nothing: an unknown station, a known station under another company, and a
    // station whose item is ruled out by PADRAO 0. The last differs from a station without items,
    // which does load.
    for (const auto &[empresa, estacao] : {std::pair{1, "NAOEXISTE"}, std::pair{2, "EXPEDICAO01"},
                                           std::pair{1, "SOPADRAO0"} /* its only item is not the default */}) {
        const TParametrizacaoPeriferico r = CarregaParametroBalanca(empresa, QString::fromLatin1(estacao));
        EXPECT_FALSE(r.Parametrizado) << estacao;
        // The default is 1, the opposite of what a NULL column gives in a found row. Changing
        // either side alters what an unconfigured workstation gets.
        EXPECT_EQ(r.UtilizaEstabilizacaoBalanca, 1);
        EXPECT_EQ(r.UtilizaEstabilizacaoBalancao, 1);
        EXPECT_TRUE(r.TipoLeitor.isEmpty());
        EXPECT_TRUE(r.PortaComunicacao.isEmpty());
        EXPECT_EQ(r.id_parametro_balanca_item.toInt(), 0);
        EXPECT_EQ(r.Paridade, ppNenhum);
    }
}

// A plain TEST without the fixture, so it creates no PlantDb. The failure has to reach the caller
// as DbError and must not look like a missing row, which returns a record with Parametrizado
// false.
TEST(CarregaParametroSemBanco, DatabaseErrorsPropagate)
{
    EXPECT_THROW(CarregaParametroBalanca(1, QStringLiteral("X")), fl::db::DbError);
}

TEST(RotinasTexto, SomenteDigitosAndParityTexts)
{
    EXPECT_EQ(SomenteDigitos(QStringLiteral("12,345 kg")), QStringLiteral("12345"));
    EXPECT_EQ(SomenteDigitos(QString()), QString());
    // Sign and decimal point are dropped along with the superscripts, so the result is a string of
    // digits and not the same number: -0.5 becomes "05".
    EXPECT_EQ(SomenteDigitos(QStringLiteral("-0.5²³")), QStringLiteral("05"));
    EXPECT_EQ(SomenteDigitos(QStringLiteral("٣4")), QStringLiteral("4")); // other scripts' digits drop

    // Case is ignored, also for the accented Í, but accents and blanks count: "IMPAR" and " PAR"
    // are not recognised. Such texts give ppEspaco, the same result as "ESPAÇO" itself.
    const std::pair<const char *, TParidadePeriferico> parities[] = {
        {"NENHUM", ppNenhum}, {"nenhum", ppNenhum}, {"Par", ppPar}, {"ímpar", ppImpar}, {"IMPAR", ppEspaco},
        {"Marca", ppMarca}, {"ESPAÇO", ppEspaco}, {"", ppEspaco}, {" PAR", ppEspaco},
    };
    for (const auto &[text, want] : parities)
        EXPECT_EQ(ParidadeDoTexto(QString::fromUtf8(text)), want) << text;
    // The fallback differs from the one for parity: an unknown or empty text means no flow
    // control.
    const std::pair<const char *, TControleFluxo> flows[] = {
        {"NENHUM", cfNenhum}, {"hardware", cfHardware}, {"Software", cfSoftware}, {"XON", cfNenhum}, {"", cfNenhum},
    };
    for (const auto &[text, want] : flows)
        EXPECT_EQ(ControleFluxoDoTexto(QString::fromUtf8(text)), want) << text;
}
