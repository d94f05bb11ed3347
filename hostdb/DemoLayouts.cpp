// Label layouts of the demo plant (ZPL layouts for boxes and pallets, an export layout),
// printer graphics packages, and the company logo.

#include "hostdb/DemoInternal.h"

#include <QByteArray>

namespace hostdb::detail::demo {

namespace {

// Kept as text in the layout row and not run here. It is Oracle SQL whose column names are the
// <<...>> markers of kBoxZpl, so a rename must be made in both. The last columns feed the GS1
// barcode: a leading 0 brings a 13-digit product code to the 14 digits of identifier 01, and the
// weight is sent in hundredths of a kilogram, 18.5 kg as 001850, because 3102 means two decimals.
const char *const kBoxSql =
    "SELECT L.NUMERO_CAIXA, P.CODIGO_PRODUTO, P.DESCRICAO, L.QUANTIDADE,\n"
    "       TO_CHAR(L.PESO, 'FM99990.000') PESO_LIQUIDO,\n"
    "       TO_CHAR(L.PESO + NVL(L.TARA_TOTAL, 0), 'FM99990.000') PESO_BRUTO,\n"
    "       TO_CHAR(L.DATA_PRODUCAO, 'DD/MM/YYYY') DATA_PRODUCAO,\n"
    "       TO_CHAR(L.DATA_VALIDADE, 'DD/MM/YYYY') DATA_VALIDADE,\n"
    "       E.RAZAO_SOCIAL EMPRESA, E.SIF,\n"
    "       '0' || P.CODIGO_BARRA GTIN, TO_CHAR(L.PESO * 100, 'FM000000') PESO_AI,\n"
    "       TO_CHAR(L.DATA_PRODUCAO, 'YYMMDD') DATA_AI\n"
    "  FROM TARVO_PCP.LOTE_ENTRADA L\n"
    "  JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
    "  JOIN TARVO_FIS.EMPRESA E ON E.CODIGO_EMPRESA = :EMPRESA\n"
    " WHERE L.NUMERO_CAIXA = :NUMERO_CAIXA";

// The ^XGR commands recall graphics from printer memory by name, so LOGO.GRF and SIF.GRF must
// match the files stored in insertLayouts. The first barcode is the bare box number; the second
// uses mode D, which accepts the parentheses around the GS1 identifiers.
const char *const kBoxZpl =
    "^XA^CI28^PW800^LL800"
    "^FO30,20^XGR:LOGO.GRF,1,1^FS"
    "^FO200,30^A0N,34,34^FD<<EMPRESA>>^FS"
    "^FO200,75^A0N,26,26^FDSIF <<SIF>>^FS^FO620,20^XGR:SIF.GRF,1,1^FS"
    "^FO30,130^A0N,44,44^FD<<DESCRICAO>>^FS"
    "^FO30,190^A0N,28,28^FDProduto: <<CODIGO_PRODUTO>>   Pecas: <<QUANTIDADE>>^FS"
    "^FO30,230^A0N,28,28^FDPeso liquido: <<PESO_LIQUIDO>> kg   Peso bruto: <<PESO_BRUTO>> kg^FS"
    "^FO30,270^A0N,28,28^FDProducao: <<DATA_PRODUCAO>>   Validade: <<DATA_VALIDADE>>^FS"
    "^FO60,330^BY3^BCN,150,Y,N,N^FD<<NUMERO_CAIXA>>^FS"
    "^FO60,560^BY2^BCN,140,Y,N,N,D^FD(01)<<GTIN>>(3102)<<PESO_AI>>(11)<<DATA_AI>>^FS"
    "^XZ";

// The left joins keep a pallet that has no single product or no customer. The box count is taken
// from the boxes themselves, whereas the weight is the one stored on the pallet row. CODIGO_PALLET
// is the id with a P in front, the same form sampleLabels gives to pallet barcodes.
const char *const kPalletSql =
    "SELECT 'P' || P.ID_PALLET CODIGO_PALLET, P.ID_PALLET,\n"
    "       NVL(PR.CODIGO_PRODUTO || ' - ' || PR.DESCRICAO, 'PALLET MISTO') PRODUTO,\n"
    "       NVL(C.RAZAO_SOCIAL, ' ') CLIENTE,\n"
    "       (SELECT COUNT(*) FROM TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET) CAIXAS,\n"
    "       TO_CHAR(P.PESO, 'FM9999990.000') PESO,\n"
    "       TO_CHAR(P.DATA_ABERTURA, 'DD/MM/YYYY') DATA_ABERTURA\n"
    "  FROM TARVO_PCP.PALLET P\n"
    "  LEFT JOIN TARVO_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
    "  LEFT JOIN TARVO_FIN.CLIENTE C ON C.CODIGO_CLIENTE = P.CODIGO_CLIENTE\n"
    " WHERE P.ID_PALLET = :ID_PALLET";

// The text line shows the plain pallet id, while the barcode carries the P form that the reader is
// given. Only the logo is recalled, so the pallet layouts are linked to graphics package 1 alone.
const char *const kPalletZpl =
    "^XA^CI28^PW800^LL1200"
    "^FO30,20^XGR:LOGO.GRF,1,1^FS"
    "^FO30,140^A0N,60,60^FDPALLET <<ID_PALLET>>^FS"
    "^FO30,220^A0N,36,36^FD<<PRODUTO>>^FS"
    "^FO30,270^A0N,30,30^FDCliente: <<CLIENTE>>^FS"
    "^FO30,320^A0N,30,30^FDCaixas: <<CAIXAS>>   Peso: <<PESO>> kg   Abertura: <<DATA_ABERTURA>>^FS"
    "^FO80,400^BY4^BCN,250,Y,N,N^FD<<CODIGO_PALLET>>^FS"
    "^XZ";

// ZPL templates are laid out for 203 dpi; the 300 and 600 dpi versions scale the label.
QString scaled(const char *zpl, int factor)
{
    // The factor counts halves of the 200 dpi base: 3 gives 300 and 6 gives 600. Multiplying
    // before dividing keeps the odd factor exact in integers. The ^MU command goes right after ^XA
    // so that the printer converts all the coordinates that follow.
    return QString::fromLatin1(zpl).replace(QLatin1String("^XA"), QStringLiteral("^XA^MUD,200,%1").arg(200 * factor / 2));
}

// A small printer graphic in the printer's download format (~DG, hexadecimal rows).
QString grf(const char *name, int rows)
{
    // A row is 12 hexadecimal digits, that is 6 bytes or 48 dots, and the pattern changes every
    // two rows.
    QString hex;
    for (int r = 0; r < rows; ++r)
        hex += (r % 4 < 2 ? QStringLiteral("FFFF00FFFF00") : QStringLiteral("00FF00FF00FF")) + QLatin1Char('\n');
    // The header states the total bytes and the bytes per row: 40 rows give 240 and 6. A different
    // row width needs both sixes changed, or the printer misreads the data.
    return QStringLiteral("~DGR:%1,%2,6,\n%3").arg(QLatin1String(name)).arg(rows * 6).arg(hex);
}

// The company logo as a 24-bit bitmap (BMP): a dark red band with a white stripe.
QByteArray logoBitmap()
{
    const int w = 160, h = 60;
    // BMP rows are padded to a multiple of 4 bytes. At 160 pixels a row is 480 bytes and needs no
    // padding, but the rounding keeps other widths valid.
    const int rowBytes = (w * 3 + 3) & ~3;
    const int dataSize = rowBytes * h;
    QByteArray b;
    // BMP stores its numbers with the low byte first, whatever the byte order of the machine.
    auto put16 = [&](quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto put32 = [&](quint32 v) { put16(quint16(v & 0xFFFF)); put16(quint16(v >> 16)); };
    b.append("BM");
    // The pixels start after a 14-byte file header and a 40-byte information header, hence 54; the
    // whole file is 54 + 28800 = 28854 bytes.
    put32(54 + dataSize); put32(0); put32(54);
    put32(40); put32(w); put32(h); put16(1); put16(24); put32(0); put32(dataSize); put32(2835); put32(2835); put32(0); put32(0);
    // A positive height means that the bottom row comes first. The stripe covers rows 26 to 33
    // with 26 rows on either side, so it looks the same from both ends.
    for (int y = 0; y < h; ++y) {
        QByteArray row(rowBytes, '\0');
        for (int x = 0; x < w; ++x) {
            const bool stripe = y > 25 && y < 34 && x > 10 && x < 150;
            row[x * 3] = char(stripe ? 255 : 30);      // blue
            row[x * 3 + 1] = char(stripe ? 255 : 30);  // green
            row[x * 3 + 2] = char(stripe ? 255 : 150); // red
        }
        b.append(row);
    }
    return b;
}

} // namespace

// The company logo is set by an UPDATE, so the row of company 1 must exist before this runs. The
// layout ids are fixed because the records, fields and graphics links below refer to them.
void insertLayouts(const Context &c)
{
    Stmt layout(c.db, R"(INSERT INTO "TARVO_VEN.LAYOUT_EXP" (ID_LAYOUT_EXP, DESCRICAO, PREFIXO, EXTENSAO, TIPO, DESTINO, ATIVO,
        NOVO_LAYOUT, ID_IDIOMA, SQL, LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI)
        VALUES (?, ?, 'ETQ', 'TXT', 'Z', 'ET', ?, ?, 1, ?, ?, ?, ?))");
    auto add = [&](qint64 id, const char *descricao, int ativo, int novo, const char *sql, const char *zpl) {
        layout.reset();
        layout.bind(1, id).bind(2, descricao).bind(3, static_cast<qint64>(ativo)).bind(4, static_cast<qint64>(novo))
            .bind(5, sql);
        if (zpl)
            layout.bind(6, zpl).bind(7, scaled(zpl, 3)).bind(8, scaled(zpl, 6));
        layout.exec();
    };
    add(1, "ETIQUETA CAIXA PADRAO (ZPL)", 1, 1, kBoxSql, kBoxZpl);
    add(2, "ETIQUETA PALLET HOMOGENEO (ZPL)", 1, 1, kPalletSql, kPalletZpl);
    add(3, "ETIQUETA PALLET MISTO (ZPL)", 1, 1, kPalletSql, kPalletZpl);
    add(4, "ETIQUETA PALLET PESO (ZPL)", 1, 1, kPalletSql, kPalletZpl);
    // The columns are left unformatted because the field rows below carry the format of this text
    // layout.
    add(5, "EXPORTACAO CAIXA (TEXTO)", 1, 0,
        "SELECT L.NUMERO_CAIXA, P.DESCRICAO, L.PESO, L.DATA_PRODUCAO\n"
        "  FROM TARVO_PCP.LOTE_ENTRADA L JOIN TARVO_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO\n"
        " WHERE L.NUMERO_CAIXA = :NUMERO_CAIXA", nullptr);
    add(6, "ETIQUETA CAIXA ANTIGA (INATIVA)", 0, 1, kBoxSql, kBoxZpl);
    // Both records belong to layout 5, with fields 1 and 2 in the first and 3 to 5 in the second.
    // The 'C' field holds literal text, 7 characters long like its size, and the 'V' fields name
    // columns of that layout's query. Layout 1 is linked to two packages because its template
    // recalls both graphics.
    exec(c.db, QStringLiteral(R"(
INSERT INTO "TARVO_VEN.LAYOUT_EXP_REGISTRO" VALUES (1, 5, 1, 0), (2, 5, 2, 1);
INSERT INTO "TARVO_VEN.LAYOUT_EXP_CAMPO" (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, TIPO, FORMATO, TAMANHO, CONTEUDO, NOME, ELIMINA_ESPACO_VAZIO)
VALUES (1, 1, 1, 'C', NULL, 7, 'CAIXA: ', 'ROTULO', 0), (2, 1, 2, 'V', NULL, 12, 'NUMERO_CAIXA', 'NUMERO', 0),
       (3, 2, 1, 'V', NULL, 40, 'DESCRICAO', 'PRODUTO', 0), (4, 2, 2, 'V', 'FM99990D000', 10, 'PESO', 'PESO', 0),
       (5, 2, 3, 'V', 'DD/MM/YYYY', 10, 'DATA_PRODUCAO', 'DATA', 1);
INSERT INTO "TARVO_PCP.PACOTE_GRF" VALUES (1, 'LOGOTIPOS DA EMPRESA'), (2, 'SELOS DE INSPECAO'), (3, 'PACOTE SEM ARQUIVOS');
INSERT INTO "TARVO_VEN.LAYOUT_EXP_GRF" VALUES (1, 1), (1, 2), (2, 1), (3, 1), (4, 1);
)"));
    Stmt file(c.db, R"(INSERT INTO "TARVO_PCP.ARQUIVOS_GRF" (ID_ARQUIVOS_GRF, ID_PACOTE_GRF, NOME_ARQUIVO, ARQUIVO) VALUES (?, ?, ?, ?))");
    // The name appears in the NOME_ARQUIVO column and again inside the download header; both have
    // to equal the name that the template recalls.
    file.bind(1, static_cast<qint64>(1)).bind(2, static_cast<qint64>(1)).bind(3, "LOGO.GRF").bind(4, grf("LOGO.GRF", 40)).exec();
    file.reset();
    file.bind(1, static_cast<qint64>(2)).bind(2, static_cast<qint64>(2)).bind(3, "SIF.GRF").bind(4, grf("SIF.GRF", 24)).exec();
    file.reset();
    file.bind(1, static_cast<qint64>(3)).bind(2, static_cast<qint64>(2)).bind(3, "SIF_EXPORTACAO.GRF").bind(4, grf("SIF_EXPORTACAO.GRF", 24)).exec();
    Stmt logo(c.db, R"(UPDATE "TARVO_FIS.EMPRESA" SET LOGOTIPO = ? WHERE CODIGO_EMPRESA = 1)");
    logo.bind(1, QVariant(logoBitmap())).exec();
}

} // namespace hostdb::detail::demo
