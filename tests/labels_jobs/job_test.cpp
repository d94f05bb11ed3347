// The label job on real threads: box numbers across a job's labels, layouts, terminate,
// ordering under the print lock, spooler jobs beside it, and the handle.

#include "labels_jobs/JobPlant.h"
#include "labels_jobs/Sinks.h"

#include "labels/jobs/JobRegistry.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressBar>
#include <QStatusBar>
#include <QTcpServer>
#include <QWidget>
#include <functional>

using namespace fl::labels;

namespace {

// Counts the times the confirmation panel is shown and runs a hook then.
class Painel : public QWidget {
public:
    // Counted before the hook runs, so the hook receives 1 on the first showing.
    int vezes = 0;
    std::function<void(int)> aoMostrar;

protected:
    void showEvent(QShowEvent *) override
    {
        ++vezes;
        if (aoMostrar)
            aoMostrar(vezes);
    }
};

// Returns the n-th field, counted from 0, or a null string if there are fewer. Splitting
// "^FD123^FS" at the carets gives "FD123" and "FS"; only parts starting with FD advance i, and
// mid(2) leaves "123". In the fixture's layouts field 0 is the box number, 1 the product code and
// 2 the weight.
QString campo(const QByteArray &etiqueta, int n)
{
    // ^FD...^FS fields in order.
    const QList<QByteArray> partes = etiqueta.split('^');
    int i = 0;
    for (const QByteArray &p : partes)
        if (p.startsWith("FD") && i++ == n)
            return QString::fromUtf8(p.mid(2));
    return QString();
}

using Jobs = JobPlantTest;

} // namespace

// Label 1 prints the supplied 123 and draws nothing. Labels 2 and 3 draw the sequence values 1 and
// 2, which come out as 000001007 and 000002007. The recorded boxes must carry the same numbers as
// the printed labels.
TEST_F(Jobs, ThreeLabelsKeepTheSuppliedNumberForTheFirstOnly)
{
    TcpSink sink;
    TEtiqueta e = etiquetaCaixa(sink.port());
    e.qtdEtiquetas = 3;
    e.numeroCaixa = QStringLiteral("123");
    LabelJobHandle h = TGeraEtiquetaTesteira::CriarEtq(e);
    e.numeroCaixa = QStringLiteral("changed by the screen"); // the job has its own copy
    ASSERT_TRUE(h.wait(30000));
    EXPECT_TRUE(h.processoTerminado());
    ASSERT_TRUE(sink.waitFor(3));
    QStringList impressos;
    for (const QByteArray &l : sink.labels())
        impressos << campo(l, 0);
    EXPECT_EQ(impressos, (QStringList{QStringLiteral("123"), QStringLiteral("000001007"), QStringLiteral("000002007")}));
    // The inner query sorts by ID, so the numbers are joined in the order in which the boxes were
    // recorded.
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(NUMERO_CAIXA, ',') FROM (SELECT NUMERO_CAIXA FROM \"TARVO_PCP.LOTE_ENTRADA\" ORDER BY ID_LOTE_ENTRADA)")).toString(),
              QStringLiteral("123,000001007,000002007"));
    EXPECT_TRUE(textos().isEmpty()) << textos().join(QLatin1Char('|')).toStdString();
}

// The mixed-case spelling is the point: all three labels keep the text exactly as supplied, and
// the number sequence is not touched.
TEST_F(Jobs, IsentoInAnyCaseKeepsItsNumber)
{
    TcpSink sink;
    TEtiqueta e = etiquetaCaixa(sink.port());
    e.geraLoteEntrada = false;
    e.validaTesteira = false;
    e.qtdEtiquetas = 3;
    e.numeroCaixa = QStringLiteral("Isento");
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
    ASSERT_TRUE(sink.waitFor(3));
    for (const QByteArray &l : sink.labels())
        EXPECT_EQ(campo(l, 0), QStringLiteral("Isento"));
    // A last value of 0 means that no number was drawn, not even one that was thrown away later.
    EXPECT_EQ(scalar(QStringLiteral("SELECT LAST_VALUE FROM FL_SEQUENCES WHERE NAME = 'TARVO_PCP.SQ_NUMERO_CAIXA'")).toLongLong(), 0);
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 0);
}

TEST_F(Jobs, ZeroLabelsGiveOneAndTheControlsFollow)
{
    TcpSink sink;
    QProgressBar barra;
    QStatusBar status;
    Painel painel;
    // The bar, the status line and the panel belong to the test's thread, while the job reports to
    // them from its own. Their state can be checked right after wait() returns.
    TEtiqueta e = etiquetaCaixa(sink.port());
    e.qtdEtiquetas = 0;
    e.BarraProgressao = &barra;
    e.BarraStatus = &status;
    e.pnlConfirmaPesagem = &painel;
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_EQ(sink.count(), 1);
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 1);
    // The bar takes the corrected quantity: a request for 0 labels gives a maximum of 1, reached
    // by the one label printed.
    EXPECT_EQ(barra.maximum(), 1);
    EXPECT_EQ(barra.value(), 1);
    EXPECT_EQ(painel.vezes, 1);
    // The panel was shown once and has been hidden again by the time the job ends.
    EXPECT_FALSE(painel.isVisible());
}

TEST_F(Jobs, SecondaryLayoutZeroPrintsOnlyThePrimary)
{
    TcpSink sink;
    Painel painel;
    TEtiqueta e = etiquetaCaixa(sink.port());
    e.idLayoutImpressaoSecundaria = 0;
    e.pnlConfirmaPesagem = &painel;
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
    ASSERT_TRUE(sink.waitFor(1));
    EXPECT_EQ(sink.count(), 1);
    EXPECT_EQ(painel.vezes, 1); // printed: the confirmation shows

    // With a secondary layout both print.
    addLayoutZPL(11);
    e.idLayoutImpressaoSecundaria = 11;
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
    // Three in total: one from the first job, and a primary and a secondary from this one.
    ASSERT_TRUE(sink.waitFor(3));
}

TEST_F(Jobs, PrimaryFailureSkipsTheSecondary)
{
    TcpSink sink;
    addLayoutZPL(11);
    // Empties the template of layout 10 while the row itself stays active, so the job finds the
    // layout and fails only on its missing content.
    exec(QStringLiteral("UPDATE \"TARVO_VEN.LAYOUT_EXP\" SET LAYOUT_ETIQUETA = NULL WHERE ID_LAYOUT_EXP = 10"));
    Painel painel;
    TEtiqueta e = etiquetaCaixa(sink.port());
    e.idLayoutImpressaoSecundaria = 11;
    e.pnlConfirmaPesagem = &painel;
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
    EXPECT_EQ(sink.count(), 0);
    // The confirmation follows printing, so a failed primary label shows no panel, and the valid
    // layout 11 is not tried either.
    EXPECT_EQ(painel.vezes, 0);
    // Fatal, because the next lines index the first message.
    ASSERT_EQ(mensagens().size(), 1);
    EXPECT_EQ(mensagens()[0].texto, QStringLiteral("O campo Código ZPL 203 dpi do Layout Etiqueta (10) está vazio. Por favor verifique."));
    EXPECT_EQ(mensagens()[0].fonte, 20);
}

TEST_F(Jobs, AZplLabelThatNeverReachedThePrinterUndoesItsBox)
{
    // Nothing listens on the port: the label cannot go out, so its box must not stay recorded.
    QTcpServer livre;
    // Listening on port 0 makes the system pick a free port. Closing the listener again leaves an
    // address that refuses connections.
    ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
    const QString porta = QStringLiteral("127.0.0.1:%1").arg(livre.serverPort());
    livre.close();
    TEtiqueta e = etiquetaCaixa(porta);
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
    // The number is drawn by the job, so the test learns it from the table of unprinted boxes and
    // then checks that the same number is missing from the recorded ones.
    const QString ultima = scalar(QStringLiteral("SELECT MAX(NUMERO_CAIXA) FROM \"TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA\"")).toString();
    ASSERT_FALSE(ultima.isEmpty());
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("NUMERO_CAIXA = '%1'").arg(ultima)), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT MOTIVO FROM \"TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA\" WHERE NUMERO_CAIXA = '%1'").arg(ultima)).toString(),
              QStringLiteral("04-Falha na impressão"));
    EXPECT_FALSE(mensagens().isEmpty()); // the operator is told
}

TEST_F(Jobs, MissingOrInactiveLayoutUndoesTheRecordedBox)
{
    TcpSink sink;
    // 99 has no row at all. 12 is inserted on the second pass with ATIVO 0, which gives the two
    // different messages expected below.
    for (const double layout : {99.0, 12.0}) {
        SCOPED_TRACE(layout);
        if (layout == 12.0) {
            exec(QStringLiteral(R"(INSERT INTO "TARVO_VEN.LAYOUT_EXP" (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT) VALUES (12, 'EXP', 0, 0))"));
        }
        TEtiqueta e = etiquetaCaixa(sink.port());
        e.qtdEtiquetas = 2;
        e.idLayoutImpressao = layout;
        // Asks for the second-copy mark as well, so the empty SEGUNDA_VIA afterwards shows that a
        // label that was not printed leaves no such record.
        e.seta2ViaImpressa = true;
        e.idLoteEntrada = 77;
        ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
        EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 0);
        EXPECT_EQ(count(QStringLiteral("TARVO_PCP.SEGUNDA_VIA")), 0);
    }
    // Two rows for two jobs, although each asked for two labels: a job stops at its first failed
    // label.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA"), QStringLiteral("MOTIVO LIKE '03-%'")), 2);
    EXPECT_EQ(textos(), (QStringList{QStringLiteral("Verifique a existência do Layout Informado(99)!"),
                                     QStringLiteral("O Layout Informado(12) encontra-se inativo! Por favor, verifique!")}));
    EXPECT_EQ(sink.count(), 0);
}

TEST_F(Jobs, AFailedLabelNeverUndoesAnEarlierOne)
{
    // Label 2 fails on its box record (no automatic-production sequence after the first label):
    // label 1's box stays.
    TcpSink sink;
    TEtiqueta e = etiquetaCaixa(sink.port());
    e.qtdEtiquetas = 3;
    e.geraProducaoAutomatica = true;
    // The trigger fires after the insert, so the new row is already counted. The first label sees
    // 1 and passes; the second sees 2 and is aborted in the middle of recording its box.
    exec(QStringLiteral(R"(CREATE TRIGGER so_uma AFTER INSERT ON "TARVO_PCP.PRODUCAO_AUTOMATICA"
                           WHEN (SELECT COUNT(*) FROM "TARVO_PCP.PRODUCAO_AUTOMATICA") > 1
                           BEGIN SELECT RAISE(ABORT, 'linha parada'); END;)"));
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
    EXPECT_EQ(scalar(QStringLiteral("SELECT GROUP_CONCAT(NUMERO_CAIXA) FROM \"TARVO_PCP.LOTE_ENTRADA\"")).toString(), QStringLiteral("000001007"));
    // Label 2 had already drawn its number when it failed, so that number moves to the unprinted
    // table. Label 3 never starts and appears in neither table.
    EXPECT_EQ(scalar(QStringLiteral("SELECT NUMERO_CAIXA FROM \"TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA\"")).toString(), QStringLiteral("000002007"));
    EXPECT_EQ(sink.count(), 1); // the run ended at label 2

    // The number of the undone label is never drawn again.
    exec(QStringLiteral("DROP TRIGGER so_uma"));
    e.qtdEtiquetas = 1;
    e.geraProducaoAutomatica = false;
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
    // Values 1 and 2 are used up, the second by the undone label, so this job gets 3. MAX compares
    // text here, which agrees with the numeric order because the numbers are padded to the same
    // width.
    EXPECT_EQ(scalar(QStringLiteral("SELECT MAX(NUMERO_CAIXA) FROM \"TARVO_PCP.LOTE_ENTRADA\"")).toString(), QStringLiteral("000003007"));
}

TEST_F(Jobs, EmptyBoxNumberFailsTheLabelAndRecordsNothing)
{
    TcpSink sink;
    // Without its row the sequence yields no value, so the job ends up with an empty box number.
    exec(QStringLiteral("DELETE FROM FL_SEQUENCES WHERE NAME = 'TARVO_PCP.SQ_NUMERO_CAIXA'"));
    TEtiqueta e = etiquetaCaixa(sink.port());
    e.qtdEtiquetas = 2;
    ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 0);
    EXPECT_EQ(sink.count(), 0);
    ASSERT_EQ(mensagens().size(), 2);
    EXPECT_TRUE(mensagens()[0].texto.startsWith(QStringLiteral("Não foi possível gerar o número da caixa!")));
}

TEST_F(Jobs, TerminateDuringLabelTwoOfFive)
{
    TcpSink sink;
    Painel painel;
    LabelJobHandle h;
    // The hook takes the handle by reference because the job needs the panel before CriarEtq() can
    // return the handle. It runs while wait() is in progress, when h has been assigned.
    painel.aoMostrar = [&h](int vez) {
        if (vez == 2)
            h.terminate();
    };
    TEtiqueta e = etiquetaCaixa(sink.port());
    e.qtdEtiquetas = 5;
    e.pnlConfirmaPesagem = &painel;
    h = TGeraEtiquetaTesteira::CriarEtq(e);
    ASSERT_TRUE(h.wait(30000));
    EXPECT_TRUE(h.processoTerminado());
    ASSERT_TRUE(sink.waitFor(2));
    // The panel appears after printing, so label 2 is already out when terminate() arrives. It is
    // finished and its box kept, while labels 3 to 5 never begin.
    EXPECT_EQ(sink.count(), 2);
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 2);
}

TEST_F(Jobs, TwoDirectJobsPrintWholeLabelsInCreationOrder)
{
    FifoSink fifo(m_fifo);
    addLayoutZPL(20, 6000); // labels larger than a pipe's atomic write
    TEtiqueta a = etiquetaCaixa(QStringLiteral("LPT1"));
    a.idLayoutImpressao = 20;
    a.qtdEtiquetas = 10;
    a.codigoProduto = QStringLiteral("1001");
    TEtiqueta b = a;
    // The second job records no box and keeps a fixed number, so the only thing that tells the
    // labels apart is the product code in field 1.
    b.geraLoteEntrada = false;
    b.validaTesteira = false;
    b.numeroCaixa = QStringLiteral("ISENTO");
    b.codigoProduto = QStringLiteral("JOBB");
    LabelJobHandle ha = TGeraEtiquetaTesteira::CriarEtq(a);
    LabelJobHandle hb = TGeraEtiquetaTesteira::CriarEtq(b);
    ASSERT_TRUE(ha.wait(60000));
    ASSERT_TRUE(hb.wait(60000));
    ASSERT_TRUE(fifo.waitForCount("^XZ", 20));
    const QByteArray dados = fifo.data();
    // Each label ends in "^XZ\r\n". Splitting at the line feed leaves the "\r" on the label, which
    // is why the check below expects it, and an empty piece after the last one, which is removed.
    QList<QByteArray> etiquetas = dados.split('\n');
    etiquetas.removeAll(QByteArray());
    ASSERT_EQ(etiquetas.size(), 20);
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        const QByteArray &l = etiquetas[i];
        EXPECT_TRUE(l.startsWith("^XA") && l.endsWith("^XZ\r")) << l.left(60).constData();
        EXPECT_EQ(l.count("^XA"), 1);
        // The first ten labels must all be from the first job: the print lock is held for a whole
        // job, so the second cannot slip in between two labels.
        EXPECT_EQ(campo(l, 1), i < 10 ? QStringLiteral("1001") : QStringLiteral("JOBB"));
    }
}

TEST_F(Jobs, SpoolerJobDoesNotWaitForThePrintLock)
{
    // A direct job holds the lock during its confirmation pause.
    TGeraEtiquetaTesteira::setTempoConfirmacaoMs(600000);
    Painel painel;
    bool mostrado = false;
    painel.aoMostrar = [&](int) { mostrado = true; };
    TEtiqueta direto = etiquetaCaixa(QStringLiteral("LPT1"));
    direto.imprimeTesteira = false;
    direto.pnlConfirmaPesagem = &painel;
    LabelJobHandle a = TGeraEtiquetaTesteira::CriarEtq(direto);
    TGeraEtiquetaTesteira::setTempoConfirmacaoMs(0); // for the jobs created from now on
    // The panel can only be shown while this thread handles events, so the loop keeps processing
    // them. Once it is visible, the job is in its pause and holds the lock.
    while (!mostrado)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);

    TEtiqueta spool = etiquetaCaixa(QStringLiteral("GENERIC"));
    spool.imprimeTesteira = false;
    spool.usaSpoolImpressora = true;
    LabelJobHandle b = TGeraEtiquetaTesteira::CriarEtq(spool);
    EXPECT_TRUE(b.wait(60000));
    // Shows that the spooler job finished during the first job's pause and not after it.
    EXPECT_FALSE(a.processoTerminado());
    // One box from the paused direct job and one from the spooler job.
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 2);

    // Another direct job waits behind the first.
    TEtiqueta outro = direto;
    outro.pnlConfirmaPesagem = nullptr;
    TGeraEtiquetaTesteira::setTempoConfirmacaoMs(600000);
    LabelJobHandle c = TGeraEtiquetaTesteira::CriarEtq(outro);
    // The short wait is expected to run out. The count still being 2 afterwards shows that a
    // direct job takes the lock before it records its box, not just before it prints.
    EXPECT_FALSE(c.wait(300));
    EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA")), 2);
    TGeraEtiquetaTesteira::setTempoConfirmacaoMs(0);
    a.terminate();
    // Ending well inside 30 seconds shows that terminate() cuts the ten-minute pause short.
    EXPECT_TRUE(a.wait(30000));
    // This job was created with the long pause too, so it has to be terminated even if it has just
    // been given the lock.
    c.terminate();
    EXPECT_TRUE(c.wait(30000));
}

TEST_F(Jobs, HandleOutlivesTheJob)
{
    TcpSink sink;
    LabelJobHandle h = TGeraEtiquetaTesteira::CriarEtq(etiquetaCaixa(sink.port()));
    // The copy refers to the same job, so it reports the end that was awaited through the other
    // handle.
    LabelJobHandle copia = h;
    ASSERT_TRUE(h.wait(30000));
    EXPECT_TRUE(copia.processoTerminado());
    copia.terminate(); // harmless once ended
    EXPECT_TRUE(copia.wait(0));
    EXPECT_EQ(jobs::running(), 0);
    // A handle that was never given a job counts as finished, so callers may ask without checking
    // for one first.
    EXPECT_TRUE(LabelJobHandle().processoTerminado());
}

TEST_F(Jobs, ExportLayoutUndoesWhenNothingOrNothingPrinted)
{
    FifoSink fifo(m_fifo);
    // Layout 13 joins a constant, the box number and another constant, giving
    // "^XA^FD000001007^FS^XZ" for the first box. Its query reads LOTE_ENTRADA, so it finds the
    // number only if the box was recorded before printing. Layout 14 has the condition 1 = 0 and
    // never returns a row.
    exec(QStringLiteral(R"(
INSERT INTO "TARVO_VEN.LAYOUT_EXP" (ID_LAYOUT_EXP, DESCRICAO, ATIVO, NOVO_LAYOUT, SQL)
  VALUES (13, 'CAIXA TEXTO', 1, 0, 'SELECT NUMERO_CAIXA FROM TARVO_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = :NUMERO_CAIXA'),
         (14, 'CAIXA VAZIA', 1, 0, 'SELECT NUMERO_CAIXA FROM TARVO_PCP.LOTE_ENTRADA WHERE 1 = 0 AND NUMERO_CAIXA = :NUMERO_CAIXA');
INSERT INTO "TARVO_VEN.LAYOUT_EXP_REGISTRO" (ID_LAYOUT_EXP_REGISTRO, ID_LAYOUT_EXP, ORDEM, FIXO) VALUES (1, 13, 1, 0), (2, 14, 1, 0);
INSERT INTO "TARVO_VEN.LAYOUT_EXP_CAMPO" (ID_LAYOUT_EXP_CAMPO, ID_LAYOUT_EXP_REGISTRO, ORDEM, TIPO, CONTEUDO)
  VALUES (1, 1, 1, 'C', '^XA^FD'), (2, 1, 2, 'V', 'NUMERO_CAIXA'), (3, 1, 3, 'C', '^FS^XZ'),
         (4, 2, 1, 'V', 'NUMERO_CAIXA');
)"));
    struct Caso {
        double layout;
        QString porta;
        QString motivo; // empty: printed, the box stays
    };
    // The three cases are a printed label, a query without rows, and a good layout sent to a port
    // that the settings file does not map. Only LPT1 is mapped there.
    const std::vector<Caso> casos = {
        {13, QStringLiteral("LPT1"), QString()},
        {14, QStringLiteral("LPT1"), QStringLiteral("02-")},
        {13, QStringLiteral("NAO_MAPEADA"), QStringLiteral("04-Falha na impressão")},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.layout);
        SCOPED_TRACE(c.porta.toStdString());
        TEtiqueta e = etiquetaCaixa(c.porta);
        e.idLayoutImpressao = c.layout;
        ASSERT_TRUE(TGeraEtiquetaTesteira::CriarEtq(e).wait(30000));
        // The newest number may have ended in either table, so both are searched. The cases run in
        // order on one sequence, and the highest number is the one this case drew.
        const QString ultima = scalar(QStringLiteral("SELECT MAX(NUMERO_CAIXA) FROM (SELECT NUMERO_CAIXA FROM \"TARVO_PCP.LOTE_ENTRADA\""
                                                     " UNION ALL SELECT NUMERO_CAIXA FROM \"TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA\")"))
                                   .toString();
        if (c.motivo.isEmpty()) {
            EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("NUMERO_CAIXA = '%1'").arg(ultima)), 1);
            ASSERT_TRUE(fifo.waitForCount("^XZ", 1));
            // Compares the whole record with its line ending, so a missing constant or a wrong
            // field order fails too.
            EXPECT_TRUE(fifo.data().contains(QByteArray("^XA^FD" + ultima.toUtf8() + "^FS^XZ\r\n")));
        } else {
            EXPECT_EQ(count(QStringLiteral("TARVO_PCP.LOTE_ENTRADA"), QStringLiteral("NUMERO_CAIXA = '%1'").arg(ultima)), 0);
            EXPECT_EQ(scalar(QStringLiteral("SELECT MOTIVO FROM \"TARVO_PCP.LOTE_ENTRADA_NAO_IMPRESSA\" WHERE NUMERO_CAIXA = '%1'").arg(ultima)).toString(),
                      c.motivo);
        }
    }
    const QStringList vistos = textos();
    // The printed case leaves no message, so the two texts belong to the second and third cases in
    // that order. The first names box 000002007, the second number drawn.
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[0], QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (14) ! Parametros: NUMERO_CAIXA = 000002007\r"
                                        "Total parametros: 1"));
    EXPECT_EQ(vistos[1], QStringLiteral("Problemas ao abrir a porta NAO_MAPEADA da impressora !"));
}
