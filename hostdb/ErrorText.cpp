/*
 * Turns a raw database error into text for the operator by editing the message in place. Server
 * call-stack lines go first, then the ORA-20nnn codes, and what is left is tested against an
 * ordered rule table built once on first use. The first rule that matches rewrites just the part
 * it matched, so surrounding text survives and a message that matches nothing passes through.
 */
#include "hostdb/ErrorText.h"

#include <QRegularExpression>

namespace hostdb {

namespace {

struct Rule {
    QRegularExpression pattern;
    QString replacement; // may use \\1 for the captured object name
};

// Order matters, because the caller stops at the first match: the ORA-00001 rule that captures a
// name must precede the general one, which would otherwise match the same line and lose the name.
const std::vector<Rule> &rules()
{
    static const std::vector<Rule> list = [] {
        const auto re = [](const char *p) {
            return QRegularExpression(QString::fromUtf8(p), QRegularExpression::CaseInsensitiveOption);
        };
        std::vector<Rule> r;
        r.push_back({re(R"(ORA-00001:[^\r\n]*\(([^)\r\n]*)\)[^\r\n]*)"),
                     QStringLiteral("Registro já cadastrado (chave duplicada: \\1).")});
        r.push_back({re(R"(ORA-00001:[^\r\n]*)"), QStringLiteral("Registro já cadastrado (chave duplicada).")});
        r.push_back({re(R"((?:UNIQUE|PRIMARY KEY) constraint failed: ([^\r\n]*))"),
                     QStringLiteral("Registro já cadastrado (chave duplicada: \\1).")});
        r.push_back({re(R"(ORA-01400:[^\r\n]*\(([^)\r\n]*)\)[^\r\n]*)"),
                     QStringLiteral("Campo obrigatório não informado (\\1).")});
        r.push_back({re(R"(NOT NULL constraint failed: ([^\r\n]*))"),
                     QStringLiteral("Campo obrigatório não informado (\\1).")});
        r.push_back({re(R"((?:ORA-02290:[^\r\n]*|CHECK constraint failed: ([^\r\n]*)))"),
                     QStringLiteral("Valor não permitido para o campo (\\1).")});
        r.push_back({re(R"((?:ORA-02291:[^\r\n]*|FOREIGN KEY constraint failed))"),
                     QStringLiteral("Registro relacionado não encontrado.")});
        r.push_back({re(R"(ORA-02292:[^\r\n]*)"),
                     QStringLiteral("O registro possui dependentes e não pode ser excluído.")});
        r.push_back({re(R"((?:ORA-00054:[^\r\n]*|database (?:table )?is locked[^\r\n]*))"),
                     QStringLiteral("Registro em uso por outro usuário. Tente novamente em instantes.")});
        r.push_back({re(R"(ORA-01722:[^\r\n]*)"), QStringLiteral("Número inválido.")});
        r.push_back({re(R"(ORA-01403:[^\r\n]*)"), QStringLiteral("Nenhum registro encontrado.")});
        r.push_back({re(R"(ORA-02289:[^\r\n]*)"), QStringLiteral("Sequência inexistente.")});
        r.push_back({re(R"(ORA-01017:[^\r\n]*)"), QStringLiteral("Usuário ou senha inválidos.")});
        r.push_back({re(R"(ORA-01979:[^\r\n]*)"), QStringLiteral("Senha do papel de acesso inválida.")});
        r.push_back({re(R"((?:ORA-00942:[^\r\n]*|no such table: ([^\r\n]*)))"),
                     QStringLiteral("Tabela ou visão inexistente (\\1).")});
        return r;
    }();
    return list;
}

} // namespace

QString translateDatabaseError(const QString &message)
{
    QString text = message;
    // Call-stack lines of the server add nothing for the operator.
    static const QRegularExpression stack(QStringLiteral(R"([\r\n]*ORA-06512:[^\r\n]*)"));
    // The pattern also takes the line breaks before the entry, so no blank line stays behind.
    text.remove(stack);
    // The host packages' own refusals are already written for the operator.
    static const QRegularExpression ownCode(QStringLiteral(R"(ORA-20\d{3}:\s*)"));
    // For example, "ORA-20102: Pallet 7 encerrado!" becomes "Pallet 7 encerrado!".
    text.remove(ownCode);
    for (const Rule &rule : rules()) {
        const auto match = rule.pattern.match(text);
        if (!match.hasMatch())
            continue;
        QString replacement = rule.replacement;
        // Group 1 may exist in the pattern yet take no part in the match: ORA-02290 matches the
        // alternative without a group, so the captured text is empty and the result reads "Valor
        // não permitido para o campo.".
        const QString captured = match.lastCapturedIndex() >= 1 ? match.captured(1).trimmed() : QString();
        if (captured.isEmpty())
            replacement.replace(QStringLiteral(" (\\1)"), QString());
        else
            replacement.replace(QStringLiteral("\\1"), captured);
        // This overload inserts its text literally, which is why \1 was filled in by hand above.
        text.replace(match.capturedStart(), match.capturedLength(), replacement);
        break;
    }
    return text;
}

} // namespace hostdb
