// ZPL layouts on a real plant database, printed to a network label printer (a TCP listener).
#include "platform/ui/testing/QtPrinters.h"

#include "common/routines/NomeTerminal.h"
#include "labels/ConteudoEtiqueta.h"
#include "labels/LabelTestSupport.h"
#include "labels/U_EtiquetaZPL.h"
#include "platform/db/Query.h"
#include "support/PlantDb.h"

#include <gtest/gtest.h>

using namespace fl::labels;
using fl::testing::TcpSink;

namespace {

// Three rows: one label each.
const char *const kTresLinhas =
    "SELECT :NUMERO_CAIXA NUMERO_CAIXA, 1 SEQ, '4100E700E300' DESCRICAO FROM DUAL\n"
    "UNION ALL SELECT :NUMERO_CAIXA, 2, '4100' FROM DUAL\n"
    "UNION ALL SELECT :NUMERO_CAIXA, 3, '' FROM DUAL";

// Every test starts with ZPL layout 10, company 1 and a workstation named ESTACAO1 that has no
// parameter row. Layout 10 has a 203 and a 300 dpi template but an empty 600 dpi one, which the
// error cases use.
class ZplTest : public PlantDbTest {
protected:
    // The base class goes first because the statements below need its database.
    void SetUp() override
    {
        PlantDbTest::SetUp();
        // The first source gives no name, so the second one decides: ESTACAO1, the station that
        // resolucaoEstacao writes its row for.
        fl::common::setTerminalSources([] { return QString(); }, [] { return QStringLiteral("ESTACAO1"); });
        fl::db::Query empresa;
        empresa.setSql(QStringLiteral("BEGIN tarvo.pkg_tarvo.set_empresa(1); END;"));
        empresa.execSql();
        layout(10, 1, kTresLinhas, "^XA^FD<<NUMERO_CAIXA>>-<<SEQ>>^FS^FD<<UNICODE DESCRICAO>>^FS^XZ", "^XA300<<SEQ>>^XZ", "");
    }
    void TearDown() override
    {
        // Empty functions take the fixed station name away again, so that it does not leak into
        // tests of other fixtures.
        fl::common::setTerminalSources({}, {});
        PlantDbTest::TearDown();
    }

    // Adds an active layout. novo must be 1 for the ZPL printing to find it; the three templates
    // are for 203, 300 and 600 dpi.
    void layout(int id, int novo, const char *sql, const char *t203, const char *t300, const char *t600)
    {
        fl::db::Query q;
        q.setSql(QStringLiteral("INSERT INTO TARVO_VEN.LAYOUT_EXP (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL, "
                                "LAYOUT_ETIQUETA, LAYOUT_ETIQUETA_300DPI, LAYOUT_ETIQUETA_600DPI) "
                                "VALUES (:ID, 'TESTE', 1, :NOVO, :SQL, :T203, :T300, :T600)"));
        // Values are bound because the layout's SQL has quotes and its own :NUMERO_CAIXA, which
        // must be stored as text and not taken as a parameter of this insert.
        q.param(QStringLiteral("ID")).setInteger(id);
        q.param(QStringLiteral("NOVO")).setInteger(novo);
        q.param(QStringLiteral("SQL")).setText(QString::fromUtf8(sql));
        q.param(QStringLiteral("T203")).setText(QString::fromUtf8(t203));
        q.param(QStringLiteral("T300")).setText(QString::fromUtf8(t300));
        q.param(QStringLiteral("T600")).setText(QString::fromUtf8(t600));
        q.execSql();
    }

    // Gives station ESTACAO1 of company 1 a parameter row with the resolution code: 1 for 203 dpi,
    // 2 for 300, 3 for 600. Its ID, 7, is also what a layout query receives as MAQUINA.
    void resolucaoEstacao(const QString &codigo)
    {
        exec(QStringLiteral("INSERT INTO \"TARVO_PCP.PARAMETRO_BALANCA\" (ID_PARAMETRO_BALANCA, CODIGO_EMPRESA, ESTACAO, "
                            "RESOLUCAO_IMPRESSORA_ZEBRA) VALUES (7, 1, 'ESTACAO1', '%1')").arg(codigo));
    }

    // A list with the box number alone, the one parameter the query of layout 10 asks for.
    static TParametrosEtiquetaList caixa(const QString &numero)
    {
        TParametrosEtiquetaList l;
        l.Add(QStringLiteral("NUMERO_CAIXA"), numero, TFieldType::ftString);
        return l;
    }

    // Reads the layout's use counter; a NULL counter reads as 0.
    qint64 usos(int id)
    {
        return scalar(QStringLiteral("SELECT QUANTIDADE_UTILIZACOES FROM \"TARVO_VEN.LAYOUT_EXP\" WHERE ID_LAYOUT_EXP = %1").arg(id))
            .toLongLong();
    }
};

} // namespace

TEST_F(ZplTest, OneLabelPerRowAsUtf8WithCrLfAndTheUseRecordedPerLabel)
{
    TcpSink impressora;
    // With no substitute query and no resolution, the layout's own SQL runs and the station
    // decides the template; having no row, it gets 203 dpi.
    EXPECT_TRUE(ImprimirEtiquetaZPL(caixa(QStringLiteral("Ção-1")), impressora.portText(), QString(), QString(), 10));
    ASSERT_TRUE(impressora.waitForClosed(3));
    const auto labels = impressora.closed();
    // The UNICODE mark decodes the column as hex code units, low byte first: 4100, E700 and E300
    // give A, ç and ã. The second row has only 4100, and the empty third one leaves the field
    // blank without an error.
    EXPECT_EQ(labels[0], QStringLiteral("^XA^FDÇão-1-1^FS^FDAçã^FS^XZ\r\n").toUtf8());
    EXPECT_EQ(labels[1], QStringLiteral("^XA^FDÇão-1-2^FS^FDA^FS^XZ\r\n").toUtf8());
    EXPECT_EQ(labels[2], QStringLiteral("^XA^FDÇão-1-3^FS^FD^FS^XZ\r\n").toUtf8());
    EXPECT_EQ(usos(10), 3);
}

TEST_F(ZplTest, EveryCheckHasItsMessageAndNothingIsSent)
{
    // Each layout has one defect: 11 has a blank query, 12 an unknown parameter, 13 is not marked
    // as new, 14 takes a number, and 15 has a blank 203 dpi template. Blanks alone count as empty.
    layout(11, 1, "  ", "^XA^XZ", "^XA^XZ", "^XA^XZ");
    layout(12, 1, "SELECT :NUMERO_CAIXA A, :XYZ B FROM DUAL", "^XA<<A>>^XZ", "", "");
    layout(13, 0, kTresLinhas, "^XA^XZ", "", "");
    layout(14, 1, "SELECT :PESO P FROM DUAL", "^XA<<P>>^XZ", "", "");
    layout(15, 1, kTresLinhas, " ", "^XA^XZ", "^XA^XZ");
    TParametrosEtiquetaList pesoTexto;
    // The text abc cannot become a number, so binding it must fail. The 6 at the end of the
    // expected message is the numeric value of ftFloat.
    pesoTexto.Add(QStringLiteral("PESO"), QStringLiteral("abc"), TFieldType::ftFloat);
    // The list is held by pointer, so the lists must outlive the table; both are locals declared
    // before it.
    struct Caso {
        int layout;
        QString resolucao;
        QString sqlSubstituta;
        const TParametrosEtiquetaList *lista;
        QString mensagem;
    };
    const TParametrosEtiquetaList padrao = caixa(QStringLiteral("1"));
    // Some cases also fix the order of the checks. Layout 11 fails on its blank SQL even though a
    // substitute query is given, and layout 12 with resolution 2 reports the empty 300 dpi
    // template before its unknown parameter XYZ.
    const Caso casos[] = {
        {99, QStringLiteral("1"), {}, &padrao, QStringLiteral("Layout Etiqueta (99) não localizado. Por favor verifique.")},
        {13, QStringLiteral("1"), {}, &padrao, QStringLiteral("Layout Etiqueta (13) não localizado. Por favor verifique.")},
        {11, QStringLiteral("1"), QStringLiteral("SELECT 1 A FROM DUAL"), &padrao,
         QStringLiteral("O campo Comando SQL do Layout Etiqueta (11) está vazio. Por favor verifique.")},
        {15, QStringLiteral("1"), {}, &padrao, QStringLiteral("O campo Código ZPL 203 dpi do Layout Etiqueta (15) está vazio. Por favor verifique.")},
        {12, QStringLiteral("2"), {}, &padrao, QStringLiteral("O campo Código ZPL 300 dpi do Layout Etiqueta (12) está vazio. Por favor verifique.")},
        {10, QStringLiteral("3"), {}, &padrao, QStringLiteral("O campo Código ZPL 600 dpi do Layout Etiqueta (10) está vazio. Por favor verifique.")},
        {12, QStringLiteral("1"), {}, &padrao,
         QStringLiteral("Parâmetro (XYZ) informado no SQL do Layout de Etiqueta (12) não previsto na Rotina de Impressão")},
        {14, QStringLiteral("1"), {}, &pesoTexto, QStringLiteral("Atenção Problemas no parâmetro PESO com valor abc e tipo de dados 6")},
        {10, QStringLiteral("4"), {}, &padrao,
         QStringLiteral("Resolução da impressora (4) não prevista para o Layout Etiqueta (10). Use 1 (203 dpi), 2 (300 dpi) ou 3 (600 dpi). Por favor verifique.")},
    };
    TcpSink impressora;
    for (const Caso &c : casos) {
        try {
            ImprimirEtiquetaZPL(*c.lista, impressora.portText(), c.sqlSubstituta, c.resolucao, c.layout);
            ADD_FAILURE() << "no error for layout " << c.layout;
        } catch (const ErroEtiqueta &e) {
            EXPECT_EQ(e.mensagem(), c.mensagem) << "layout " << c.layout;
        }
    }
    // One listener serves all the cases, so zero connections means that each check ran before the
    // printer was contacted.
    EXPECT_EQ(impressora.accepted(), 0);
    // Counters do not go below zero, so a sum of 0 means that none of the three layouts was
    // counted as used.
    EXPECT_EQ(usos(10) + usos(12) + usos(14), 0);
}

TEST_F(ZplTest, TheWorkstationsResolutionPicksTheTemplate)
{
    TcpSink impressora;
    // No row for the workstation: 203 dpi.
    ImprimirEtiquetaZPL(caixa(QStringLiteral("7")), impressora.portText(), QStringLiteral("SELECT 1 SEQ FROM DUAL"), QString(), 10);
    // The row is added between two prints of the same process, so the second print must look the
    // resolution up again and not reuse the first answer.
    resolucaoEstacao(QStringLiteral("2"));
    ImprimirEtiquetaZPL(caixa(QStringLiteral("7")), impressora.portText(), QStringLiteral("SELECT 5 SEQ FROM DUAL"), QString(), 10);
    ASSERT_TRUE(impressora.waitForClosed(2));
    // The substitute query returns only SEQ; placeholders with no matching column stay in the
    // label as written.
    EXPECT_EQ(impressora.closed()[0], QByteArray("^XA^FD<<NUMERO_CAIXA>>-1^FS^FD<<UNICODE DESCRICAO>>^FS^XZ\r\n"));
    // The 300 dpi template is "^XA300<<SEQ>>^XZ", and SEQ 5 directly after the 300 gives 3005.
    EXPECT_EQ(impressora.closed()[1], QByteArray("^XA3005^XZ\r\n"));
}

TEST_F(ZplTest, AnUnknownWorkstationResolutionIsAnErrorNamingTheCode)
{
    // Here the code comes from the station's row and not from the caller, and it must pass the
    // same check.
    resolucaoEstacao(QStringLiteral("4"));
    TcpSink impressora;
    try {
        ImprimirEtiquetaZPL(caixa(QStringLiteral("7")), impressora.portText(), QString(), QString(), 10);
        ADD_FAILURE() << "printed with resolution 4";
    } catch (const ErroEtiqueta &e) {
        EXPECT_TRUE(e.mensagem().startsWith(QStringLiteral("Resolução da impressora (4) não prevista"))) << e.mensagem().toStdString();
    }
    EXPECT_EQ(impressora.accepted(), 0);
    EXPECT_EQ(usos(10), 0);
}

TEST_F(ZplTest, AQueryWithoutRowsPrintsNothingAndSucceeds)
{
    TcpSink impressora;
    // An empty result is a success and not an error: the printer is not contacted and no use is
    // counted.
    EXPECT_TRUE(ImprimirEtiquetaZPL(caixa(QStringLiteral("1")), impressora.portText(),
                                    QStringLiteral("SELECT 1 SEQ FROM DUAL WHERE 1 = 0"), QStringLiteral("1"), 10));
    EXPECT_EQ(impressora.accepted(), 0);
    EXPECT_EQ(usos(10), 0);
}

TEST_F(ZplTest, APrinterThatRefusesTheConnectionGivesThePortMessage)
{
    const QString porta = QStringLiteral("127.0.0.1:%1").arg(fl::testing::closedLocalPort());
    try {
        ImprimirEtiquetaZPL(caixa(QStringLiteral("1")), porta, QString(), QStringLiteral("1"), 10);
        ADD_FAILURE() << "no error";
    } catch (const ErroEtiqueta &e) {
        EXPECT_EQ(e.mensagem(), QStringLiteral("Problemas ao abrir conexão com a porta ") + porta + QStringLiteral(" da impressora !"));
        // The detail carries further text about the failure apart from the message shown to the
        // user.
        EXPECT_FALSE(e.detalhe().isEmpty());
    }
    EXPECT_EQ(usos(10), 0); // the first label failed before its use was recorded
}

// The vocabulary as the layouts receive it: DATA reaches ZPL layouts only; the company follows
// the production line; MAQUINA is the workstation's parameter row.
TEST_F(ZplTest, TheVocabularyReachesTheLayoutQuery)
{
    resolucaoEstacao(QStringLiteral("1"));
    exec(QStringLiteral("INSERT INTO \"TARVO_PCP.LINHA_PRODUCAO\" (ID_LINHA_PRODUCAO, CODIGO_EMPRESA, DESCRICAO, TIPO_PROCESSO) "
                        "VALUES (3, 5, 'DESOSSA', 'D')"));
    // The template has no ZPL commands, only the four values between bars, so the printed bytes
    // show directly what each parameter held.
    layout(20, 1, "SELECT TO_CHAR(:DATA, 'DD/MM/YYYY HH24:MI') D, :EMPRESA E, :MAQUINA M, :EMPRESA_CONECTADA C FROM DUAL",
           "<<D>>|<<E>>|<<M>>|<<C>>", "", "");
    TEtiqueta e;
    e.dataProducao = QDateTime(QDate(2026, 3, 2), QTime(6, 15));
    e.idLinhaProducao = 3;
    e.codigoEmpresa = 1;
    const QString sql = QStringLiteral("SELECT TO_CHAR(:DATA, 'DD/MM/YYYY HH24:MI') D, :EMPRESA E, :MAQUINA M, :EMPRESA_CONECTADA C FROM DUAL");
    TcpSink impressora;
    ImprimirEtiquetaZPL(montaParametrosEtiqueta(e, TipoLayout::ZPL, sql), impressora.portText(), QString(), QString(), 20);
    ASSERT_TRUE(impressora.waitForClosed(1));
    // In order: the production date, company 5 from the line and not the label's 1, parameter row
    // 7 of the station, and connected company 1.
    EXPECT_EQ(impressora.closed()[0], QByteArray("02/03/2026 06:15|5|7|1\r\n"));

    // An export layout's query gets no DATA: it stays NULL.
    const LinhasConsulta dados = executaConsultaLayout(sql, montaParametrosEtiqueta(e, TipoLayout::Exportacao, sql), QStringLiteral("Data_Base"));
    // Stops the test when the row is missing, as the checks below index it.
    ASSERT_EQ(dados.linhas.size(), 1u);
    EXPECT_TRUE(dados.linhas[0][0].isNull());
    EXPECT_EQ(dados.linhas[0][1].toInt(), 5);
}
