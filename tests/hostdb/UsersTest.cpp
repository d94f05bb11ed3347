// Database users and the role password: salted PBKDF2 hashes, never the password itself.

#include "PlantFixture.h"

#include "hostdb/Users.h"

namespace {

// setUserPassword() and setRolePassword() take this as their iteration count; the refusal test
// below passes 1000 instead to fall under the limit.
constexpr int kFast = 100000; // the smallest count the stand-in accepts

} // namespace

// The steps build on one another: two accounts share one password, then one of them is changed and
// locked and the other removed. The calls must keep this order, since each check relies on the
// rows left by the step before it.
TEST(HostDbUsers, PasswordsAreVerifiedAgainstSaltedHashes)
{
    PlantDb db;
    // Stored in lower case on purpose: the checks below look the account up as SUPERVISOR and also
    // with a trailing space, so names are matched without regard to case or outer blanks.
    // Passwords get no such treatment, and "segredo-1" fails against "Segredo-1".
    hostdb::setUserPassword(db.handle(), QStringLiteral("supervisor"), QStringLiteral("Segredo-1"), kFast);
    hostdb::setUserPassword(db.handle(), QStringLiteral("OPERADOR"), QStringLiteral("Segredo-1"), kFast);
    EXPECT_TRUE(hostdb::verifyPassword(db.handle(), QStringLiteral("SUPERVISOR"), QStringLiteral("Segredo-1")));
    EXPECT_TRUE(hostdb::verifyPassword(db.handle(), QStringLiteral("supervisor "), QStringLiteral("Segredo-1")));
    EXPECT_FALSE(hostdb::verifyPassword(db.handle(), QStringLiteral("SUPERVISOR"), QStringLiteral("segredo-1")));
    EXPECT_FALSE(hostdb::verifyPassword(db.handle(), QStringLiteral("SUPERVISOR"), QString()));
    EXPECT_FALSE(hostdb::verifyPassword(db.handle(), QStringLiteral("NINGUEM"), QStringLiteral("Segredo-1")));

    // Same password, different salts and hashes; nothing stored contains the password.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(DISTINCT SALT) || '/' || COUNT(DISTINCT HASH) FROM FL_USERS")).toString(),
              QStringLiteral("2/2"));
    // Salt and hash are cast to text because INSTR must search them as characters; a stored value
    // containing even the word part of the password would make the count non-zero.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM FL_USERS WHERE INSTR(CAST(HASH AS TEXT), 'Segredo') > 0 "
                                       "OR INSTR(CAST(SALT AS TEXT), 'Segredo') > 0")).toInt(), 0);
    // The iteration count is kept in each row, and the minimum shows that neither account was
    // hashed with fewer rounds than asked for.
    EXPECT_GE(db.scalar(QStringLiteral("SELECT MIN(ITERATIONS) FROM FL_USERS")).toInt(), 100000);
    // The account was written as "supervisor", yet ALL_USERS lists it under the upper-case name.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT USER_ID FROM ALL_USERS WHERE USERNAME = 'SUPERVISOR'")).toInt(), 101);

    // A new password replaces the old one; a locked account is refused.
    hostdb::setUserPassword(db.handle(), QStringLiteral("SUPERVISOR"), QStringLiteral("Outra-2"), kFast);
    // Both checks are needed: the old password failing shows that it was replaced, and the new one
    // passing shows that the account still works.
    EXPECT_FALSE(hostdb::verifyPassword(db.handle(), QStringLiteral("SUPERVISOR"), QStringLiteral("Segredo-1")));
    EXPECT_TRUE(hostdb::verifyPassword(db.handle(), QStringLiteral("SUPERVISOR"), QStringLiteral("Outra-2")));
    // The password tried next is the one accepted just above, so only the lock can explain the
    // refusal.
    hostdb::setUserLocked(db.handle(), QStringLiteral("SUPERVISOR"), true);
    EXPECT_FALSE(hostdb::verifyPassword(db.handle(), QStringLiteral("SUPERVISOR"), QStringLiteral("Outra-2")));
    hostdb::removeUser(db.handle(), QStringLiteral("OPERADOR"));
    EXPECT_FALSE(hostdb::verifyPassword(db.handle(), QStringLiteral("OPERADOR"), QStringLiteral("Segredo-1")));
}

// Every refusal has to come as a hostdb::Error, and the count at the end shows that no refused
// call left a user row behind.
TEST(HostDbUsers, EmptyNamesPasswordsAndWeakHashingAreRefused)
{
    PlantDb db;
    EXPECT_THROW(hostdb::setUserPassword(db.handle(), QString(), QStringLiteral("x"), kFast), hostdb::Error);
    // Two blanks count as no password at all.
    EXPECT_THROW(hostdb::setUserPassword(db.handle(), QStringLiteral("A"), QStringLiteral("  "), kFast), hostdb::Error);
    EXPECT_THROW(hostdb::setUserPassword(db.handle(), QStringLiteral("A"), QStringLiteral("x"), 1000), hostdb::Error);
    EXPECT_THROW(hostdb::setRolePassword(db.handle(), QStringLiteral("TARVO_USER"), QString(), kFast), hostdb::Error);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM FL_USERS")).toInt(), 0);
}

// db.call() returns the error text, empty on success, and puts the function's result in v. A wrong
// password is therefore an ordinary result of 0, not an error.
TEST(HostDbUsers, TheUserCheckIsAvailableInSql)
{
    PlantDb db;
    hostdb::setUserPassword(db.handle(), QStringLiteral("SUPERVISOR"), QStringLiteral("Segredo-1"), kFast);
    QVariant v;
    EXPECT_EQ(db.call("fl_auth.verify_password", {QStringLiteral("supervisor"), QStringLiteral("Segredo-1")}, &v), QString());
    EXPECT_EQ(v.toInt(), 1);
    EXPECT_EQ(db.call("fl_auth.verify_password", {QStringLiteral("SUPERVISOR"), QStringLiteral("errada")}, &v), QString());
    EXPECT_EQ(v.toInt(), 0);
    // Null name and password must not raise an error either; the result has to read as 0.
    EXPECT_EQ(db.call("fl_auth.verify_password", {QVariant(), QVariant()}, &v), QString());
    EXPECT_EQ(v.toInt(), 0);
}

// The role is stored in lower case and checked in upper case, so role names follow the same rule
// as user names.
TEST(HostDbUsers, SetRoleChecksTheRolePasswordWithoutEchoingIt)
{
    PlantDb db;
    hostdb::setRolePassword(db.handle(), QStringLiteral("tarvo_user"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012"), kFast);
    EXPECT_TRUE(hostdb::checkRolePassword(db.handle(), QStringLiteral("TARVO_USER"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012")));
    EXPECT_EQ(db.call("set_role", {QStringLiteral("TARVO_USER"), QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ012")}), QString());
    // A wrong password, a null password and an unknown role share the same message, so the caller
    // cannot tell from its wording which of them it met.
    for (const QVariantList &bad : {QVariantList{QStringLiteral("TARVO_USER"), QStringLiteral("PALPITE-ERRADO")},
                                    QVariantList{QStringLiteral("TARVO_USER"), QVariant()},
                                    QVariantList{QStringLiteral("OUTRO_PAPEL"), QStringLiteral("PALPITE-ERRADO")}}) {
        const QString err = db.call("set_role", bad);
        EXPECT_TRUE(err.startsWith(QStringLiteral("ORA-01979: missing or invalid password for role '"))) << err.toStdString();
        EXPECT_FALSE(err.contains(QStringLiteral("PALPITE"))) << err.toStdString();
    }
    // The whole text is compared here, which pins down that the role name is quoted and that
    // nothing follows it.
    EXPECT_EQ(db.call("set_role", {QStringLiteral("TARVO_USER"), QStringLiteral("PALPITE-ERRADO")}),
              QStringLiteral("ORA-01979: missing or invalid password for role 'TARVO_USER'"));
}

TEST(HostDbUsers, GeneratedPasswordsAreUpperCaseLettersAndDigits)
{
    // With 36 possible characters in 29 places, two random draws being equal is not a realistic
    // cause of failure.
    const QString a = hostdb::randomPassword(29);
    const QString b = hostdb::randomPassword(29);
    EXPECT_EQ(a.size(), 29);
    EXPECT_NE(a, b);
    for (const QChar c : a)
        EXPECT_TRUE((c >= QLatin1Char('A') && c <= QLatin1Char('Z')) || c.isDigit());
}
