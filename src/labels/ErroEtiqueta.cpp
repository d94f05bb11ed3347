/*
 * Builds the exception, keeping the message both as the base class's what() text and as a QString.
 */
#include "labels/ErroEtiqueta.h"

namespace fl::labels {

ErroEtiqueta::ErroEtiqueta(const QString &mensagem, const QString &detalhe)
    : std::runtime_error(mensagem.toStdString()), m_mensagem(mensagem), m_detalhe(detalhe)
{
}

} // namespace fl::labels
