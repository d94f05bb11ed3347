/*
 * Sets up the library's database object and prepares each session it opens. The constructor loads
 * the connection parameters and installs the hook that runs after a connect; the hook then enables
 * the role, sets the session formats and selects the default company, in that order. Errors in
 * these steps leave as exceptions, so a failed step stops those after it.
 */
#include "host/DataModule_Library.h"

#include "platform/core/FormatSettings.h"
#include "platform/core/Settings.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

using fl::db::DbError;
using fl::db::Query;

namespace {
// Database1 is registered under this name and SetEmpresa looks it up by the same one, so both must
// keep using this constant.
const QString kDataBase = QStringLiteral("Data_Base");
}

TDataModule_Library::TDataModule_Library(QObject *parent) : QObject(parent), Database1(kDataBase)
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1.setParams(defaultParams());
    Database1.afterConnect = [this](fl::db::Database &db) { Database1AfterConnect(db); };
    DataModuleCreate();
}

TDataModule_Library::~TDataModule_Library()
{
    // Detaches from the host's connection (never closing it) or closes our own.
    Database1.close();
}

// The list contains the database password, so it must not be logged or shown. DEFAULT COMPANY is
// read back by Database1AfterConnect.
QStringList TDataModule_Library::defaultParams()
{
    using fl::core::setting;
    return {
        QStringLiteral("SERVER NAME=") + setting(QStringLiteral("database/server_name")).toString(),
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + setting(QStringLiteral("database/user_name")).toString(),
        QStringLiteral("PASSWORD=") + setting(QStringLiteral("database/password")).toString(),
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

QString localizerFilePath()
{
    // Gives the full path including the file name, and needs the host's QCoreApplication to exist
    // already.
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
}

void TDataModule_Library::DataModuleCreate()
{
    // A missing file is not an error: the grid keeps its built-in texts.
    fl::i18n::GridLocalizer::instance().activate(localizerFilePath(), siLangDispatcher_Main.activeLanguageName());
}

void TDataModule_Library::Database1AfterConnect(fl::db::Database &database)
{
    const QString role = fl::core::setting(QStringLiteral("database/role_password")).toString();
    // The password is written into the statement (roles take no bind variables), so only a plain
    // code of letters and digits is accepted, and no error text carries the statement.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9]{1,30}$"));
    if (!plain.match(role).hasMatch())
        throw DbError(QStringLiteral("The role password is missing or malformed in the library settings (database/role_password)."));
    Query q(database.name());
    try {
        q.setSql(QStringLiteral("SET ROLE TARVO_USER IDENTIFIED BY ") + role);
        q.execSql();
    } catch (const DbError &e) {
        // The failed statement still holds the password, so it is cleared before the error travels
        // on, and the new error takes over only the message and the code.
        q.clearSql();
        throw DbError(e.message(), QString(), e.code());
    }
    q.setSql(QStringLiteral("BEGIN TARVO.SET_NLS_PARAMETERS; END;"));
    q.execSql();
    bool ok = false;
    // A company number that cannot be parsed falls back to 1, the same value defaultParams
    // supplies.
    double company = fl::core::FormatSettings::instance().parseFloat(database.param(QStringLiteral("DEFAULT COMPANY")), &ok);
    if (!ok)
        company = 1;
    q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
    q.param(QStringLiteral("empresa")).setFloat(company);
    q.execSql();
}

// Changes the session only, not the DEFAULT COMPANY parameter. When Database1AfterConnect runs
// again after a new connect, it selects the default company once more, so the caller has to repeat
// this call.
void TDataModule_Library::SetEmpresa(double empresa)
{
    Query q(kDataBase);
    q.setSql(QStringLiteral("BEGIN TARVO.PKG_TARVO.SET_EMPRESA(:empresa); END;"));
    q.param(QStringLiteral("empresa")).setFloat(empresa);
    q.execSql();
}
