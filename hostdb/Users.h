#pragma once

// Database users and roles of the plant database. Passwords are kept only as salted
// PBKDF2-HMAC-SHA256 hashes (FL_USERS, FL_ROLES) and checked in constant time; they are never
// stored, returned or logged in clear.

#include <QString>

struct sqlite3;

namespace hostdb {

inline constexpr int kPasswordIterations = 120000;

// Creates the user (upper-cased name) or replaces its password. Throws Error for an empty name
// or password.
void setUserPassword(sqlite3 *db, const QString &user, const QString &password,
                     int iterations = kPasswordIterations);

// True when the user exists, is not locked and the password is its password. An unknown user
// costs the same work as a wrong password.
bool verifyPassword(sqlite3 *db, const QString &user, const QString &password);

void setUserLocked(sqlite3 *db, const QString &user, bool locked);
void removeUser(sqlite3 *db, const QString &user);

// The password that SET ROLE must present for the role (a setting of the stand-in).
void setRolePassword(sqlite3 *db, const QString &role, const QString &password,
                     int iterations = kPasswordIterations);
bool checkRolePassword(sqlite3 *db, const QString &role, const QString &password);

// A random password of upper-case letters and digits (the demo's generated secrets).
QString randomPassword(int length);

} // namespace hostdb
