#pragma once

#include "platform/db/SqlTokenizer.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

namespace fl::db {

// One SQLite statement produced from the library's Oracle SQL.
struct TranslatedStatement {
    QString sql;                    // SQLite text; parameters are ?1..?n
    std::vector<QString> bindNames; // bindNames[i] is the (lower-case) parameter of ?(i+1)
    QString assignTo;               // block step ":x := expr": the parameter receiving the value
    std::vector<QString> fixedValues; // bound after the named ones (?n+1...): values taken out of
                                      // the text so they never stand in SQL (a role password)
    std::vector<int> untypedBinds;  // PostgreSQL: bindings (0-based) sent as text, typed by the server
                                    // from where they stand
    bool stamped = false; // takes NEXTVAL: a number of its own execution is bound after the
                          // named parameters (?n+1), so each execution starts its own rows
};

struct Translation {
    bool isBlock = false;                  // a PL/SQL block: steps run as one unit
    bool commitInBlock = false;            // the block ends with COMMIT
    bool cacheable = true;                 // false when the text carries a secret
    std::vector<TranslatedStatement> steps; // exactly one for a plain statement
    QSet<QString> quotedNames;             // names written in double quotes (kept as written)
    std::vector<bool> quotedColumns;       // per column of the outermost select list: named in
                                           // double quotes; empty when the list has a star
    // The result columns as the last run of the statement found them (filled by Query; a
    // translation is used by one connection, so by one thread at a time).
    struct Columns {
        std::vector<QByteArray> raw;  // the engine's column names
        std::vector<QByteArray> decl; // declared types (null when none)
        QStringList names;            // field names as Oracle gives them
        std::vector<bool> isDate;
    };
    mutable Columns columns;
};

// Names of the functions registered on a connection, lower case ("tarvo.pkg_tarvo.get_empresa").
using FunctionNames = QSet<QString>;

// The engine a translation is written for. Both share the whole Oracle adapter (tokens, outer
// joins, arithmetic, blocks); they differ in how the result names things:
//  - Sqlite: ?n parameters, "SCHEMA.NAME" tables, ora_ functions registered on the connection,
//    "pkg.proc" functions, ora_nextval() over FL_SEQUENCES;
//  - Postgres: $n parameters, schema.name tables, package procedures as functions
//    schema.package__procedure, nextval()/currval() of real sequences, the Oracle functions of
//    orafce (schema oracle) and the layer's arithmetic functions in schema floorline
//    (pgOracleSupportSql()).
enum class SqlDialect { Sqlite, Postgres };

// Translates one Oracle SQL statement or PL/SQL block into SQLite statements:
//  - schema-qualified names of the nine schemas -> "SCHEMA.NAME";
//  - dotted names registered as functions -> "pkg.name"(...) (parentheses added when absent);
//  - x.NEXTVAL / x.CURRVAL -> ora_nextval('X') / ora_currval('X'); SYSDATE, USER; MINUS -> EXCEPT;
//  - Oracle functions (NVL, DECODE, SUBSTR, UPPER, ...) -> their ora_ implementations;
//  - DELETE table WHERE -> DELETE FROM table WHERE; '' -> NULL; a || b -> ora_concat(a, b);
//  - ORDER BY terms get Oracle's NULL placement (last ascending, first descending);
//  - simple "(+)" outer joins -> LEFT JOIN;
//  - ":name" -> ?n, "::" -> ":"; SET ROLE r IDENTIFIED BY p -> set_role(?, ?) with the role
//    and the password bound, never written into SQL (and such a translation is not cached);
//  - BEGIN ... END; blocks -> one step per call, DML, ":x := expr", "pkg.variable := expr"
//    (the variable's function called with the value) or COMMIT.
// Anything it does not understand raises DbError naming the construct.
Translation translateOracle(const QString &sql, const FunctionNames &functions, SqlDialect dialect = SqlDialect::Sqlite);

} // namespace fl::db
