// The demo plant's own label layouts, filled with a real box and a real pallet of the plant,
// rendered at each printer resolution and read back with zbar: the barcodes must carry what
// the layouts put in them.

#include "zpl/ZbarDecode.h"

#include "hostdb/DemoPlant.h"
#include "hostdb/HostDb.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/zpl/ZplRenderer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

using namespace fl::zpl;

class DemoLayouts : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite()
    {
        dir = new QTemporaryDir;
        const QString path = dir->filePath(QStringLiteral("demo.db"));
        hostdb::DemoOptions options;
        options.boxes = 300;
        options.terminalName = QStringLiteral("ESTACAO01");
        options.userPassword = QStringLiteral("Demo-Senha-1");
        hostdb::buildDemoPlant(path, options);
        host = hostdb::openPlantDatabase(path);
        db = new fl::db::Database(QStringLiteral("Data_Base"));
        db->attach(host);
    }
    static void TearDownTestSuite()
    {
        delete db;
        sqlite3_close(host);
        delete dir;
    }

    static QString text(const QString &sql)
    {
        fl::db::Query q;
        q.setSql(sql);
        q.open();
        return q.eof() ? QString() : q.field(0).asString();
    }

    // The layout's template for a resolution, its placeholders filled from its own query
    // (as the label job does), with the given bind values.
    static QByteArray expand(int layout, int dpi, const QMap<QString, QVariant> &binds, QMap<QString, QString> *columns)
    {
        const QString column = dpi == 203 ? QStringLiteral("LAYOUT_ETIQUETA") : QStringLiteral("LAYOUT_ETIQUETA_%1dpi").arg(dpi);
        QString zpl = text(QStringLiteral("SELECT %1 FROM TARVO_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = %2").arg(column).arg(layout));
        fl::db::Query q;
        q.setSql(text(QStringLiteral("SELECT SQL FROM TARVO_VEN.LAYOUT_EXP WHERE ID_LAYOUT_EXP = %1").arg(layout)));
        for (const QString &name : q.paramNames())
            q.param(name).setValue(binds.value(name.toUpper()));
        q.open();
        EXPECT_FALSE(q.eof()) << "layout " << layout << " returned no row";
        for (int i = 0; i < q.fieldCount(); ++i) {
            const QString name = q.fieldNames().at(i);
            zpl.replace(QStringLiteral("<<") + name + QStringLiteral(">>"), q.field(i).asString(), Qt::CaseInsensitive);
            columns->insert(name.toUpper(), q.field(i).asString());
        }
        EXPECT_FALSE(zpl.contains(QStringLiteral("<<"))) << zpl.toStdString();
        return zpl.toUtf8();
    }

    // The printer graphics of the plant, as the graphics upload sends them.
    static void uploadGraphics(ZplRenderer &renderer)
    {
        fl::db::Query q;
        q.setSql(QStringLiteral("SELECT ARQUIVO FROM TARVO_PCP.ARQUIVOS_GRF ORDER BY ID_ARQUIVOS_GRF"));
        q.open();
        for (; !q.eof(); q.next()) {
            // Each file also has a picture of its own (what the upload screen shows).
            const GraphicDownload g = decodeGrfFile(q.field(0).asString().toUtf8());
            EXPECT_TRUE(g.error.isEmpty() && !g.image.isNull()) << g.error.toStdString();
            const StreamResult r = renderer.render(q.field(0).asString().toUtf8());
            EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join(QLatin1Char('\n')).toStdString();
        }
    }

    static QTemporaryDir *dir;
    static sqlite3 *host;
    static fl::db::Database *db;
};

QTemporaryDir *DemoLayouts::dir = nullptr;
sqlite3 *DemoLayouts::host = nullptr;
fl::db::Database *DemoLayouts::db = nullptr;

const DecodedSymbol *findSymbol(const QList<DecodedSymbol> &symbols, bool gs1)
{
    for (const DecodedSymbol &s : symbols)
        if (s.type == QLatin1String("CODE-128") && s.gs1 == gs1)
            return &s;
    return nullptr;
}

TEST_P(DemoLayouts, BoxLabelBarcodesCarryTheBoxNumberGtinWeightAndDate)
{
    const int dpi = GetParam();
    const QString box = text(QStringLiteral("SELECT MIN(L.NUMERO_CAIXA) FROM TARVO_PCP.LOTE_ENTRADA L JOIN TARVO_VEN.PRODUTO P "
                                            "ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO WHERE L.PESO > 0"));
    ASSERT_FALSE(box.isEmpty());
    QMap<QString, QString> columns;
    const QByteArray zpl = expand(1, dpi, {{QStringLiteral("EMPRESA"), 1}, {QStringLiteral("NUMERO_CAIXA"), box}}, &columns);

    GraphicStore store;
    ZplRenderer renderer(store, dpi);
    uploadGraphics(renderer);
    const StreamResult r = renderer.render(zpl);
    ASSERT_EQ(r.labels.size(), 1);
    const ZplLabel &label = r.labels.first();
    EXPECT_TRUE(label.unknownCommands.isEmpty()) << label.unknownCommands.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(label.problems.isEmpty()) << label.problems.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(label.gs1.size(), 1);
    EXPECT_TRUE(label.gs1.first().ok) << label.gs1.first().message.toStdString();
    // 203 dpi templates are in dots; the others scale them with ^MU from 200 dpi.
    const double f = dpi == 203 ? 1.0 : dpi / 200.0;
    EXPECT_EQ(label.image.width(), qRound(800 * f));

    // The data the layout put in: the box number, and GS1 (01) GTIN-14 of the product's EAN,
    // (3102) net weight in hundredths of a kilo, (11) production date.
    const QString ean = text(QStringLiteral("SELECT P.CODIGO_BARRA FROM TARVO_PCP.LOTE_ENTRADA L JOIN TARVO_VEN.PRODUTO P "
                                            "ON P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO WHERE L.NUMERO_CAIXA = '%1'").arg(box));
    EXPECT_EQ(columns.value(QStringLiteral("GTIN")), QStringLiteral("0") + ean);
    const double kg = text(QStringLiteral("SELECT PESO FROM TARVO_PCP.LOTE_ENTRADA WHERE NUMERO_CAIXA = '%1'").arg(box)).toDouble();
    EXPECT_EQ(columns.value(QStringLiteral("PESO_AI")), QStringLiteral("%1").arg(qRound(kg * 100), 6, 10, QLatin1Char('0')));

    const QList<DecodedSymbol> symbols = decodeBarcodes(label.image);
    const DecodedSymbol *plain = findSymbol(symbols, false);
    const DecodedSymbol *gs1 = findSymbol(symbols, true);
    ASSERT_NE(plain, nullptr) << "box number barcode not read at " << dpi << " dpi";
    ASSERT_NE(gs1, nullptr) << "GS1-128 barcode not read at " << dpi << " dpi";
    EXPECT_EQ(QString::fromLatin1(plain->data), box);
    EXPECT_EQ(QString::fromLatin1(gs1->data), QStringLiteral("01") + columns.value(QStringLiteral("GTIN")) + QStringLiteral("3102") +
                                                   columns.value(QStringLiteral("PESO_AI")) + QStringLiteral("11") +
                                                   columns.value(QStringLiteral("DATA_AI")));

    // The logo, downloaded beforehand, is printed where ^FO30,20 puts it.
    // The graphic is 48 x 40 dots: rows "FFFF00FFFF00" (32 black dots) and "00FF00FF00FF" (24),
    // twenty of each.
    const QPoint logo(qRound(30 * f), qRound(20 * f));
    int black = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 48; ++x)
            black += qGray(label.image.pixel(logo + QPoint(x, y))) < 128;
    EXPECT_EQ(black, 20 * 32 + 20 * 24);
    EXPECT_LT(qGray(label.image.pixel(logo + QPoint(10, 0))), 128);
    EXPECT_GT(qGray(label.image.pixel(logo + QPoint(20, 0))), 128);
}

TEST_P(DemoLayouts, PalletLabelBarcodeCarriesThePalletCode)
{
    const int dpi = GetParam();
    // A pallet with boxes, one of a customer when there is one.
    QString pallet = text(QStringLiteral("SELECT MIN(P.ID_PALLET) FROM TARVO_PCP.PALLET P WHERE P.CODIGO_CLIENTE IS NOT NULL "
                                         "AND EXISTS (SELECT 1 FROM TARVO_PCP.LOTE_ENTRADA L WHERE L.ID_PALLET = P.ID_PALLET)"));
    if (pallet.isEmpty())
        pallet = text(QStringLiteral("SELECT MIN(ID_PALLET) FROM TARVO_PCP.LOTE_ENTRADA WHERE ID_PALLET IS NOT NULL"));
    ASSERT_FALSE(pallet.isEmpty());
    QMap<QString, QString> columns;
    const QByteArray zpl = expand(2, dpi, {{QStringLiteral("ID_PALLET"), pallet.toLongLong()}}, &columns);
    GraphicStore store;
    ZplRenderer renderer(store, dpi);
    uploadGraphics(renderer);
    const StreamResult r = renderer.render(zpl);
    ASSERT_EQ(r.labels.size(), 1);
    EXPECT_TRUE(r.labels.first().problems.isEmpty()) << r.labels.first().problems.join(QLatin1Char('\n')).toStdString();
    const QList<DecodedSymbol> symbols = decodeBarcodes(r.labels.first().image);
    ASSERT_EQ(symbols.size(), 1);
    EXPECT_EQ(QString::fromLatin1(symbols.first().data), QStringLiteral("P") + pallet);

    // The picture of the README: the demo's pallet label at 203 dpi.
    const QString shots = qEnvironmentVariable("FLOORLINE_SCREENSHOT_DIR");
    if (dpi == 203 && !shots.isEmpty()) {
        QFile f(QDir(shots).filePath(QStringLiteral("pallet-label.png")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(toPng(r.labels.first().image));
    }
}

INSTANTIATE_TEST_SUITE_P(Resolutions, DemoLayouts, ::testing::Values(203, 300, 600));

} // namespace
