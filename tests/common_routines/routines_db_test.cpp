// The database routines on a real plant database.

#include "common/routines/Rotinas.h"
#include "platform/db/OracleDate.h"
#include "platform/db/Query.h"
#include "support/PlantDb.h"

#include <QBuffer>

using fl::db::DbError;
using fl::db::Query;

namespace {

// Gives each test known company and product rows, set on top of what the base fixture prepares,
// and a helper that reads back the list-filter table.
class Routines : public PlantDbTest {
protected:
    void SetUp() override
    {
        // An override replaces the base method, so without this call its set-up would be skipped.
        PlantDbTest::SetUp();
        // Deleting the codes before inserting them avoids duplicates if rows with these codes are
        // already there. Company 42 is deleted but not inserted, so it stays absent.
        exec(QStringLiteral("DELETE FROM \"TARVO_FIS.EMPRESA\" WHERE CODIGO_EMPRESA IN (41, 42);"
                            "INSERT INTO \"TARVO_FIS.EMPRESA\" (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (41, 'Frigorífico Açores Ltda');"
                            "DELETE FROM \"TARVO_VEN.PRODUTO\" WHERE CODIGO_PRODUTO IN ('00123', '00124');"
                            "INSERT INTO \"TARVO_VEN.PRODUTO\" (CODIGO_PRODUTO, DESCRICAO) VALUES ('00123', 'Picanha resfriada'), ('00124', 'Fraldinha');"));
    }

    // Joins the non-null values that one column holds under key 9, sorted by value so that the
    // order of insertion does not matter. The column name is placed in the SQL text because an
    // identifier cannot be bound, so pass fixed names only. No rows give an empty string.
    QString clausula(const char *column)
    {
        Query q;
        q.setSql(QStringLiteral("SELECT %1 FROM TARVO.CLAUSULA_IN WHERE CHAVE = 9 AND %1 IS NOT NULL ORDER BY 1").arg(QLatin1String(column)));
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << q.field(0).asString();
        return out.join(QLatin1Char(','));
    }
};

TEST_F(Routines, BuscaValorFindsByKeyAndBindsTheKey)
{
    // The arguments are table, result column, key column, extra condition and key value; an empty
    // condition adds no filter.
    EXPECT_EQ(BuscaValor(QStringLiteral("TARVO_VEN.PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"), QString(),
                         QStringLiteral("00123")),
              QVariant(QStringLiteral("Picanha resfriada")));
    // The condition narrows the key and does not replace it: 00123 has the key but starts with P,
    // while 00124 starts with F but has another key, so neither row qualifies.
    EXPECT_FALSE(BuscaValor(QStringLiteral("TARVO_VEN.PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                            QStringLiteral("DESCRICAO LIKE 'F%'"), QStringLiteral("00123"))
                     .isValid());
    // A null key finds nothing and gives an invalid value, not an error.
    EXPECT_FALSE(BuscaValor(QStringLiteral("TARVO_VEN.PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"), QString(),
                            QVariant())
                     .isValid());
    // A hostile key is only a value: no row, nothing else run.
    for (const QString &key : {QStringLiteral("x' OR '1'='1"), QStringLiteral("1; DELETE FROM TARVO_VEN.PRODUTO"),
                               QStringLiteral("00123' --")})
        EXPECT_FALSE(BuscaValor(QStringLiteral("TARVO_VEN.PRODUTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_PRODUTO"),
                                QString(), key)
                         .isValid())
            << key.toStdString();
    // One of the keys above contains a DELETE on this very table, so the count of 2 shows that its
    // text was not run.
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM \"TARVO_VEN.PRODUTO\" WHERE CODIGO_PRODUTO IN ('00123','00124')")).toInt(), 2);
    // The value keeps its column type.
    EXPECT_EQ(BuscaValor(QStringLiteral("TARVO_FIS.EMPRESA"), QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QString(),
                         QStringLiteral("Frigorífico Açores Ltda"))
                  .typeId(),
              QMetaType::LongLong);
}

TEST_F(Routines, CompanyRoutines)
{
    // With the database closed, these two calls pass only if codes of zero or below are answered
    // before any query.
    m_db->close(); // "<Todas>" needs no database
    EXPECT_EQ(NomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(NomeEmpresa(-3), QStringLiteral("<Todas>"));
    m_db->attach(m_host);
    // The stored name is in mixed case; the result is upper case, accented letters included.
    EXPECT_EQ(NomeEmpresa(41), QStringLiteral("FRIGORÍFICO AÇORES LTDA"));
    // An unknown code gives an empty string, not an error.
    EXPECT_EQ(NomeEmpresa(4242), QString());

    Query q;
    // Sets the company of the session, which the routines without a company argument then work on.
    q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
    q.param(QStringLiteral("empresa")).setFloat(41);
    q.execSql();
    EXPECT_EQ(EmpresaAtual(), QVariant(41));
    // Company 41 was inserted without a logo, which reads as an empty optional.
    EXPECT_FALSE(LogotipoEmpresa().has_value());

    // Unequal sides make a swap of width and height show up in the size check.
    QImage logo(8, 4, QImage::Format_RGB32);
    logo.fill(Qt::red);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    logo.save(&buffer, "BMP");
    Query up;
    // Must update the same company as the session's, 41, or the next call would still find no
    // logo.
    up.setSql(QStringLiteral("UPDATE TARVO_FIS.EMPRESA SET LOGOTIPO = :logo WHERE CODIGO_EMPRESA = 41"));
    up.param(QStringLiteral("logo")).setBlob(bmp);
    up.execSql();
    const auto loaded = LogotipoEmpresa();
    // ASSERT leaves the test here on failure, so the empty optional is not dereferenced below.
    ASSERT_TRUE(loaded.has_value());
    EXPECT_EQ(loaded->size(), QSize(8, 4));
}

TEST_F(Routines, SessionUserServerClockAndConfiguration)
{
    EXPECT_FALSE(UsuarioBanco().isEmpty());
    const QDateTime fixed(QDate(2026, 12, 15), QTime(23, 59, 58));
    // With the clock fixed, the result can be compared for equality, down to the second.
    fl::db::ServerClock::setFixed(fixed);
    EXPECT_EQ(DataHoraServidor(), fixed);
    exec(QStringLiteral("DELETE FROM \"TARVO.CONFIG_TARVO\"; INSERT INTO \"TARVO.CONFIG_TARVO\" (ID_CONFIG, UTILIZA_RENDIMENTO) VALUES (1, 1)"));
    EXPECT_EQ(ValorConfiguracao(QStringLiteral("UTILIZA_RENDIMENTO")).toInt(), 1);
    // A column that the row leaves unset reads as an invalid value, the same answer as for a table
    // without rows below.
    EXPECT_FALSE(ValorConfiguracao(QStringLiteral("ARQUIVO_BALANCA")).isValid());
    exec(QStringLiteral("DELETE FROM \"TARVO.CONFIG_TARVO\""));
    EXPECT_FALSE(ValorConfiguracao(QStringLiteral("UTILIZA_RENDIMENTO")).isValid());
}

TEST_F(Routines, ProximoSequencialTrimsAndNamesTheMissingSequence)
{
    // The counter starts at 41 with a step of 1, so the two calls below must give 42 and 43. The
    // second uses lower case and still advances the same sequence.
    exec(QStringLiteral("INSERT OR REPLACE INTO FL_SEQUENCES (NAME, LAST_VALUE, INCREMENT_BY) VALUES ('TARVO_PCP.SEQ_TESTE', 41, 1)"));
    EXPECT_DOUBLE_EQ(ProximoSequencial(QStringLiteral("  TARVO_PCP.SEQ_TESTE  ")), 42);
    EXPECT_DOUBLE_EQ(ProximoSequencial(QStringLiteral("tarvo_pcp.seq_teste")), 43);
    for (const QString &name : {QStringLiteral(" TARVO_PCP.SEQ_NADA "), QStringLiteral("DUAL; DELETE FROM FL_SEQUENCES --"),
                                QStringLiteral("")}) {
        try {
            ProximoSequencial(name);
            // Reached only when nothing was thrown.
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const DbError &e) {
            // The message carries the trimmed name, so the empty name leaves two blanks in a row:
            // "Sequence  não existe!".
            EXPECT_EQ(e.message(), QStringLiteral("Sequence ") + name.trimmed() + QStringLiteral(" não existe!"));
        }
    }
    // Still 43: the failed names neither advanced the counter nor deleted its row.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LAST_VALUE FROM FL_SEQUENCES WHERE NAME = 'TARVO_PCP.SEQ_TESTE'")).toInt(), 43);
}

TEST_F(Routines, ClausulaInTakesEachSupportedTypeNatively)
{
    // Rows left under key 9 would show up in the lists read below, so the key is cleared first.
    LimpaClausulaIn(9);
    InsereClausulaIn(9, QVariant::fromValue<short>(3));
    InsereClausulaIn(9, QVariant(70000));
    InsereClausulaIn(9, QVariant(2.5));
    InsereClausulaIn(9, QVariant::fromValue<uchar>(7));
    InsereClausulaIn(9, QVariant(QDate(2026, 12, 15)));
    InsereClausulaIn(9, QVariant(QStringLiteral("000123")));
    // The four numeric types share the column NUMERO; the date and the text go to columns of their
    // own.
    EXPECT_EQ(clausula("NUMERO"), QStringLiteral("2.5,3,7,70000"));
    Query q;
    // The text row has a null DATA and is expected second. Oracle sorts nulls last in ascending
    // order, whereas SQLite by itself puts them first.
    q.setSql(QStringLiteral("SELECT DATA, CARACTER FROM TARVO.CLAUSULA_IN WHERE CHAVE = 9 AND (DATA IS NOT NULL OR CARACTER IS NOT NULL) ORDER BY DATA"));
    q.open();
    // A date without a time comes back as midnight.
    EXPECT_EQ(q.field(QStringLiteral("DATA")).asDateTime(), QDateTime(QDate(2026, 12, 15), QTime(0, 0)));
    q.next();
    EXPECT_EQ(q.field(QStringLiteral("CARACTER")).asString(), QStringLiteral("000123"));

    // The selecting side: a list filter reads the rows of its key.
    Query in;
    in.setSql(QStringLiteral("SELECT COUNT(*) FROM DUAL WHERE 70000 IN (SELECT NUMERO FROM TARVO.CLAUSULA_IN WHERE CHAVE = 9)"));
    in.open();
    EXPECT_EQ(in.field(0).asInteger(), 1);

    // The type decides, not the value: 5 would fit an int, yet as a 64-bit or unsigned number it
    // is refused. Callers must convert to a supported type first.
    for (const QVariant &bad : {QVariant(), QVariant(true), QVariant(qint64(5)), QVariant::fromValue<ushort>(5), QVariant::fromValue<uint>(5u)}) {
        try {
            InsereClausulaIn(9, bad);
            ADD_FAILURE() << "accepted " << bad.typeName();
        } catch (const DbError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Tipo de dado inválido!"));
        }
    }
    LimpaClausulaIn(9);
    EXPECT_EQ(clausula("CHAVE"), QString());
}

TEST_F(Routines, ExportLayouts)
{
    exec(QStringLiteral("DELETE FROM \"TARVO_VEN.LAYOUT_EXP\" WHERE ID_LAYOUT_EXP IN (901, 902);"
                        "INSERT INTO \"TARVO_VEN.LAYOUT_EXP\" (ID_LAYOUT_EXP, DESCRICAO, ATIVO) VALUES (901, 'Ativo', 1), (902, 'Inativo', 0)"));
    // The answer is 1 or 0, and a layout that does not exist (999) reads the same as an inactive
    // one.
    EXPECT_DOUBLE_EQ(LayoutExportacaoAtivo(901), 1);
    EXPECT_DOUBLE_EQ(LayoutExportacaoAtivo(902), 0);
    EXPECT_DOUBLE_EQ(LayoutExportacaoAtivo(999), 0);
    fl::db::ServerClock::setFixed(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
    RegistraUsoLayoutExportacao(QStringLiteral("data_base"), 901);
    // The column is read as a plain number, so the expected time is converted to the same numeric
    // date form.
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT DATA_ULTIMA_UTILIZACAO FROM \"TARVO_VEN.LAYOUT_EXP\" WHERE ID_LAYOUT_EXP = 901")).toDouble(),
                     fl::db::toOracleDate(QDateTime(QDate(2026, 12, 15), QTime(9, 0))));
    // Recording the use of a missing layout is an error, although asking whether it is active is
    // not.
    EXPECT_THROW(RegistraUsoLayoutExportacao(QStringLiteral("data_base"), 999), DbError);
}

TEST_F(Routines, QueryTextRoutines)
{
    Query q;
    // The second line is not valid SQL until its marker is replaced, and the third is wholly a
    // comment, so it offers no parameter yet.
    q.setSqlLines({QStringLiteral("SELECT CODIGO_PRODUTO FROM TARVO_VEN.PRODUTO"),
                   QStringLiteral("WHERE CODIGO_PRODUTO /*CLAUSULA IN*/"),
                   QStringLiteral("/*ORDEM(R) ORDER BY DESCRICAO, ::X ORDEM(R)*/")});
    EXPECT_TRUE(q.paramNames().isEmpty());
    SubstituiTextoSQL(q, QStringLiteral("/*CLAUSULA IN*/"), QStringLiteral("IN (SELECT CARACTER FROM TARVO.CLAUSULA_IN WHERE CHAVE = 0)"));
    // The replacement happens inside its line and keeps the division into lines.
    EXPECT_EQ(q.sqlLines().size(), 3);
    AtivaTrechosSQL(q, {QStringLiteral("ORDEM")}, true);
    // Activating the section turns ::X into :X, which the query then lists as a parameter.
    EXPECT_EQ(q.paramNames(), QStringList{QStringLiteral("X")});
    // Switched off again before opening, as X is given no value.
    AtivaTrechosSQL(q, {QStringLiteral("ORDEM")}, false);
    EXPECT_TRUE(q.paramNames().isEmpty());
    LimpaClausulaIn(0);
    InsereClausulaIn(0, QStringLiteral("00124"));
    q.open();
    // Both products exist, so getting only 00124 shows that the substituted filter was applied
    // with the rows of key 0.
    EXPECT_EQ(q.field(0).asString(), QStringLiteral("00124"));
    EXPECT_EQ(q.recordCount(), 1);
}

} // namespace
