#include "host/Library.h"

#include "common/C_PesquisaGlobal5.h"
#include "common/U_Erro.h"
#include "common/routines/Rotinas.h"
#include "host/DataModule_Library.h"
#include "pallet/RegistroTelasPallet.h"
#include "labels/ControlesEtiqueta.h"
#include "labels/TFixCriticalSection.h"
#include "labels/jobs/IniciaJobs.h"
#include "labels/jobs/TGeraEtiquetaTesteira.h"
#include "pallet/U_Pallet.h"
#include "station/U_ImpressaoEtiquetasLogin.h"
#include "warehouse/TelasWarehouse.h"
#include "platform/core/Settings.h"
#include "station/SegundaViaPallet.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/devices/ui/SerialSettingsDialog.h"
#include "platform/ui/Guard.h"
#include "platform/ui/KeyPreview.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QDialog>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHost, "floorline.host", QtWarningMsg)

using fl::db::Query;

namespace fl::host {

namespace {

Library *g_library = nullptr;

PalletScreenFactory &palletFactory()
{
    static PalletScreenFactory f;
    return f;
}

std::vector<std::function<void()>> &shutdownHooks()
{
    static std::vector<std::function<void()>> hooks;
    return hooks;
}

// argc/argv for a QApplication the library creates itself; they must outlive it.
int g_argc = 1;
char g_arg0[] = "floorline";
char *g_argv[] = {g_arg0, nullptr};

} // namespace

void setPalletScreenFactory(PalletScreenFactory factory)
{
    palletFactory() = std::move(factory);
}

bool hasPalletScreenFactory()
{
    return static_cast<bool>(palletFactory());
}

void addShutdownHook(std::function<void()> hook)
{
    shutdownHooks().push_back(std::move(hook));
}

Library &Library::load()
{
    if (!g_library)
        g_library = new Library;
    return *g_library;
}

Library *Library::instance()
{
    return g_library;
}

Library::Library()
{
    if (!QCoreApplication::instance())
        m_ownApplication = std::make_unique<QApplication>(g_argc, g_argv);
    fl::devices::installWarningBoxes(); // the device routines' warnings become warning boxes
    // The shared lookup dialog and the error window, then the data module, in this order.
    F_PesquisaGlobal5 = new TF_PesquisaGlobal5;
    F_PesquisaGlobal5->setObjectName(QStringLiteral("F_PesquisaGlobal5"));
    m_shared.emplace_back(F_PesquisaGlobal5);
    F_Erro = new TF_Erro;
    F_Erro->setObjectName(QStringLiteral("F_Erro"));
    m_shared.emplace_back(F_Erro);
    auto dm = std::make_unique<TDataModule_Library>();
    m_dataModule = dm.get();
    m_shared.push_back(std::move(dm));
    // Ex_F_Pallet opens the pallet maintenance screen unless a host (or a test) set its own.
    if (!hasPalletScreenFactory())
        setPalletScreenFactory([] { return std::make_unique<TF_Pallet>(); });
    fl::pallet::registerPalletSubScreens();
    registerWarehouseScreens(); // addressing (F6), label lookup (F7), box transfer (F12)
    registerSegundaViaPallet(); // second copies of box labels (F8)
    // The label jobs' print lock, their message window and plain-text printing.
    fl::labels::bloqueioImpressao();
    fl::labels::instalaImpressaoEtiquetasUi();
    // The pallet screen's label requests start label jobs (unless a test set its own starter);
    // LibExit stops running jobs, within a bound, before the shared objects go.
    if (!fl::pallet::hasLabelJobStarter())
        fl::pallet::setLabelJobStarter([](const fl::pallet::LabelJobRequest &r) {
            fl::labels::TGeraEtiquetaTesteira::CriarEtq(
                fl::labels::etiquetaPallet(r.portaImpressora, r.idLayoutImpressao, r.codigoEmpresa, r.idPallet, r.numeroCaixa));
        });
    addShutdownHook([] { fl::labels::jobs::stopAll(fl::labels::jobs::shutdownTimeoutMs()); });
}

Library::~Library() = default;

void Library::unload()
{
    Library *lib = g_library;
    if (!lib)
        return;
    // Screens first: nothing may use the shared objects once they are freed.
    for (const QPointer<QWidget> &screen : lib->m_openScreens)
        if (screen)
            delete screen.data();
    lib->m_openScreens.clear();
    auto hooks = std::move(shutdownHooks());
    shutdownHooks().clear();
    for (auto &hook : hooks) {
        try {
            hook();
        } catch (const std::exception &e) {
            qCWarning(lcHost) << "stopping background work failed:" << e.what();
        }
    }
    InstalaTratadorErros(nullptr); // back to plain messages
    // Free in creation order, clearing each reference before its object goes.
    for (auto &object : lib->m_shared) {
        if (object.get() == F_PesquisaGlobal5)
            F_PesquisaGlobal5 = nullptr;
        else if (object.get() == F_Erro)
            F_Erro = nullptr;
        else if (object.get() == lib->m_dataModule)
            lib->m_dataModule = nullptr;
        object.reset();
    }
    lib->m_shared.clear();
    // Nothing of the library's code may stay in the host's application object: its event
    // filter goes with the library (a later event would call into unloaded code).
    fl::ui::releaseKeyPreview();
    g_library = nullptr;
    std::unique_ptr<QApplication> app = std::move(lib->m_ownApplication);
    delete lib;
    app.reset();
}

QStringList Library::sharedObjectNames() const
{
    QStringList names;
    for (const auto &o : m_shared)
        names << o->objectName();
    return names;
}

QStringList ParametrosSessaoBDE()
{
    fl::db::Database *db = fl::db::Database::find(QStringLiteral("data_base"));
    if (!db)
        throw fl::db::DbError(QStringLiteral("unknown database name 'data_base'"));
    // Reading and consuming happen in one transaction, and only the rows read are deleted, so a
    // second host starting at the same time keeps the rows it wrote after this read.
    fl::db::TransactionGuard transaction(*db);
    Query q(QStringLiteral("data_base"));
    q.setSql(QStringLiteral("select s.rowid fl_rowid, s.* from tarvo.tarvo_session s where name like '*BDE*%' order by n_value"));
    q.open();
    QStringList lines;
    std::vector<QVariant> rowIds; // a number on SQLite, a row address text on PostgreSQL
    for (; !q.eof(); q.next()) {
        QString name = q.field(QStringLiteral("NAME")).asString();
        name.remove(QStringLiteral("*BDE*"));
        lines << name + QLatin1Char('=') + q.field(QStringLiteral("C_VALUE")).asString();
        rowIds.push_back(q.field(QStringLiteral("FL_ROWID")).value());
    }
    q.setSql(QStringLiteral("delete tarvo.tarvo_session where rowid = :fl_rowid"));
    for (const QVariant &id : rowIds) {
        q.param(QStringLiteral("fl_rowid")).setValue(id);
        q.execSql();
    }
    transaction.commit();
    return lines;
}

int languageFromParam(const QString &value)
{
    bool ok = false;
    const int language = value.trimmed().toInt(&ok);
    return ok ? language : 1;
}

bool clocksTooFarApart(const QDateTime &server, const QDateTime &workstation)
{
    constexpr qint64 limitMs = 3LL * 3600 * 1000; // 0.125 day
    const qint64 diff = workstation.msecsTo(server);
    return diff > limitMs || diff < -limitMs;
}

void Library::dbSync(void *connectionHandle)
{
    TDataModule_Library &dm = dataModule();
    InstalaTratadorErros(F_Erro); // exceptions reaching a handler now go to the error window
    dm.Database1.close();
    // The handle is a sqlite3* unless the library's settings say the host hands over a libpq
    // PGconn* (database/handle=postgresql): two opaque pointers cannot be told apart safely.
    const QString kind = fl::core::setting(QStringLiteral("database/handle")).toString().trimmed().toLower();
    if (!kind.isEmpty() && kind != QLatin1String("sqlite") && kind != QLatin1String("postgresql"))
        throw fl::db::DbError(QStringLiteral("database/handle in the library settings must be sqlite or postgresql, not '%1'").arg(kind));
    auto attach = [&] {
        if (kind == QLatin1String("postgresql"))
            dm.Database1.attachPostgres(static_cast<PGconn *>(connectionHandle));
        else
            dm.Database1.attach(static_cast<sqlite3 *>(connectionHandle));
    };
    attach();
    const QStringList params = ParametrosSessaoBDE();
    dm.Database1.detach();
    dm.Database1.setParams(params);
    attach();
    dm.siLangDispatcher_Main.setActiveLanguage(languageFromParam(dm.Database1.param(QStringLiteral("LANGUAGE"))));
}

void Library::openPalletScreen(bool modal)
{
    if (!palletFactory())
        throw fl::ui::UserError(QStringLiteral("A tela de pallets não faz parte desta versão da biblioteca."));
    openScreen(palletFactory()(), modal);
}

void Library::openStationScreen(bool modal)
{
    openScreen(std::make_unique<TF_ImpressaoEtiquetasLogin>(), modal);
}

void Library::openScreen(std::unique_ptr<QDialog> screen, bool modal)
{
    const QDateTime server = DataHoraServidor();
    const QDateTime workstation = QDateTime::currentDateTime();
    if (!modal) {
        screen->setAttribute(Qt::WA_DeleteOnClose);
        m_openScreens.emplace_back(screen.get());
        screen.release()->show();
        return;
    }
    if (clocksTooFarApart(server, workstation)) {
        fl::ui::warning(nullptr, QString::fromUtf8(kClockWarning));
        return;
    }
    m_openScreens.emplace_back(screen.get());
    fl::ui::runModal(screen.get());
}

} // namespace fl::host
