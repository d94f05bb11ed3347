// The export-layout writer (fields, registers, file and direct modes) and the label files.
#include "platform/ui/testing/QtPrinters.h"

#include "labels/ConteudoEtiqueta.h"
#include "labels/ErroEtiqueta.h"
#include "labels/ImpressaoArquivo.h"
#include "labels/LabelTestSupport.h"
#include "labels/U_EtiquetaZPL.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"
#include "support/PlantDb.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace fl::labels;

namespace {

// Only the register number, type and content must be given; the defaults make a free field with no
// size, no format and no blank removal. The content is read as UTF-8 so that constants may hold
// accents, and it doubles as the field's name.
CampoLayout campo(int registro, const char *tipo, const char *conteudo, int tamanho = 0, const char *formato = "",
                  bool fixo = false, bool elimina = false)
{
    CampoLayout c;
    c.ordemRegistro = registro;
    c.tipo = QString::fromLatin1(tipo);
    c.conteudo = QString::fromUtf8(conteudo);
    c.tamanho = tamanho;
    c.formato = QString::fromLatin1(formato);
    c.fixo = fixo;
    c.eliminaEspacoVazio = elimina;
    c.nome = c.conteudo;
    return c;
}

// Builds a query result of exactly one row. Without date flags every column counts as a non-date;
// when flags are given they must be one per column, in column order.
LinhasConsulta uma(const QStringList &colunas, const std::vector<QVariant> &valores, std::vector<bool> datas = {})
{
    LinhasConsulta d;
    d.colunas = colunas;
    d.colunaData = datas.empty() ? std::vector<bool>(size_t(colunas.size()), false) : datas;
    d.linhas.push_back(valores);
    return d;
}

} // namespace

// Each case puts one field in register 1 over a one-row result, so the expected output is two
// lines: the empty line that opens the row, then the register's line.
TEST(LayoutExportacao, FieldFormattingTable)
{
    const QStringList cols = {QStringLiteral("PESO"), QStringLiteral("DESCRICAO"), QStringLiteral("DATA"), QStringLiteral("FOTO")};
    // The blanks around Picanha matter: cutting " Picanha " at size 4 gives " Pic", and trimming
    // the line then leaves "Pic". The third flag marks DATA as a date, which the date mask relies
    // on. FOTO holds two raw bytes, a value with no text form.
    const LinhasConsulta dados = uma(cols,
                                     {12.5, QStringLiteral(" Picanha "), fl::db::toOracleDate(QDateTime(QDate(2026, 3, 2), QTime(8, 5))),
                                      QByteArray("\x01\x02", 2)},
                                     {false, false, true, false});
    // Since the finished line is trimmed, padding at its end cannot show here: 12.5 in a fixed
    // field of 10 reads "12,50" with or without blank removal.
    struct Caso {
        const char *nome;
        CampoLayout campo;
        QString linha;
    } casos[] = {
        {"fixed number padded", campo(1, "V", "PESO", 10, "FM990D00", true), QStringLiteral("12,50")}, // line is trimmed
        {"fixed number trimmed", campo(1, "V", "PESO", 10, "FM990D00", true, true), QStringLiteral("12,50")},
        {"free number", campo(1, "V", "PESO", 10, "990D000"), QStringLiteral("12,500")},
        {"group separator is a dot", campo(1, "V", "PESO", 0, "9G999D9"), QStringLiteral("12,5")},
        {"fixed text cut at its size", campo(1, "V", "DESCRICAO", 4, "", true), QStringLiteral("Pic")},
        {"free text as is", campo(1, "V", "DESCRICAO"), QStringLiteral("Picanha")},
        {"date with format", campo(1, "V", "DATA", 0, "DD/MM/YYYY HH24:MI"), QStringLiteral("02/03/2026 08:05")},
        {"constant", campo(1, "C", "CAIXA: "), QStringLiteral("CAIXA:")},
    };
    for (const Caso &c : casos) {
        const TextoExportacao t = formataLayoutExportacao({c.campo}, dados);
        // Stops the test if the count differs, because the next two checks index the list
        // directly.
        ASSERT_EQ(t.linhas.size(), 2) << c.nome;
        EXPECT_EQ(t.linhas[0], QString()) << c.nome;
        EXPECT_EQ(t.linhas[1], c.linha) << c.nome;
    }
    // A binary column is left out without error; with nothing left the row is one empty line.
    EXPECT_EQ(formataLayoutExportacao({campo(1, "V", "FOTO", 5, "", true)}, dados).linhas, QStringList{QString()});
    // A value after the binary column brings the register's line back: FOTO adds neither text nor
    // padding, and PESO starts the line.
    EXPECT_EQ(formataLayoutExportacao({campo(1, "V", "FOTO"), campo(1, "V", "PESO", 0, "FM90D0")}, dados).linhas,
              (QStringList{QString(), QStringLiteral("12,5")}));
}

// Padding shows between fields: a fixed register's fields keep their widths inside the line.
TEST(LayoutExportacao, FixedFieldsKeepTheirWidthTrimmedFieldsDoNot)
{
    // No date flags are passed, so both columns are formatted as plain number and text.
    const LinhasConsulta dados = uma({QStringLiteral("PESO"), QStringLiteral("COD")}, {12.5, QStringLiteral("AB")});
    const auto fixo = formataLayoutExportacao(
        {campo(1, "V", "PESO", 10, "FM990D00", true), campo(1, "V", "COD", 4, "", true), campo(1, "K", "|", 3, "", true)}, dados);
    // PESO fills 10 characters ("12,50" and five blanks), COD fills 4 ("AB" and two), and the
    // constant's own padding to 3 falls at the end of the line, where the trim removes it.
    EXPECT_EQ(fixo.linhas.value(1), QStringLiteral("12,50     AB  |"));
    const auto aparado = formataLayoutExportacao(
        {campo(1, "V", "PESO", 10, "FM990D00", true, true), campo(1, "V", "COD", 4, "", true, true), campo(1, "K", " | ", 3, "", true, true)},
        dados);
    // Blank removal wins over the fixed size and works on constants too: " | " loses the blanks on
    // both sides.
    EXPECT_EQ(aparado.linhas.value(1), QStringLiteral("12,50AB|"));
    const auto livre = formataLayoutExportacao({campo(1, "K", "CAIXA: "), campo(1, "V", "COD")}, dados);
    // A free constant keeps its trailing blank when another field follows; the trim touches only
    // the ends of the whole line.
    EXPECT_EQ(livre.linhas.value(1), QStringLiteral("CAIXA: AB"));
}

TEST(LayoutExportacao, TwoRegistersTwoLinesPerRowAndDirectModeDecodes)
{
    // Two rows, to show that the pattern of lines repeats per row. Column H holds UTF-16 code
    // units as hex, low byte first: 4100 is U+0041 (A) and E700 is U+00E7 (ç).
    LinhasConsulta dados;
    dados.colunas = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("H")};
    dados.colunaData = {false, false, false};
    dados.linhas = {{QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("4100E700")},
                    {QStringLiteral("a2"), QStringLiteral("b2"), QStringLiteral("4200")}};
    // The first two fields share register 1 and so share a line; the third opens the line of
    // register 2.
    const std::vector<CampoLayout> dois = {campo(1, "V", "A"), campo(1, "K", "-"), campo(2, "V", "B")};
    const auto arquivo = formataLayoutExportacao(dois, dados);
    EXPECT_FALSE(arquivo.direto);
    EXPECT_EQ(arquivo.linhas, (QStringList{QString(), QStringLiteral("a1-"), QStringLiteral("b1"), QString(), QStringLiteral("a2-"),
                                           QStringLiteral("b2")}));

    // One field of type U turns the whole output to direct mode. The result is then a single text
    // with no opening empty line and no breaks between registers or rows: "a1" + "Aç" from the
    // first row, "a2" + "B" from the second.
    const auto direto = formataLayoutExportacao({campo(1, "V", "A"), campo(2, "U", "H")}, dados);
    EXPECT_TRUE(direto.direto);
    EXPECT_EQ(direto.texto, QStringLiteral("a1Aça2B"));

    // No fields: one empty line per row.
    EXPECT_EQ(formataLayoutExportacao({}, dados).linhas, (QStringList{QString(), QString()}));
}

// Both failures must surface as ErroEtiqueta, the type callers catch: a content naming no column
// of the result, and a mask that is not a number format.
TEST(LayoutExportacao, AMissingColumnOrABadFormatIsALayoutError)
{
    const LinhasConsulta dados = uma({QStringLiteral("PESO")}, {1.0});
    EXPECT_THROW(formataLayoutExportacao({campo(1, "V", "NAO_EXISTE")}, dados), ErroEtiqueta);
    EXPECT_THROW(formataLayoutExportacao({campo(1, "V", "PESO", 0, "XX9")}, dados), ErroEtiqueta);
}

// The whole writer on the plant: registers and fields read in order, the source query bound
// with the vocabulary, layout texts never reaching SQL.
TEST_F(PlantDbTest, ExportWriterReadsRegistersAndFieldsInOrder)
{
    // Registers and fields are inserted out of order on purpose, so the expected text comes out
    // only if both are sorted by their order columns. The last value of a register decides
    // padding: 1 on register 2 gives fixed widths, 0 on register 1 leaves its fields free. Field 5
    // is a constant with quotes and a subquery, exactly 20 characters long, so its size does not
    // cut it.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_VEN.LAYOUT_EXP" (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL)
  VALUES (5, 'EXPORTACAO', 1, 0, 'SELECT :NUMERO_CAIXA NUMERO_CAIXA, 12.5 PESO, ''Peito'' DESCRICAO FROM DUAL');
INSERT INTO "TARVO_VEN.LAYOUT_EXP_REGISTRO" VALUES (2, 5, 2, 1), (1, 5, 1, 0);
INSERT INTO "TARVO_VEN.LAYOUT_EXP_CAMPO" (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, TIPO, FORMATO, TAMANHO, CONTEUDO, NOME, ELIMINA_ESPACO_VAZIO)
VALUES (2, 1, 2, 'V', NULL, 12, 'NUMERO_CAIXA', 'NUMERO', 0), (1, 1, 1, 'C', NULL, 7, 'CAIXA: ', 'ROTULO', 0),
       (3, 2, 1, 'V', NULL, 8, 'DESCRICAO', 'PRODUTO', 0), (4, 2, 2, 'V', 'FM990D00', 10, 'PESO', 'PESO', 0),
       (5, 2, 3, 'C', NULL, 20, ''' || (SELECT 1) || ''', 'INJ', 1);
)"));
    // Bound as a string, which keeps the leading zeros of 000123.
    TParametrosEtiquetaList params;
    params.Add(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("000123"), TFieldType::ftString);
    const TextoExportacao t = geraTextoExportacao(5, QStringLiteral("SELECT :NUMERO_CAIXA NUMERO_CAIXA, 12.5 PESO, 'Peito' DESCRICAO FROM DUAL"),
                                                  QString(), params, QStringLiteral("Data_Base"));
    EXPECT_EQ(t.linhasConsulta, 1);
    // Register 1 is free, so NUMERO_CAIXA is not padded to its size of 12. In register 2 Peito
    // fills 8 and 12,50 fills 10, and the quoted constant comes out letter for letter.
    EXPECT_EQ(t.linhas, (QStringList{QString(), QStringLiteral("CAIXA: 000123"),
                                     QStringLiteral("Peito   12,50     ' || (SELECT 1) || '")}));
    // A fixed query replaces the layout's.
    const TextoExportacao fixa = geraTextoExportacao(5, QStringLiteral("SELECT 1 X FROM DUAL"),
                                                     QStringLiteral("  SELECT 'X' NUMERO_CAIXA, 1 PESO, 'Y' DESCRICAO FROM DUAL WHERE 1 = 0 "),
                                                     params, QStringLiteral("Data_Base"));
    // The layout's query would have returned one row, so zero rows shows that the fixed one ran.
    // Without rows there is not even the empty opening line.
    EXPECT_EQ(fixa.linhasConsulta, 0);
    EXPECT_TRUE(fixa.linhas.isEmpty());
}

// The export label end to end: writer, label file, printer port; and direct mode in one send.
TEST_F(PlantDbTest, ExportLabelReachesThePrinterAsAnsiJoinedLinesOrUtf8InOneSend)
{
    // Layout 5 has a fixed register followed by a free one and no U field, so it goes through a
    // label file. Layout 6 has a U field and is sent directly.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_VEN.LAYOUT_EXP_REGISTRO" VALUES (1, 5, 1, 1), (2, 5, 2, 0), (3, 6, 1, 0);
INSERT INTO "TARVO_VEN.LAYOUT_EXP_CAMPO" (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, TIPO, FORMATO, TAMANHO, CONTEUDO, NOME, ELIMINA_ESPACO_VAZIO)
VALUES (1, 1, 1, 'C', NULL, 6, '^XA', 'INICIO', 0), (2, 1, 2, 'V', 'FM990D000', 8, 'PESO', 'PESO', 0),
       (3, 2, 1, 'V', NULL, 0, 'DESCRICAO', 'DESCRICAO', 0), (4, 2, 2, 'C', NULL, 0, '^XZ', 'FIM', 0),
       (5, 3, 1, 'C', NULL, 0, '^XA^FD', 'INICIO', 0), (6, 3, 2, 'U', NULL, 0, 'HEX', 'TEXTO', 0), (7, 3, 3, 'C', NULL, 0, '^FS^XZ', 'FIM', 0);
)"));
    // HEX 2806 is one code unit, low byte first: U+0628, an Arabic letter that Windows-1252 cannot
    // hold, so only the UTF-8 route can carry it.
    const QString sql = QStringLiteral("SELECT 12.5 PESO, 'Peça' DESCRICAO, '2806' HEX FROM DUAL");
    TParametrosEtiquetaList nenhum;
    const TextoExportacao arquivo = geraTextoExportacao(5, sql, QString(), nenhum, QStringLiteral("Data_Base"));
    ASSERT_FALSE(arquivo.direto);
    const QString caminho = criaArquivoEtiqueta(QStringLiteral("000777"));
    gravaArquivoEtiqueta(caminho, arquivo.linhas);
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // ^XA is padded to 6 and the empty opening line becomes the first CR LF. The literal is split
    // after \xE7 because the following "a" would otherwise be read as part of the hex escape.
    EXPECT_EQ(f.readAll(), QByteArray("\r\n^XA   12,500\r\nPe\xE7" "a^XZ\r\n"));

    fl::testing::TcpSink impressora;
    MensagemJob msg;
    EXPECT_TRUE(ImprimeArquivoPorta(caminho, impressora.portText(), msg));
    const TextoExportacao direto = geraTextoExportacao(6, sql, QString(), nenhum, QStringLiteral("Data_Base"));
    ASSERT_TRUE(direto.direto);
    EnviaImpressora(direto.texto, impressora.portText());
    // Each send uses its own connection, so two closed connections mean both labels have arrived
    // whole and may be indexed.
    ASSERT_TRUE(impressora.waitForClosed(2));
    // Printing the file drops its line breaks, the opening one included, and ends the label with a
    // single CR LF; the bytes stay as stored.
    EXPECT_EQ(impressora.closed()[0], QByteArray("^XA   12,500Pe\xE7" "a^XZ\r\n"));
    EXPECT_EQ(impressora.closed()[1], QStringLiteral("^XA^FD\u0628^FS^XZ\r\n").toUtf8());
    QFile::remove(caminho);
}

TEST(ArquivoEtiqueta, PrivateFolderSafeNameAnsiWithCrLf)
{
    const QString pasta = pastaArquivosEtiqueta();
    ASSERT_FALSE(pasta.isEmpty());
    // The mask covers the group and other bits, so only the owner may reach the folder.
    EXPECT_EQ(QFileInfo(pasta).permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                                 | QFileDevice::WriteOther | QFileDevice::ExeGroup | QFileDevice::ExeOther),
              QFileDevice::Permissions());

    // Each dot and slash becomes one underscore: "../../" gives six, and the slash after etc gives
    // one more. No path part survives.
    EXPECT_EQ(numeroCaixaParaArquivo(QStringLiteral("../../etc/passwd")), QStringLiteral("______etc_passwd"));
    EXPECT_EQ(numeroCaixaParaArquivo(QStringLiteral("000123")), QStringLiteral("000123"));
    EXPECT_EQ(numeroCaixaParaArquivo(QString()), QStringLiteral("SEM_NUMERO"));

    // The same number twice, before anything is written: the first call must already claim its
    // name, so that two prints of one box do not share a file.
    const QString a = criaArquivoEtiqueta(QStringLiteral("../x"));
    const QString b = criaArquivoEtiqueta(QStringLiteral("../x"));
    ASSERT_FALSE(a.isEmpty());
    ASSERT_FALSE(b.isEmpty());
    EXPECT_NE(a, b);
    EXPECT_EQ(QFileInfo(a).absolutePath(), pasta);
    // The prefix ends in one underscore and "../x" adds three, which makes four. The second file
    // keeps this beginning and differs after it.
    EXPECT_EQ(QFileInfo(a).fileName(), QStringLiteral("etiqueta____x"));
    EXPECT_TRUE(QFileInfo(b).fileName().startsWith(QStringLiteral("etiqueta____x")));
    EXPECT_EQ(QFileInfo(a).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());

    gravaArquivoEtiqueta(a, {QString(), QStringLiteral("Peça €5"), QStringLiteral("fim")});
    QFile f(a);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The euro sign is the single byte 0x80 in Windows-1252. Every line ends in CR LF, the empty
    // first and the last included; "\x80" is split from "5" because 5 is a hex digit.
    EXPECT_EQ(f.readAll(), QByteArray("\r\nPe\xE7" "a \x80" "5\r\nfim\r\n"));
    QFile::remove(a);
    QFile::remove(b);
}
