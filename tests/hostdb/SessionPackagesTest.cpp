// Session, error, accounting and layout packages, and the functions the library calls in SQL.

#include "PlantFixture.h"

#include "hostdb/ErrorText.h"

#include <QTemporaryDir>

TEST(HostDbSessionPackages, CompanyIsSetPerConnectionAndInvalidCodesAreRefused)
{
    // Declared before the connections so that it is destroyed after them; the directory is removed
    // only once both have closed the file.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plant.db"));
    PlantDb a(file);
    a.seedBasics();
    // Opens the same file as a, so the data is shared and a difference between the two can only
    // come from the connection.
    PlantDb b(file);
    QVariant v;
    EXPECT_EQ(a.call("tarvo.pkg_tarvo.get_empresa", {}, &v), QString());
    EXPECT_EQ(v.toInt(), 1);
    EXPECT_EQ(a.call("tarvo.pkg_tarvo.set_empresa", {2.0}), QString());
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT \"tarvo.pkg_tarvo.get_empresa\"() FROM DUAL")).toInt(), 2);
    // The change made on a must not reach b, which still answers with 1.
    EXPECT_EQ(b.scalar(QStringLiteral("SELECT \"tarvo.pkg_tarvo.get_empresa\"() FROM DUAL")).toInt(), 1);
    // The C++ accessor has to agree with the SQL function on the same handle.
    EXPECT_EQ(hostdb::currentCompany(a.handle()), 2.0);

    // Zero, a negative number, a fraction, null and text are all refused. Only the ORA- prefix is
    // compared, and after each refusal the company set before, 2, must still be in force.
    for (const QVariant &bad : {QVariant(0), QVariant(-3), QVariant(1.5), QVariant(), QVariant(QStringLiteral("x"))}) {
        const QString err = a.call("tarvo.pkg_tarvo.set_empresa", {bad});
        EXPECT_TRUE(err.startsWith(QStringLiteral("ORA-"))) << err.toStdString();
        EXPECT_EQ(a.scalar(QStringLiteral("SELECT \"tarvo.pkg_tarvo.get_empresa\"()")).toInt(), 2);
    }
    // Registering again keeps the session's company.
    hostdb::installPackages(a.handle());
    // A fall back to 1 here would mean that registering had reset the session state.
    EXPECT_EQ(a.scalar(QStringLiteral("SELECT \"tarvo.pkg_tarvo.get_empresa\"()")).toInt(), 2);
}

TEST(HostDbSessionPackages, NlsParametersAreRecordedAndTakeNoArguments)
{
    PlantDb db;
    // Checked before the call as well, since a flag that was set from the start would make the
    // later check worthless.
    EXPECT_FALSE(hostdb::nlsParametersSet(db.handle()));
    EXPECT_EQ(db.call("tarvo.set_nls_parameters", {}), QString());
    EXPECT_TRUE(hostdb::nlsParametersSet(db.handle()));
    EXPECT_FALSE(db.call("tarvo.set_nls_parameters", {1}).isEmpty());
}

TEST(HostDbSessionPackages, ErrorMessagesAreTranslatedForTheOperator)
{
    struct Case {
        const char *in;
        const char *out;
    };
    // SQLite and Oracle wordings of the same failure lead to the same message, with the column or
    // the constraint name kept in it. ORA-20xxx codes are cut off and the user text kept with its
    // \r breaks, while the ORA-06512 line after \n is dropped. Text that matches nothing comes
    // back unchanged.
    const Case cases[] = {
        {"ORA-20102: Pallet 5 encerrado!", "Pallet 5 encerrado!"},
        {"ORA-20105: Caixa 000000001007 expedida!\rProblemas na inserção da Etiqueta.\rProcesso Cancelado!",
         "Caixa 000000001007 expedida!\rProblemas na inserção da Etiqueta.\rProcesso Cancelado!"},
        {"UNIQUE constraint failed: TARVO_PCP.PALLET.ID_PALLET",
         "Registro já cadastrado (chave duplicada: TARVO_PCP.PALLET.ID_PALLET)."},
        {"ORA-00001: unique constraint (TARVO_PCP.PK_PALLET) violated",
         "Registro já cadastrado (chave duplicada: TARVO_PCP.PK_PALLET)."},
        {"NOT NULL constraint failed: TARVO_PCP.LOTE_ENTRADA.NUMERO_CAIXA",
         "Campo obrigatório não informado (TARVO_PCP.LOTE_ENTRADA.NUMERO_CAIXA)."},
        {"FOREIGN KEY constraint failed", "Registro relacionado não encontrado."},
        {"ORA-02292: integrity constraint (X.FK) violated - child record found",
         "O registro possui dependentes e não pode ser excluído."},
        {"database is locked", "Registro em uso por outro usuário. Tente novamente em instantes."},
        {"ORA-01722: invalid number", "Número inválido."},
        {"ORA-01979: missing or invalid password for role 'TARVO_USER'", "Senha do papel de acesso inválida."},
        {"ORA-20310: Exclusão não permitida\nORA-06512: at \"TARVO_PCP.TRG\", line 4", "Exclusão não permitida"},
        {"Sequence TARVO_PCP.SQ_X não existe!", "Sequence TARVO_PCP.SQ_X não existe!"},
        {"qualquer outro texto", "qualquer outro texto"},
    };
    // No seedBasics() here: the translation works without any plant data.
    PlantDb db;
    // Each text is checked twice, through the C++ function and through the SQL function with a
    // bound parameter, so the two cannot drift apart. The literals contain accents, hence
    // fromUtf8.
    for (const Case &c : cases) {
        const QString in = QString::fromUtf8(c.in);
        EXPECT_EQ(hostdb::translateDatabaseError(in), QString::fromUtf8(c.out)) << c.in;
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo.pkg_erro.mensagem_erro\"(?) MENSAGEM FROM DUAL"), {in}).toString(),
                  QString::fromUtf8(c.out));
    }
    // A null message stays null instead of turning into some text.
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT \"tarvo.pkg_erro.mensagem_erro\"(NULL)")).isValid());
}

TEST(HostDbSessionPackages, AccountingInconsistenciesAreWrittenThenCleared)
{
    PlantDb db;
    db.seedBasics();
    // Adding only keeps the entry pending; the row appears in the table when grava_inconsistencia
    // runs. The company is not an argument, so the 1 in the row is supplied by the package.
    EXPECT_EQ(db.call("tarvo_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia",
                      {QStringLiteral("77"), QStringLiteral("CAIXA"), QStringLiteral("000000077007"),
                       QStringLiteral("Conta contábil não configurada")}),
              QString());
    EXPECT_EQ(db.call("tarvo_fis.pkg_inconsistencia_contabil.grava_inconsistencia", {}), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT CODIGO_EMPRESA || '|' || DOCUMENTO || '|' || DESCRICAO_ERRO "
                                       "FROM \"TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO\"")).toString(),
              QStringLiteral("1|000000077007|Conta contábil não configurada"));
    // Written once: recording again writes nothing new; zeroing forgets what was pending.
    EXPECT_EQ(db.call("tarvo_fis.pkg_inconsistencia_contabil.grava_inconsistencia", {}), QString());
    // The first three arguments may be null as long as there is a description. Without the zeroing
    // that follows, this entry would be written by the next call and the count would be 2.
    db.call("tarvo_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia", {QVariant(), QVariant(), QVariant(), QStringLiteral("x")});
    EXPECT_EQ(db.call("tarvo_fis.pkg_inconsistencia_contabil.zera_inconsistencia", {}), QString());
    EXPECT_EQ(db.call("tarvo_fis.pkg_inconsistencia_contabil.grava_inconsistencia", {}), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM \"TARVO_FIS.INCONSISTENCIA_CONTABILIZACAO\"")).toInt(), 1);
    // An inconsistency without a description is refused.
    EXPECT_TRUE(db.call("tarvo_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia",
                        {QVariant(), QVariant(), QVariant(), QVariant()}).startsWith(QStringLiteral("ORA-20950")));
}

TEST(HostDbSessionPackages, LayoutUseIsRecordedAndUnknownLayoutsRefused)
{
    PlantDb db;
    db.exec(QStringLiteral("INSERT INTO \"TARVO_VEN.LAYOUT_EXP\" (ID_LAYOUT_EXP, DESCRICAO) VALUES (5, 'CAIXA')"));
    EXPECT_EQ(db.call("tarvo_ven.pkg_layout_exp.setar_data_utilizacao", {5.0}), QString());
    // Called twice because the insert gives no QUANTIDADE_UTILIZACOES: reaching 2 shows that
    // counting starts from the unset column and adds up instead of writing a fixed 1.
    EXPECT_EQ(db.call("tarvo_ven.pkg_layout_exp.setar_data_utilizacao", {5.0}), QString());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT QUANTIDADE_UTILIZACOES FROM \"TARVO_VEN.LAYOUT_EXP\" WHERE ID_LAYOUT_EXP = 5")).toInt(), 2);
    EXPECT_TRUE(db.scalar(QStringLiteral("SELECT DATA_ULTIMA_UTILIZACAO FROM \"TARVO_VEN.LAYOUT_EXP\"")).isValid());
    EXPECT_TRUE(db.call("tarvo_ven.pkg_layout_exp.setar_data_utilizacao", {6.0}).startsWith(QStringLiteral("ORA-20201")));
}

TEST(HostDbSessionPackages, CompanyPermissionFollowsTheUsersCompanies)
{
    PlantDb db;
    db.seedBasics();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo.permissao_empresa\"(2)")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo.permissao_empresa\"(9)")).toInt(), 0);
    // This row works as a restriction. Before it the user may use company 2; once company 1 is
    // listed for him, 2 is refused.
    db.exec(QStringLiteral("INSERT INTO \"TARVO.USUARIO_EMPRESA\" VALUES ('TARVO', 1)"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo.permissao_empresa\"(1)")).toInt(), 1);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo.permissao_empresa\"(2)")).toInt(), 0);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo.permissao_empresa\"(NULL)")).toInt(), 0);
}

TEST(HostDbSessionPackages, PackagingWeightAndLotOrigin)
{
    PlantDb db;
    db.seedBasics();
    // The product code is accepted as text and as a real number. Four units add 0.2 to the 0.8
    // that remains with zero units, giving 1.0.
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT \"tarvo_ven.peso_bruto_produto\"('1001', 4)")).toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(db.scalar(QStringLiteral("SELECT \"tarvo_ven.peso_bruto_produto\"(1001.0, 0)")).toDouble(), 0.8);
    // An unknown product gives null, which a caller can tell apart from a weight of 0.
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT \"tarvo_ven.peso_bruto_produto\"('9999', 1)")).isValid());
    // The origin is found through a chain: lot 7 points to purchase order 1, which points to
    // property 1. The first insert names no columns, so its five values depend on the column order
    // of the table.
    db.exec(QStringLiteral(R"(
INSERT INTO "TARVO_PEC.PROPRIEDADE_RURAL" VALUES (1, 'FAZENDA BOA VISTA', 'CAMPO GRANDE', 'MS', NULL);
INSERT INTO "TARVO_PEC.ORDEM_COMPRA_GADO" (ID_ORDEM_COMPRA_GADO, CODIGO_EMPRESA, ID_PROPRIEDADE_RURAL) VALUES (1, 1, 1);
INSERT INTO "TARVO_PEC.LOTE_ABATE" (ID_LOTE_ABATE, SEQUENCIA, ID_ORDEM_COMPRA_GADO) VALUES (7, 3, 1);)"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT \"tarvo_pec.pkg_lote_abate.propriedade_rural_lote_cidade\"(7)")).toString(),
              QStringLiteral("FAZENDA BOA VISTA - CAMPO GRANDE/MS"));
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT \"tarvo_pec.pkg_lote_abate.propriedade_rural_lote_cidade\"(8)")).isValid());
    // Goes through call() because the error text is what matters here, not a value.
    EXPECT_TRUE(db.call("tarvo_pec.pkg_lote_abate.propriedade_rural_lote_cidade", {QStringLiteral("abc")})
                    .startsWith(QStringLiteral("ORA-01722")));
}

TEST(HostDbSessionPackages, ConnectionsOpenedLaterGetThePackages)
{
    // Has to come before the sqlite3_open below, as it acts on connections opened afterwards.
    hostdb::enableForAllConnections();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plant.db"));
    { PlantDb creator(file); creator.seedBasics(); }
    // A plain SQLite handle, opened without PlantDb and without installPackages, so the functions
    // can only come from the call above. The creator connection is already closed, but its seeded
    // file remains.
    sqlite3 *job = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &job), SQLITE_OK);
    sqlite3_stmt *st = nullptr;
    // SQLite resolves function names while preparing, so a missing package would already fail here
    // and not at the step.
    ASSERT_EQ(sqlite3_prepare_v2(job, "SELECT \"tarvo.pkg_tarvo.get_empresa\"()", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    // The statement goes first: sqlite3_close refuses with SQLITE_BUSY while one is still open,
    // and the handle would leak.
    sqlite3_finalize(st);
    sqlite3_close(job);
}

TEST(HostDbSessionPackages, ARefusalLeavesTheCallersTransactionAlive)
{
    PlantDb db;
    db.seedBasics();
    // The transaction belongs to the caller. If the refusal below rolled it back, COMMIT would
    // find no active transaction and client 11 would be gone.
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("INSERT INTO \"TARVO_FIN.CLIENTE\" (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (11, 'NOVO')"));
    // Pallet 999 does not exist, so this call fails between the insert and the commit.
    EXPECT_FALSE(db.call("tarvo_pcp.pkg_pallet.fechar_pallet", {999}).isEmpty());
    db.exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT RAZAO_SOCIAL FROM \"TARVO_FIN.CLIENTE\" WHERE CODIGO_CLIENTE = 11")).toString(),
              QStringLiteral("NOVO"));
}
