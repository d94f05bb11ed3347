#pragma once

#include "platform/db/Database.h"
#include "platform/i18n/LanguageDispatcher.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The library's data module: the one database object every query names ("Data_Base"), the
// language dispatcher and the grid localiser.
class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    fl::db::Database Database1;
    fl::i18n::LanguageDispatcher siLangDispatcher_Main;

    // The default connection parameters: fixed values plus "SERVER NAME", "USER NAME" and
    // "PASSWORD" from the library's settings (database/server_name, database/user_name,
    // database/password). Nothing is built in.
    static QStringList defaultParams();

    // Points the grid localiser at "traducaodevexpress.ini" beside the host executable when
    // that file exists.
    void DataModuleCreate();

    // Runs after Database1 connected by itself: the role (password from the setting
    // database/role_password, never shown, logged or kept in an error text), the session
    // formats and the default company.
    void Database1AfterConnect(fl::db::Database &database);

    // Makes the company current for the session.
    void SetEmpresa(double empresa);
};

// The folder the grid localiser reads "traducaodevexpress.ini" from: the host executable's.
QString localizerFilePath();
