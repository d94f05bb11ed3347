// Label rules without a database: template expansion, the parameter list, the print lock and
// the job record's copy rules.
#include "platform/ui/testing/QtPrinters.h"

#include "labels/ConteudoEtiqueta.h"
#include "labels/MensagemJob.h"
#include "labels/TEtiqueta.h"
#include "labels/TFixCriticalSection.h"
#include "labels/U_EtiquetaZPL.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace fl::labels;

namespace {

// "DESCRICAO" as the hexadecimal form of little-endian 16-bit text.
QString hex(const QString &texto)
{
    // Writes the low byte of each UTF-16 unit before the high one: "A" is 0x0041 and becomes
    // "4100".
    QByteArray b;
    for (QChar c : texto)
        b.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
    return QString::fromLatin1(b.toHex().toUpper());
}

} // namespace

// Runs each case through both the direct function and the prepared TemplateZPL. Columns are
// applied from left to right: with A = "<<B>>" and B = "fim", "<<A>>" turns into "<<B>>" and then
// "fim", but a "<<A>>" brought in by B stays because A's turn has passed. The exact spelling
// decides whether a column is replaced at all; once it is present, other spellings of it are
// replaced too.
TEST(ExpandeTemplateZPL, PlaceholderTable)
{
    // Greek letters have a non-zero high byte (U+03A9 becomes "A903"), so decoding that ignored
    // the second byte would be noticed.
    const QString grego = QStringLiteral("Ωμέγα");
    struct Caso {
        const char *nome;
        QString modelo;
        QStringList colunas;
        QStringList valores;
        QString esperado;
    } casos[] = {
        {"both occurrences replaced", QStringLiteral("^FD<<PESO>>^FS^FD<<PESO>> kg^FS"), {QStringLiteral("PESO")},
         {QStringLiteral("12.5")}, QStringLiteral("^FD12.5^FS^FD12.5 kg^FS")},
        {"lower-case placeholder only: left alone", QStringLiteral("^FD<<peso>>^FS"), {QStringLiteral("PESO")},
         {QStringLiteral("12.5")}, QStringLiteral("^FD<<peso>>^FS")},
        {"exact present: every case replaced", QStringLiteral("<<PESO>>/<<peso>>/<<Peso>>"), {QStringLiteral("PESO")},
         {QStringLiteral("1")}, QStringLiteral("1/1/1")},
        {"decoded and raw", QStringLiteral("<<UNICODE DESCRICAO>>|<<DESCRICAO>>"), {QStringLiteral("DESCRICAO")},
         {hex(grego)}, grego + QLatin1Char('|') + hex(grego)},
        {"decoded only when the exact form is present", QStringLiteral("<<unicode DESCRICAO>>"), {QStringLiteral("DESCRICAO")},
         {hex(QStringLiteral("A"))}, QStringLiteral("<<unicode DESCRICAO>>")},
        {"unknown placeholder stays", QStringLiteral("<<NADA>><<A>>"), {QStringLiteral("A")}, {QStringLiteral("x")},
         QStringLiteral("<<NADA>>x")},
        {"column order: a value may complete a later placeholder", QStringLiteral("<<A>>"),
         {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("<<B>>"), QStringLiteral("fim")}, QStringLiteral("fim")},
        {"an earlier column never sees a later value", QStringLiteral("<<B>>"),
         {QStringLiteral("A"), QStringLiteral("B")}, {QStringLiteral("nao"), QStringLiteral("<<A>>")}, QStringLiteral("<<A>>")},
        {"empty and null values", QStringLiteral("[<<A>>]"), {QStringLiteral("A")}, {QString()}, QStringLiteral("[]")},
        {"prefix names do not collide", QStringLiteral("<<PESO>> <<PESO_BRUTO>>"),
         {QStringLiteral("PESO"), QStringLiteral("PESO_BRUTO")}, {QStringLiteral("1"), QStringLiteral("2")}, QStringLiteral("1 2")},
        {"no placeholders", QStringLiteral("^XA^XZ"), {QStringLiteral("A")}, {QStringLiteral("1")}, QStringLiteral("^XA^XZ")},
    };
    for (const Caso &c : casos) {
        EXPECT_EQ(expandeTemplateZPL(c.modelo, c.colunas, c.valores), c.esperado) << c.nome;
        EXPECT_EQ(TemplateZPL(c.modelo, c.colunas).expande(c.valores), c.esperado) << "prepared: " << c.nome;
    }
}

// The prepared form must give exactly what the step-by-step replacement gives, also on
// templates built to trip it (nested markers, values with angle brackets, names inside names).
TEST(ExpandeTemplateZPL, PreparedFormMatchesTheStepByStepReplacement)
{
    // The fixed seed produces the same templates on every run, so a failure can be repeated.
    QRandomGenerator rng(12);
    // Loose markers and bare names let placeholders form across pieces: "<<", "A" and ">>" in a
    // row make "<<A>>", and an extra "<<" in front gives a nested marker.
    const QStringList pedacos = {QStringLiteral("<<"), QStringLiteral(">>"), QStringLiteral("<<A>>"), QStringLiteral("<<a>>"),
                                 QStringLiteral("<<B>>"), QStringLiteral("<<UNICODE A>>"), QStringLiteral("<<AB>>"),
                                 QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("^FD"), QStringLiteral("x")};
    // "4100" decodes to "A" in the UNICODE form, "<<B>>" creates a placeholder for a later column,
    // and the single brackets can complete a marker with the text around them.
    const QStringList valoresPossiveis = {QString(), QStringLiteral("4100"), QStringLiteral("<<B>>"), QStringLiteral("B"),
                                          QStringLiteral("<"), QStringLiteral(">"), QStringLiteral("9")};
    // The order matters, since both forms apply columns in sequence; "AB" contains the names of
    // the two columns before it.
    const QStringList colunas = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("AB")};
    for (int i = 0; i < 3000; ++i) {
        QString modelo;
        // bounded(8) gives 0 to 7 and the loop includes zero, so a template has 1 to 8 pieces.
        for (int k = int(rng.bounded(8)); k >= 0; --k)
            modelo += pedacos[int(rng.bounded(pedacos.size()))];
        QStringList valores;
        for (int k = 0; k < colunas.size(); ++k)
            valores << valoresPossiveis[int(rng.bounded(valoresPossiveis.size()))];
        // The direct replacement is the reference. The first difference ends the test and prints
        // the template and values needed to reproduce it.
        ASSERT_EQ(TemplateZPL(modelo, colunas).expande(valores), expandeTemplateZPL(modelo, colunas, valores))
            << modelo.toStdString() << " / " << valores.join(QLatin1Char('|')).toStdString();
    }
}

// Add returns the index of the new entry and accepts a name that is already there; the duplicate
// keeps its place and counts, but GetParam finds only the earlier one.
TEST(TParametrosEtiquetaList, GetParamIgnoresCaseAndReturnsTheFirstOfTheName)
{
    TParametrosEtiquetaList lista;
    EXPECT_EQ(lista.Add(QStringLiteral("NUMERO_CAIXA"), QStringLiteral("123"), TFieldType::ftString), 0);
    EXPECT_EQ(lista.Add(new TParametrosEtiqueta{QStringLiteral("numero_caixa"), QStringLiteral("999"), TFieldType::ftString}), 1);
    EXPECT_EQ(lista.Add(QStringLiteral("Descrição"), 1, TFieldType::ftInteger), 2);
    ASSERT_NE(lista.GetParam(QStringLiteral("numero_caixa")), nullptr);
    EXPECT_EQ(lista.GetParam(QStringLiteral("numero_caixa"))->valor.toString(), QStringLiteral("123"));
    // Case is also ignored for accented letters, and comparing pointers shows that both lookups
    // give the same entry.
    EXPECT_EQ(lista.GetParam(QStringLiteral("DESCRIÇÃO")), lista.Get(2));
    EXPECT_EQ(lista.GetParam(QStringLiteral("XYZ")), nullptr);
    // An index equal to Count() gives null, so callers can test the result instead of the range.
    EXPECT_EQ(lista.Get(3), nullptr);
    EXPECT_EQ(lista.Count(), 3);
}

TEST(Vocabulario, DataAndTheTraceabilityNamesBelongToZplLayoutsOnly)
{
    const QStringList zpl = nomesVocabulario(TipoLayout::ZPL);
    const QStringList exportacao = nomesVocabulario(TipoLayout::Exportacao);
    // The two sizes fit together: 33 names less the four checked below leaves the 29 of the export
    // layouts.
    EXPECT_EQ(zpl.size(), 33);
    for (const char *so : {"DATA", "RASTREABILIDADE", "ID_TABELA_PCP", "ID_ITEM_TABELA_PCP"}) {
        EXPECT_TRUE(zpl.contains(QLatin1String(so))) << so;
        EXPECT_FALSE(exportacao.contains(QLatin1String(so))) << so;
    }
    EXPECT_EQ(exportacao.size(), 29);
}

TEST(Vocabulario, OnlyNamesTheQueryUsesWithTheirTypesAndValues)
{
    TEtiqueta e;
    e.numeroCaixa = QStringLiteral("000123");
    e.pesoLiquido = 12.5;
    e.dataProducao = QDateTime(QDate(2026, 3, 2), QTime(10, 30));
    e.dataValidade = QDateTime(QDate(2026, 9, 2), QTime(17, 45));
    e.banda = 2;
    // The names are written in mixed case on purpose, since matching must ignore it; XYZ is no
    // vocabulary name and must not become a parameter.
    const QString sql = QStringLiteral("select :numero_caixa, :PESO, :Data, :DATA_VALIDADE, :BANDA, :XYZ from dual");

    const TParametrosEtiquetaList zpl = montaParametrosEtiqueta(e, TipoLayout::ZPL, sql);
    // Six names appear in the query and XYZ is dropped, leaving five. Asserted, because the
    // lookups below dereference their results.
    ASSERT_EQ(zpl.Count(), 5);
    EXPECT_EQ(zpl.GetParam(QStringLiteral("NUMERO_CAIXA"))->tipoDados, TFieldType::ftString);
    EXPECT_EQ(zpl.GetParam(QStringLiteral("PESO"))->valor.toDouble(), 12.5);
    EXPECT_EQ(zpl.GetParam(QStringLiteral("PESO"))->tipoDados, TFieldType::ftFloat);
    EXPECT_EQ(zpl.GetParam(QStringLiteral("DATA"))->valor.toDateTime(), e.dataProducao);
    EXPECT_EQ(zpl.GetParam(QStringLiteral("DATA"))->tipoDados, TFieldType::ftDateTime);
    // ZPL layouts keep the time of the expiry date, 17:45 here, whereas the export list further
    // down gets midnight of the same day.
    EXPECT_EQ(zpl.GetParam(QStringLiteral("DATA_VALIDADE"))->valor.toDateTime(), e.dataValidade);
    EXPECT_EQ(zpl.GetParam(QStringLiteral("BANDA"))->tipoDados, TFieldType::ftInteger);
    EXPECT_EQ(zpl.GetParam(QStringLiteral("XYZ")), nullptr);

    const TParametrosEtiquetaList exportacao = montaParametrosEtiqueta(e, TipoLayout::Exportacao, sql);
    // One fewer than for ZPL: the query uses :Data, but that name is not in the export vocabulary.
    EXPECT_EQ(exportacao.Count(), 4);
    EXPECT_EQ(exportacao.GetParam(QStringLiteral("DATA")), nullptr);
    // Export layouts bind the expiry date's day only.
    EXPECT_EQ(exportacao.GetParam(QStringLiteral("DATA_VALIDADE"))->valor.toDateTime(), QDateTime(QDate(2026, 9, 2), QTime(0, 0)));
}

TEST(TEtiqueta, EmptyRecordAndTheJobsOwnCopy)
{
    TEtiqueta vazio;
    EXPECT_FALSE(vazio.imprimeTesteira);
    EXPECT_EQ(vazio.qtdEtiquetas, 0);
    EXPECT_TRUE(vazio.numeroCaixa.isEmpty());
    EXPECT_FALSE(vazio.idPallet.isValid());
    EXPECT_TRUE(vazio.BarraProgressao.isNull());
    EXPECT_EQ(vazio.listaLoteAbate, nullptr);

    TEtiqueta tela;
    tela.numeroCaixa = QStringLiteral("123");
    tela.etiquetaInterna = true;
    tela.atualizarQuantidadeEtiquetasInternasImpressas = true;
    // Just a non-null address to compare with null; it points at no real query and must never be
    // dereferenced, so the copy has to drop it without using it.
    fl::db::Query *qualquer = reinterpret_cast<fl::db::Query *>(&tela);
    tela.Q_ParametrosAdicionais = qualquer;
    tela.dataBaseName = QStringLiteral("  ");
    // The copy keeps the label's data but clears both internal-label flags and the
    // additional-parameters query, whatever the screen had set.
    const TEtiqueta job = copiaParaJob(tela);
    tela.numeroCaixa = QStringLiteral("999"); // the screen reuses its record at once
    EXPECT_EQ(job.numeroCaixa, QStringLiteral("123"));
    EXPECT_FALSE(job.etiquetaInterna);
    EXPECT_FALSE(job.atualizarQuantidadeEtiquetasInternasImpressas);
    EXPECT_EQ(job.Q_ParametrosAdicionais, nullptr);
    // The database name holds only blanks, which counts as not given, so the job falls back to
    // "data_base".
    EXPECT_EQ(nomeBancoJob(job), QStringLiteral("data_base"));
    TEtiqueta isento;
    // The exempt marker is recognised in lower case as well.
    isento.numeroCaixa = QStringLiteral("isento");
    EXPECT_TRUE(caixaIsenta(isento));
}

TEST(TEtiqueta, ScreenHandlesGoNullWhenTheScreenHasGone)
{
    TEtiqueta e;
    // Deleted by hand because QPointer does not own its object; it only turns null when the object
    // is destroyed.
    auto *consulta = new QObject; // any screen object
    QPointer<QObject> handle(consulta);
    delete consulta;
    EXPECT_TRUE(handle.isNull());
    EXPECT_TRUE(e.pnlConfirmaPesagem.isNull());
}

TEST(TFixCriticalSection, IsPaddedToItsOwnCacheLines)
{
    // With 128-byte alignment the size must be a multiple of 128 too, so two neighbouring locks in
    // an array never share such a block.
    EXPECT_EQ(alignof(TFixCriticalSection), 128u);
    EXPECT_EQ(sizeof(TFixCriticalSection) % 128, 0u);
}

// Jobs print in the order their tickets were drawn, whatever order their threads start in.
TEST(TFixCriticalSection, ServesTicketsInCreationOrder)
{
    TFixCriticalSection lock;
    std::vector<TFixCriticalSection::Ticket> tickets;
    // All tickets are drawn on this thread before any worker starts, which fixes the expected
    // order as 0 to 5.
    for (int i = 0; i < 6; ++i)
        tickets.push_back(lock.reserve());
    std::mutex m;
    std::vector<int> order;
    // Counts the threads between acquire() and the end of their work; a value above 1 means two of
    // them held the lock at once.
    std::atomic<int> inside{0};
    bool overlap = false;
    std::vector<std::thread> threads;
    for (int i = 5; i >= 0; --i) { // started in reverse order
        // Each thread owns its ticket through the closure, so the turn passes on when the closure
        // is destroyed. The lambda is mutable because acquire() is called on that captured ticket.
        threads.emplace_back([&, i, t = std::move(tickets[size_t(i)])]() mutable {
            ASSERT_TRUE(t.acquire());
            if (++inside > 1)
                overlap = true;
            {
                std::lock_guard g(m);
                order.push_back(i);
            }
            // Holding the lock for a moment gives a second holder time to show up in the counter.
            QThread::msleep(2);
            --inside;
            // released by the ticket's destructor
        });
    }
    // order and overlap may be read without the mutex only after every thread has been joined.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_FALSE(overlap);
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(lock.pending(), 0);
}

// Two tickets in the middle of the queue drop out in different ways while the first still holds
// the lock; the last must neither be served early nor wait for them forever.
TEST(TFixCriticalSection, AbandonedAndCancelledTicketsGiveUpTheirTurn)
{
    TFixCriticalSection lock;
    auto primeiro = lock.reserve();
    auto abandonado = lock.reserve();
    auto cancelado = lock.reserve();
    auto ultimo = lock.reserve();
    ASSERT_TRUE(primeiro.acquire());
    // Assigning an empty ticket discards the reserved one, which gives up its place without ever
    // having been acquired.
    abandonado = TFixCriticalSection::Ticket(); // a job ended before its turn
    std::atomic<bool> cancelar{false};
    // acquire() takes a predicate and returns false once that reports cancellation. The flag may
    // be set before or after the thread starts waiting; the result is the same, because the first
    // ticket holds the lock throughout.
    std::thread esperando([&] { EXPECT_FALSE(cancelado.acquire([&] { return cancelar.load(); })); });
    cancelar = true;
    esperando.join();
    std::atomic<bool> serviu{false};
    std::thread fim([&] {
        EXPECT_TRUE(ultimo.acquire());
        serviu = true;
        ultimo.release();
    });
    // The pause gives a wrongly early turn time to appear. It cannot cause a false failure, since
    // the last ticket has to wait for the release below however slow the machine is.
    QThread::msleep(5);
    EXPECT_FALSE(serviu);
    // The turn must now skip both dropped tickets and reach the last one; otherwise the join below
    // would never return.
    primeiro.release();
    fim.join();
    EXPECT_TRUE(serviu);
    EXPECT_FALSE(lock.held());
}

TEST(TFixCriticalSection, TheUserInterfaceThreadKeepsItsEventsFlowingWhileWaiting)
{
    TFixCriticalSection lock;
    auto dono = lock.reserve();
    auto ui = lock.reserve();
    ASSERT_TRUE(dono.acquire());
    bool eventoAtendido = false;
    // A queued call runs only when this thread processes events, and nothing but the waiting
    // acquire() below can do that, so the flag shows that events were handled during the wait.
    QMetaObject::invokeMethod(qApp, [&] { eventoAtendido = true; }, Qt::QueuedConnection);
    // The turn is released from another thread than the one that acquired it. The delay makes the
    // user-interface ticket really wait instead of finding the lock free.
    std::thread solta([&] {
        QThread::msleep(50);
        dono.release();
    });
    EXPECT_TRUE(ui.acquire()); // on the test's (user-interface) thread
    // Joined before the test ends, because the thread uses the local ticket by reference.
    solta.join();
    EXPECT_TRUE(eventoAtendido);
}

// The displayer is called once for each message, in order, while the fields of MensagemJob keep
// only the last one: text "Segunda", size 9, no sound.
TEST(MensagemJob, SetsItsFieldsAndShowsThroughTheDisplayer)
{
    MensagemJob msg;
    QStringList vistos;
    // The flag is formatted as 1 or 0, so "Primeira|20|1" stands for size 20 with the error sound
    // on.
    msg.exibidor = [&](const QString &t, int f, bool s) { vistos << QStringLiteral("%1|%2|%3").arg(t).arg(f).arg(s); };
    msg.mostra(QStringLiteral("Primeira"), kFonteErroLayout, true);
    msg.mostra(QStringLiteral("Segunda"), kFonteErroTecnico, false);
    EXPECT_EQ(msg.mensagemSincronizada, QStringLiteral("Segunda"));
    EXPECT_EQ(msg.tamanhoFonteMsg, 9);
    EXPECT_FALSE(msg.disparaSomErro);
    EXPECT_EQ(vistos, (QStringList{QStringLiteral("Primeira|20|1"), QStringLiteral("Segunda|9|0")}));
}
