#pragma once

#include <QString>
#include <stdexcept>

namespace fl::labels {

// An error of the label routines carrying the operator message (what() is its UTF-8 form) and,
// when there is one, the technical cause for the log.
class ErroEtiqueta : public std::runtime_error {
public:
    explicit ErroEtiqueta(const QString &mensagem, const QString &detalhe = {});
    const QString &mensagem() const noexcept { return m_mensagem; }
    const QString &detalhe() const noexcept { return m_detalhe; }

private:
    QString m_mensagem;
    QString m_detalhe;
};

} // namespace fl::labels
