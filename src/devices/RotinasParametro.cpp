// Loading the workstation's peripheral configuration from the plant database.
#include "devices/Rotinas.h"

#include "platform/db/Query.h"

namespace {

// The scale columns an item may override; the workstation row gives the rest.
const char *const kColunasItemOuEstacao[] = {
    "ARMAZENA_BUFFER", "BITS_DADOS", "BITS_PARADA", "BITS_SEGUNDOS", "CARACTER_ESTAB", "CARACTER_ZERADA",
    "CASAS_DECIMAIS_ARREDONDA_PESO", "CONTROLE_FLUXO", "FIM_STRING", "INICIO_STRING", "INTERVALO_PESO",
    "MASCARA_STRING_PESO", "NUMERO_DECIMAIS", "PARIDADE", "PORTA", "POSICOES_ESTAB", "POSICOES_PESO",
    "QUANTIDADE_VERIFICACAO_PESO", "SLEEP", "TAMANHO_STRING", "UTILIZA_ESTABILIZACAO_BALANCA",
    "VARIACAO_VERIFICACAO_PESO",
};

// Reader, pH, classification, printer and flag columns: the workstation row only.
const char *const kColunasEstacao[] = {
    "PORTA_LEITOR", "TIPO_LEITOR", "STRING_INICIO_LEITOR", "STRING_FIM_LEITOR", "BITS_SEGUNDOS_LEITOR",
    "BITS_DADOS_LEITOR", "BITS_PARADA_LEITOR", "Paridade_Leitor", "Controle_Fluxo_Leitor",
    "ENVIAR_FEEDBACK_LEITOR_SERIAL", "ATIVA_LEITOR_2", "PORTA_LEITOR_2", "TIPO_LEITOR_2",
    "STRING_INICIO_LEITOR_2", "STRING_FIM_LEITOR_2", "BITS_SEGUNDOS_LEITOR_2", "BITS_DADOS_LEITOR_2",
    "BITS_PARADA_LEITOR_2", "Paridade_Leitor_2", "Controle_Fluxo_Leitor_2", "ENV_FEEDBACK_LEITOR_SERIAL_2",
    "PORTA_LEITOR_PH", "TIPO_LEITOR_PH", "BITS_SEGUNDOS_LEITOR_PH", "BITS_DADOS_LEITOR_PH",
    "BITS_PARADA_LEITOR_PH", "Paridade_Leitor_PH", "Controle_Fluxo_Leitor_PH", "UTILIZA_LEITOR_PH",
    "STRING_INICIO_LEITOR_PH", "STRING_FIM_LEITOR_PH", "TAMANHO_MEDICAO_PH", "POSICAO_INICIO_MEDICAO_PH",
    "NUMERO_DECIMAIS_MEDICAO_PH", "USA_SPOOL_IMPRESSAO_ETIQUETA", "TERMINAL_SEM_PORTA_SERIAL", "UTILIZA_RFID",
    "EQUIP_CLAS_CONFIRMACAO_AUTO", "EQUIP_CLAS_CARC_INI_STR", "EQUIP_CLAS_CARC_FIM_STR", "EQUIP_CLAS_PORTA",
    "EQUIP_CLAS_BITS_SEGUNDOS", "EQUIP_CLAS_BITS_DADOS", "EQUIP_CLAS_BITS_PARADA", "EQUIP_CLAS_PARIDADE",
    "EQUIP_CLAS_CONTROLE_FLUXO", "EQUIP_CLAS_INICIO_TOUCINHO", "EQUIP_CLAS_TAMANHO_TOUCINHO",
    "EQUIP_CLAS_INICIO_LOMBO", "EQUIP_CLAS_TAMANHO_LOMBO", "EQUIP_CLAS_INICIO_PCM", "EQUIP_CLAS_TAMANHO_PCM",
    "PORTA_IMPRESSORA_1", "PORTA_IMPRESSORA_2", "UTILIZA_ESTABILIZACAO_BALANCAO", "TROCAR_PROD_BALANCA_ZERADA",
    "TERMINAL_DIF", "ID_PARAMETRO_BALANCA",
};

// Builds the query that layers an item's settings over its workstation's. Each expression carries
// its column name as alias, because CarregaParametroBalanca reads the fields by those names. Both
// forms of the WHERE clause contain the same three parameters, so the caller binds them alike.
void montaSql(fl::db::Query &q, bool itemInformado)
{
    q.addLine(QStringLiteral("SELECT /*ROTINASBALANCA*/"));
    // The item's value wins and the workstation's fills in for a null. One arg() call replaces
    // every %1, so BITS_DADOS becomes "NVL(PBI.BITS_DADOS, P.BITS_DADOS) BITS_DADOS,".
    for (const char *coluna : kColunasItemOuEstacao)
        q.addLine(QStringLiteral("       NVL(PBI.%1, P.%1) %1,").arg(QLatin1String(coluna)));
    // B has no values when the workstation has no item or the item names no scale; the model then
    // comes from the workstation row and the routine becomes 'G'.
    q.addLine(QStringLiteral("       NVL(B.NOME_MODELO_BALANCA, P.BALANCA) NOME_MODELO_BALANCA,"));
    q.addLine(QStringLiteral("       NVL(B.ROTINA, 'G') ROTINA,"));
    // No workstation fallback here: an item without a buffer size, or no item at all, gives 0.
    q.addLine(QStringLiteral("       NVL(PBI.TAMANHO_BUFFER,0) TAMANHO_BUFFER,"));
    // These three fall back to the scale model's row instead of the workstation's.
    for (const char *coluna : {"FORMA_ENVIO_PESO", "POSICAO_INICIO_SEQ_PESAGEM", "TAMANHO_SEQ_PESAGEM"})
        q.addLine(QStringLiteral("       NVL(PBI.%1, B.%1) %1,").arg(QLatin1String(coluna)));
    // Taken from the item alone, so they are null when the outer join finds no item.
    for (const char *coluna : {"COMANDO_LEITURA_BALANCA", "PROTOCOLO_CAPTURA_PESO", "COMUNICACAO",
                               "id_parametro_balanca_item", "detectar_porta_serial", "IP", "IP_PORTA"})
        q.addLine(QStringLiteral("       PBI.%1,").arg(QLatin1String(coluna)));
    // The last column must go without a comma, since FROM follows it. Taking the index from the
    // array's size lets columns be added at the end without touching the loop.
    const int ultima = static_cast<int>(std::size(kColunasEstacao)) - 1;
    for (int i = 0; i <= ultima; ++i)
        q.addLine(QStringLiteral("       P.%1%2").arg(QLatin1String(kColunasEstacao[i]),
                                                     i == ultima ? QString() : QStringLiteral(",")));
    q.addLine(QStringLiteral("  FROM TARVO_PCP.PARAMETRO_BALANCA P,"));
    q.addLine(QStringLiteral("       TARVO_PCP.PARAMETRO_BALANCA_ITEM PBI,"));
    q.addLine(QStringLiteral("       TARVO_PCP.BALANCA B"));
    // The (+) marks make both joins outer: a workstation without items still yields a row, with
    // the PBI and B columns null, and so does an item without a scale.
    q.addLine(QStringLiteral(" WHERE PBI.ID_BALANCA = B.ID_BALANCA(+)"));
    q.addLine(QStringLiteral("   AND P.ID_PARAMETRO_BALANCA = PBI.ID_PARAMETRO_BALANCA(+)"));
    q.addLine(QStringLiteral("   AND P.ESTACAO = :NOME_ESTACAO"));
    q.addLine(QStringLiteral("   AND P.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    if (itemInformado) {
        // This test has no (+), so it undoes the outer join: an item number that does not belong
        // to this workstation gives no row, not the workstation's own settings.
        q.addLine(QStringLiteral("   AND PBI.ID_PARAMETRO_BALANCA_ITEM = :ITEM_BALANCA"));
    } else {
        // A null PADRAO counts as default. That also lets through the row of a workstation without
        // items, whose PBI columns are all null.
        q.addLine(QStringLiteral("   AND NVL(PBI.PADRAO,1) = 1"));
        // Always true for the 0 bound here (0 = 0). It keeps ITEM_BALANCA in the text so that the
        // caller can set the parameter in either form.
        q.addLine(QStringLiteral("   AND :ITEM_BALANCA = :ITEM_BALANCA"));
    }
}

} // namespace

// Starts from a default-built record and overwrites it from the first row of the query. Nothing is
// caught here, so a database error leaves no half-filled record with the caller.
TParametrizacaoPeriferico CarregaParametroBalanca(int empresa, const QString &estacao, int itemBalanca)
{
    TParametrizacaoPeriferico r;

    fl::db::Query q(QStringLiteral("Data_Base"));
    // Item 0 means "not informed" and selects the default-item form; any other number is looked up
    // as it is.
    montaSql(q, itemBalanca != 0);
    q.param(QStringLiteral("NOME_ESTACAO")).setText(estacao);
    q.param(QStringLiteral("CODIGO_EMPRESA")).setInteger(empresa);
    q.param(QStringLiteral("ITEM_BALANCA")).setInteger(itemBalanca);
    q.open();
    if (q.eof())
        return r;

    // These helpers capture the query by reference and read its current row, so they hold only
    // while q is open on that row. The names passed must match the aliases made by montaSql.
    auto inteiro = [&](const char *c) { return static_cast<qint32>(q.field(QLatin1String(c)).asInteger()); };
    // Narrows to 16 bits: 32767 is the largest value kept unchanged, and 40000 is stored as
    // -25536.
    auto curto = [&](const char *c) { return static_cast<qint16>(q.field(QLatin1String(c)).asInteger()); };
    auto real = [&](const char *c) { return q.field(QLatin1String(c)).asFloat(); };
    auto texto = [&](const char *c) { return q.field(QLatin1String(c)).asString(); };
    // Upper case makes "com3" and "COM3" load as the same port name.
    auto maiusculo = [&](const char *c) { return texto(c).toUpper(); };
    // Exactly 1 is true; any other number, 2 included, is false.
    auto logico = [&](const char *c) { return q.field(QLatin1String(c)).asInteger() == 1; };
    // Case does not matter ("Ímpar" gives ppImpar), but a text that is not recognised, an empty
    // one included, gives ppEspaco, not ppNenhum.
    auto paridade = [&](const char *c) { return ParidadeDoTexto(texto(c)); };
    // Here an unrecognised or empty text gives cfNenhum.
    auto fluxo = [&](const char *c) { return ControleFluxoDoTexto(texto(c)); };

    // Set once a row is known to exist. The opening routines use it to choose between this record
    // and the settings saved in PORT.INI.
    r.Parametrizado = true;
    r.ArmazenaBuffer = logico("ARMAZENA_BUFFER");
    r.Balanca = maiusculo("NOME_MODELO_BALANCA");
    r.TipoRotinaBalanca = maiusculo("ROTINA");
    r.PortaComunicacao = maiusculo("PORTA");
    r.TempoEspera = inteiro("SLEEP");
    // Just the first character is kept; an empty column leaves an empty string.
    r.CaracterEstab = texto("CARACTER_ESTAB").left(1);
    // The field's name differs from its column: the value comes from CARACTER_ZERADA.
    r.CaracterOsc = texto("CARACTER_ZERADA").left(1);
    r.MascaraStringPeso = texto("MASCARA_STRING_PESO");
    // Two columns that differ by one letter: BALANCA can be overridden by the item, while BALANCAO
    // comes from the workstation row alone.
    r.UtilizaEstabilizacaoBalanca = inteiro("UTILIZA_ESTABILIZACAO_BALANCA");
    r.UtilizaEstabilizacaoBalancao = inteiro("UTILIZA_ESTABILIZACAO_BALANCAO");
    r.TamanhoBuffer = inteiro("TAMANHO_BUFFER");
    r.TamanhoString = inteiro("TAMANHO_STRING");
    r.NumeroDecimais = inteiro("NUMERO_DECIMAIS");
    // The scale's start and end markers are read as numbers, whereas the readers' markers below
    // are kept as text.
    r.CaracterInicio = inteiro("INICIO_STRING");
    r.CaracterFim = inteiro("FIM_STRING");
    r.PosicoesInicioPeso = inteiro("POSICOES_PESO");
    r.PosicoesInicioEstab = inteiro("POSICOES_ESTAB");
    r.QuantidadeVerificacaoPeso = inteiro("QUANTIDADE_VERIFICACAO_PESO");
    r.VariacaoVerificacaoPeso = inteiro("VARIACAO_VERIFICACAO_PESO");
    r.BitsSegundos = inteiro("BITS_SEGUNDOS");
    r.BitsDados = inteiro("BITS_DADOS");
    // Read as a real number because 1.5 stop bits is a valid setting that bitsParada tells apart
    // from 1 and 2.
    r.BitsParada = real("BITS_PARADA");
    r.Paridade = paridade("PARIDADE");
    r.ControleFluxo = fluxo("CONTROLE_FLUXO");
    r.IntervaloPeso = inteiro("INTERVALO_PESO");

    r.PortaComunicacaoLeitor = maiusculo("PORTA_LEITOR");
    // Kept in its stored case. Port detection compares it with a capital "S" to decide whether the
    // reader holds a serial port.
    r.TipoLeitor = texto("TIPO_LEITOR");
    r.StringInicioLeitor = texto("STRING_INICIO_LEITOR");
    r.StringFimLeitor = texto("STRING_FIM_LEITOR");
    r.BitsSegundosLeitor = inteiro("BITS_SEGUNDOS_LEITOR");
    r.BitsDadosLeitor = inteiro("BITS_DADOS_LEITOR");
    r.BitsParadaLeitor = real("BITS_PARADA_LEITOR");
    r.ParidadeLeitor = paridade("Paridade_Leitor");
    r.ControleFluxoLeitor = fluxo("Controle_Fluxo_Leitor");
    r.EnviarFeedBackLeitorSerial = inteiro("ENVIAR_FEEDBACK_LEITOR_SERIAL");
    // These three describe the scale, not the reader: they come from the item or, failing that,
    // the scale model.
    r.FormaEnvioPeso = inteiro("FORMA_ENVIO_PESO");
    r.PosicaoInicioIndicadorPesagem = inteiro("POSICAO_INICIO_SEQ_PESAGEM");
    r.TamanhoIndicadorPesagem = inteiro("TAMANHO_SEQ_PESAGEM");

    // Detection avoids the second reader's port when this is 1 and TipoLeitor2 is "S".
    r.AtivaLeitor2 = inteiro("ATIVA_LEITOR_2");
    r.PortaComunicacaoLeitor2 = maiusculo("PORTA_LEITOR_2");
    r.TipoLeitor2 = texto("TIPO_LEITOR_2");
    r.StringInicioLeitor2 = texto("STRING_INICIO_LEITOR_2");
    r.StringFimLeitor2 = texto("STRING_FIM_LEITOR_2");
    r.BitsSegundosLeitor2 = inteiro("BITS_SEGUNDOS_LEITOR_2");
    r.BitsDadosLeitor2 = inteiro("BITS_DADOS_LEITOR_2");
    r.BitsParadaLeitor2 = real("BITS_PARADA_LEITOR_2");
    r.ParidadeLeitor2 = paridade("Paridade_Leitor_2");
    r.ControleFluxoLeitor2 = fluxo("Controle_Fluxo_Leitor_2");
    r.EnviarFeedBackLeitorSerial2 = inteiro("ENV_FEEDBACK_LEITOR_SERIAL_2");

    r.PortaComunicacaoLeitorPH = maiusculo("PORTA_LEITOR_PH");
    r.TipoLeitorPH = texto("TIPO_LEITOR_PH");
    r.BitsSegundosLeitorPH = inteiro("BITS_SEGUNDOS_LEITOR_PH");
    r.BitsDadosLeitorPH = inteiro("BITS_DADOS_LEITOR_PH");
    r.BitsParadaLeitorPH = real("BITS_PARADA_LEITOR_PH");
    r.ParidadeLeitorPH = paridade("Paridade_Leitor_PH");
    r.ControleFluxoLeitorPH = fluxo("Controle_Fluxo_Leitor_PH");
    // A value of 1 makes detection skip the pH meter's port; with any other value that port may be
    // probed.
    r.TerminalPossuiLeitorPH = inteiro("UTILIZA_LEITOR_PH");
    r.StringInicioLeitorPH = texto("STRING_INICIO_LEITOR_PH");
    r.StringFimLeitorPH = texto("STRING_FIM_LEITOR_PH");
    r.TamanhoMedicaoPH = inteiro("TAMANHO_MEDICAO_PH");
    r.PosicaoInicioMedicaoPH = inteiro("POSICAO_INICIO_MEDICAO_PH");
    r.NumeroDecimaisMedicaoPH = inteiro("NUMERO_DECIMAIS_MEDICAO_PH");

    r.UsaSpoolImpressaoEtiqueta = logico("USA_SPOOL_IMPRESSAO_ETIQUETA");
    r.TerminalSemPortaSerial = inteiro("TERMINAL_SEM_PORTA_SERIAL");
    r.utilizaRFID = inteiro("UTILIZA_RFID");

    r.EquipClasConfirmacaoAuto = logico("EQUIP_CLAS_CONFIRMACAO_AUTO");
    r.EquipClasCarcIniStr = texto("EQUIP_CLAS_CARC_INI_STR");
    r.EquipClasCarcFimStr = texto("EQUIP_CLAS_CARC_FIM_STR");
    // No flag goes with this port: a name here is enough for detection to leave it alone.
    r.EquipClasPortaComunicacao = maiusculo("EQUIP_CLAS_PORTA");
    r.EquipClasBitsSegundos = inteiro("EQUIP_CLAS_BITS_SEGUNDOS");
    r.EquipClasBitsDados = inteiro("EQUIP_CLAS_BITS_DADOS");
    r.EquipClasBitsParada = inteiro("EQUIP_CLAS_BITS_PARADA");
    r.EquipClasParidade = paridade("EQUIP_CLAS_PARIDADE");
    r.EquipClasControleFluxo = fluxo("EQUIP_CLAS_CONTROLE_FLUXO");
    r.PosicaoInicialToucinho = curto("EQUIP_CLAS_INICIO_TOUCINHO");
    r.TamanhoToucinho = curto("EQUIP_CLAS_TAMANHO_TOUCINHO");
    r.PosicaoInicialLombo = curto("EQUIP_CLAS_INICIO_LOMBO");
    r.TamanhoLombo = curto("EQUIP_CLAS_TAMANHO_LOMBO");
    r.PosicaoCarneMagra = curto("EQUIP_CLAS_INICIO_PCM");
    r.TamanhoCarneMagra = curto("EQUIP_CLAS_TAMANHO_PCM");

    r.ComandoLeituraPrix = curto("COMANDO_LEITURA_BALANCA");
    // PROTOCOLO_CAPTURA_PESO feeds two fields, this one and protocoloCapturaPeso below, so a
    // change to how it is read has to be made in both places.
    r.protocoloBalancaPrix = curto("PROTOCOLO_CAPTURA_PESO");
    r.trocarProdBalancaZerada = curto("TROCAR_PROD_BALANCA_ZERADA");
    r.protocoloCapturaPeso = curto("PROTOCOLO_CAPTURA_PESO");
    r.portaImpressora1 = texto("PORTA_IMPRESSORA_1");
    r.portaImpressora2 = texto("PORTA_IMPRESSORA_2");
    r.balancaComunicacao = texto("COMUNICACAO");
    r.balancaIP = texto("IP");
    // Ports above 32767 turn negative in this 16-bit field, so the socket code takes the number
    // from balancaPortaTcp() instead of reading the field.
    r.balancaIpPorta = curto("IP_PORTA");
    r.terminalDIF = curto("TERMINAL_DIF");
    // Detection runs for the value 1 and returns at once for any other.
    r.detectar_porta_serial = curto("detectar_porta_serial");
    // Identifies the item whose port GravaPortaSerialBalanca updates after a detection.
    r.id_parametro_balanca_item = real("id_parametro_balanca_item");
    r.id_parametro_balanca = real("ID_PARAMETRO_BALANCA");
    return r;
}
