// The lookup dialog on a real plant database: search, single-row acceptance, sorting, ROWID
// columns, hostile search text, Unicode letter case and cancelling.
#include "platform/ui/testing/QtPrinters.h"

#include "common/C_PesquisaGlobal5.h"

#include "platform/db/Query.h"
#include "platform/db/QueryModel.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Screenshot.h"
#include "platform/ui/testing/ModalScript.h"
#include "platform/ui/testing/PdfText.h"
#include "support/PlantDb.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <algorithm>

using namespace fl::ui::testing;

namespace {

// Drives the dialog through Open(), which runs modally while a ModalScript step acts on the window
// and reads its widgets. The numbers given to Open() count from 1: the field whose value is
// returned, the column preselected for searching and the operator preselected. A search rebuilds
// the query and fills the grid: one row is accepted at once, several leave the dialog open, none
// moves the focus to the grid. The return value is the chosen field, or an invalid QVariant after
// Esc. Errors raised inside the dialog land in the fixture's list.
const QString kSql = QStringLiteral("SELECT CODIGO \"Código\", DESCRICAO \"Descrição\" FROM TARVO.PESQUISA_TESTE ORDER BY 1");

// Gives each test a fresh table of six rows and its own dialog. The rows are picked so that
// prefix, accent, letter case and apostrophe searches each match a known set of codes.
class PesquisaTest : public PlantDbTest {
protected:
    void SetUp() override
    {
        PlantDbTest::SetUp();
        // The doubled apostrophe in row 5 is SQL escaping; the stored text is Copo d'água. The
        // codes run from 1 to 6 in insertion order, so under ORDER BY 1 the grid row r holds code
        // r + 1.
        exec(QStringLiteral(R"(CREATE TABLE "TARVO.PESQUISA_TESTE" (CODIGO INTEGER PRIMARY KEY, DESCRICAO TEXT);
            INSERT INTO "TARVO.PESQUISA_TESTE" VALUES (1, 'Alcatra'), (2, 'Picanha'), (3, 'Coração de frango'),
              (4, 'AÇÃO ESPECIAL'), (5, 'Copo d''água'), (6, 'Picanha suína');)"));
        // Exceptions thrown in the dialog's event handlers are collected here, so a test can count
        // them without scripting a message box.
        fl::ui::setExceptionHandler([this](QObject *, const std::exception_ptr &e) { errors << fl::ui::errorMessage(e); });
        dialog = std::make_unique<TF_PesquisaGlobal5>();
    }
    void TearDown() override
    {
        // The dialog goes before the base fixture takes the database down, and the handler is
        // cleared because its lambda captures this fixture, which is destroyed after the test.
        dialog.reset();
        fl::ui::setExceptionHandler({});
        PlantDbTest::TearDown();
    }

    // Types a search text with a letter case and operator, then presses Enter in the text.
    void search(QWidget *w, const QString &text, const char *radio = "RadioMaiuscula", int op = -1)
    {
        child<QRadioButton>(w, QString::fromLatin1(radio))->setChecked(true);
        // The default of -1 keeps the operator that Open() preselected.
        if (op >= 0)
            child<QComboBox>(w, QStringLiteral("ComboBox2"))->setCurrentIndex(op);
        // The text gets the focus before Enter, so a test can tell afterwards whether the search
        // kept it there or moved it to the grid.
        dialog->Word_Search->setFocus();
        setText(w, QStringLiteral("Word_Search"), text);
        key(w, QStringLiteral("Word_Search"), Qt::Key_Return);
    }
    QStringList descriptions() const
    {
        QStringList out;
        // Reads the rows in grid order, so comparing the list checks both the matches and the
        // sort.
        for (int r = 0; r < dialog->modelo->rowCount(); ++r)
            out << dialog->modelo->value(r, QStringLiteral("Descrição")).toString();
        return out;
    }

    // Held by pointer so that SetUp and TearDown decide when it lives, inside the lifetime of the
    // test database.
    std::unique_ptr<TF_PesquisaGlobal5> dialog;
    QStringList errors;
};

// Positions in ComboBox2, counted from 0, unlike the operator number given to Open(). They must
// follow the order of the operator list, or the searches below would run another comparison.
constexpr int kContendo = 2;
constexpr int kIgual = 3;

} // namespace

TEST_F(PesquisaTest, ASingleMatchClosesTheDialogWithItsFirstColumn)
{
    ModalScript script;
    script.expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) {
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Pesquisa "));
        EXPECT_EQ(QApplication::focusWidget(), dialog->Word_Search);
        EXPECT_EQ(dialog->modelo->rowCount(), 6);
        EXPECT_EQ(dialog->ComboBox1->currentText(), QStringLiteral("Descrição"));
        EXPECT_EQ(dialog->ComboBox2->currentText(), QStringLiteral("Iniciado"));
        // The condition becomes upper-cased Descrição LIKE 'ALC%', which only Alcatra meets, so
        // the dialog closes by itself and Open() returns its code, 1.
        search(w, QStringLiteral("alc"));
    });
    EXPECT_EQ(dialog->Open(kSql, 1, 2, 1, pgWordSearch).toInt(), 1);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    // Open() leaves the query closed, so no cursor stays open between lookups.
    EXPECT_FALSE(dialog->Query->active());
}

TEST_F(PesquisaTest, SeveralMatchesKeepTheFocusInTheTextAndEnterInTheGridAccepts)
{
    ModalScript script;
    script.expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) {
        search(w, QStringLiteral("pic"));
        ASSERT_TRUE(w->isVisible());
        // PIC% matches codes 2 and 6. With two rows nothing is accepted automatically, and the
        // focus stays where the user can refine the text.
        EXPECT_EQ(descriptions(), (QStringList{QStringLiteral("Picanha"), QStringLiteral("Picanha suína")}));
        EXPECT_EQ(QApplication::focusWidget(), dialog->Word_Search);
        EXPECT_EQ(dialog->DBGrid1->currentRow(), 0);
        dialog->DBGrid1->setFocus();
        // The cell is in the second column, yet the result is 6, the code of that row: the field
        // number given to Open() decides the value, not the current column.
        dialog->DBGrid1->setCurrentIndex(dialog->modelo->index(1, 1));
        key(w, QStringLiteral("DBGrid1"), Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open(kSql, 1, 2, 1, pgWordSearch).toInt(), 6);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(PesquisaTest, NoMatchLeavesAnEmptyGridWithTheFocusAndCancelGivesNull)
{
    ModalScript script;
    script.expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) {
        search(w, QStringLiteral("zzz"));
        EXPECT_EQ(dialog->modelo->rowCount(), 0);
        EXPECT_EQ(QApplication::focusWidget(), dialog->DBGrid1);
        key(w, QString(), Qt::Key_Escape);
    });
    const QVariant r = dialog->Open(kSql, 1, 2, 1, pgWordSearch);
    // Validity is tested rather than toInt(), because an invalid QVariant also converts to 0 and
    // would look like a code.
    EXPECT_FALSE(r.isValid());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(PesquisaTest, QuotesAndStatementTextInTheSearchAreSearchedLiterally)
{
    ModalScript script;
    // One step for each Open() call below. The first search matches only row 5 and closes the
    // dialog; the second finds nothing and has to be cancelled.
    script
        .expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) { search(w, QStringLiteral("d'água"), "RadioIdentico", kContendo); })
        .expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) {
            // Spliced between quotes this would read = 'x' OR '1'='1' and match all six rows.
            // Bound as a value it equals no description, so the grid is empty and no error is
            // raised.
            search(w, QStringLiteral("x' OR '1'='1"), "RadioIdentico", kIgual);
            EXPECT_EQ(dialog->modelo->rowCount(), 0);
            EXPECT_TRUE(errors.isEmpty());
            key(w, QString(), Qt::Key_Escape);
        });
    EXPECT_EQ(dialog->Open(kSql, 1, 2, 1, pgWordSearch).toInt(), 5);
    EXPECT_FALSE(dialog->Open(kSql, 1, 2, 1, pgWordSearch).isValid());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_EQ(scalar(QStringLiteral(R"(SELECT COUNT(*) FROM "TARVO.PESQUISA_TESTE")")).toInt(), 6);
}

TEST_F(PesquisaTest, LetterCaseChoicesCompareAccentedTextsAsUnicode)
{
    ModalScript script;
    script.expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) {
        // Both the column and the text are upper-cased: CORAÇÃO DE FRANGO and AÇÃO ESPECIAL
        // contain ÇÃO. Folding only ASCII letters would leave ç and ã as they are and lose the
        // first row.
        search(w, QStringLiteral("ção"), "RadioMaiuscula", kContendo);
        EXPECT_EQ(descriptions(), (QStringList{QStringLiteral("Coração de frango"), QStringLiteral("AÇÃO ESPECIAL")}));
        search(w, QStringLiteral("AÇÃO"), "RadioMinuscula", kContendo);
        EXPECT_EQ(descriptions(), (QStringList{QStringLiteral("Coração de frango"), QStringLiteral("AÇÃO ESPECIAL")}));
        // Compared as typed, ção is found in Coração but not in AÇÃO, so code 3 is the single
        // match and is accepted.
        search(w, QStringLiteral("ção"), "RadioIdentico", kContendo); // one row: accepted
    });
    EXPECT_EQ(dialog->Open(kSql, 1, 2, 1, pgWordSearch).toInt(), 3);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(PesquisaTest, SortingByTitleKeepsTheSearchAndSearchingKeepsTheSort)
{
    ModalScript script;
    script.expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) {
        // All six descriptions contain an A once upper-cased, so there are enough rows for the
        // sort to show.
        search(w, QStringLiteral("a"), "RadioMaiuscula", kContendo);
        const int found = dialog->modelo->rowCount();
        ASSERT_GT(found, 2);
        // Column 1, counted from 0, is Descrição. Before the click the rows are in code order,
        // with Picanha ahead of Coração de frango, so an ignored click would fail the comparison.
        dialog->DBGrid1TitleClick(1);
        QStringList d = descriptions();
        QStringList sorted = d;
        // QString's operator< compares code units, so the database has to sort the same way:
        // Alcatra comes before AÇÃO ESPECIAL because l is below Ç.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(d, sorted);
        EXPECT_EQ(dialog->modelo->rowCount(), found);
        // Leaves codes 2, 4, 5 and 6. In code order Picanha would come first; with the sort kept,
        // AÇÃO ESPECIAL does.
        search(w, QStringLiteral("p"), "RadioMaiuscula", kContendo);
        d = descriptions();
        sorted = d;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(d, sorted);
        const QString sql = dialog->Query->sql();
        // The caller's statement has no WHERE and sorts by 1, so these counts see only the clauses
        // added by the dialog. A second copy would mean that a clause was appended instead of
        // replaced.
        EXPECT_EQ(sql.count(QStringLiteral("WHERE UPPER")), 1);
        EXPECT_EQ(sql.count(QStringLiteral("ORDER BY \"Descrição\"")), 1);
        key(w, QString(), Qt::Key_Escape);
    });
    dialog->Open(kSql, 1, 2, 1, pgWordSearch);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(PesquisaTest, RowidColumnsAreNeitherShownNorOffered)
{
    const QString sql = QStringLiteral("SELECT ROWID, CODIGO \"Código\", DESCRICAO \"Descrição\" FROM TARVO.PESQUISA_TESTE");
    ModalScript script;
    script.expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) {
        // The column is hidden, not removed: the model still has it as column 0, and the field
        // numbers given to Open() still count it.
        EXPECT_TRUE(dialog->DBGrid1->isColumnHidden(0));
        QStringList offered;
        for (int i = 0; i < dialog->ComboBox1->count(); ++i)
            offered << dialog->ComboBox1->itemText(i);
        EXPECT_EQ(offered, (QStringList{QStringLiteral("Código"), QStringLiteral("Descrição")}));
        // DefaultField 1 was the ROWID column: nothing stays selected.
        EXPECT_EQ(dialog->ComboBox1->currentIndex(), -1);
        // Model column 2 is Descrição, because the hidden ROWID is column 0. The result field is
        // 2, Código, which is 4 in this row.
        dialog->DBGrid1->setCurrentIndex(dialog->modelo->index(3, 2));
        click(w, QStringLiteral("B_OK"));
    });
    EXPECT_EQ(dialog->Open(sql, 2, 1, 1, pgWordSearch).toInt(), 4);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(PesquisaTest, SingleStyleShowsOnlyTheGridAndF3DoesNothing)
{
    ModalScript script;
    script.expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) {
        EXPECT_FALSE(dialog->Panel1->isVisible());
        EXPECT_FALSE(dialog->B_Localiza->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), dialog->DBGrid1);
        // F3 must not start a search in this style; the row count shows that the list was left
        // alone.
        key(w, QStringLiteral("DBGrid1"), Qt::Key_F3);
        EXPECT_EQ(dialog->modelo->rowCount(), 6);
        dialog->DBGrid1->setCurrentIndex(dialog->modelo->index(2, 0));
        key(w, QStringLiteral("DBGrid1"), Qt::Key_Return);
    });
    EXPECT_EQ(dialog->Open(kSql, 1, 1, 1, pgSingle).toInt(), 3);
    EXPECT_EQ(dialog->property("tag").toInt(), 0);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(PesquisaTest, ARejectedSearchShowsTheErrorAndLeavesAnEmptyGrid)
{
    ModalScript script;
    script.expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) {
        EXPECT_EQ(dialog->ComboBox1->currentIndex(), -1); // DefaultField outside the list
        // Operator 99 is outside the list too, so neither combo has a selection and a search can
        // fail at either choice.
        EXPECT_EQ(dialog->ComboBox2->currentIndex(), -1);
        EXPECT_FALSE(dialog->B_Localiza->isEnabled());
        setText(w, QStringLiteral("Word_Search"), QStringLiteral("x"));
        EXPECT_TRUE(dialog->B_Localiza->isEnabled());
        click(w, QStringLiteral("B_Localiza")); // no operator chosen
        // The failure reaches the fixture's handler and the dialog stays open, so the same window
        // can go on to the second failure.
        EXPECT_EQ(errors.size(), 1);
        dialog->ComboBox2->setCurrentIndex(kContendo);
        click(w, QStringLiteral("B_Localiza")); // no column chosen: the database refuses
        EXPECT_EQ(errors.size(), 2);
        EXPECT_TRUE(w->isVisible());
        // The refused statement leaves no rows from an earlier result that could be accepted by
        // mistake.
        EXPECT_EQ(dialog->modelo->rowCount(), 0);
        key(w, QString(), Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog->Open(kSql, 1, 9, 99, pgWordSearch).isValid());
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}

TEST_F(PesquisaTest, TheSearchTextStaysForTheNextLookupSelected)
{
    ModalScript script;
    script
        .expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) { search(w, QStringLiteral("alc")); })
        .expect(QStringLiteral("F_PesquisaGlobal5"), [&](QWidget *w) {
            EXPECT_EQ(dialog->Word_Search->text(), QStringLiteral("alc"));
            // The old text is kept but selected, so typing replaces it at once.
            EXPECT_EQ(dialog->Word_Search->selectedText(), QStringLiteral("alc"));
            EXPECT_TRUE(dialog->B_Localiza->isEnabled());
            EXPECT_EQ(dialog->modelo->rowCount(), 6); // the statement is rebuilt: no old condition
            fl::ui::saveScreenshot(w, QDir(testOutputDir()).filePath(QStringLiteral("lookup_dialog.png")));
            key(w, QString(), Qt::Key_Escape);
        });
    // Both calls use the same dialog object. The first closes on its single match and leaves the
    // text and its old condition behind for the second to deal with.
    dialog->Open(kSql, 1, 2, 1, pgWordSearch);
    dialog->Open(kSql, 1, 2, 3, pgWordSearch);
    EXPECT_TRUE(script.finished()) << script.report().toStdString();
}
