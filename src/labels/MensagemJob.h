#pragma once

// How a label job talks to the operator. The job keeps the text, font size and error-sound flag
// of its next message in these fields (a new message replaces the previous one) and then shows
// it: the standard message window, modal, on the user-interface thread, while the job waits for
// the operator to close it.
//
// The window itself belongs to the widget side: the label module installs the displayer at
// start-up (instalaExibidorMensagem). This part needs no window, so rules and transports that
// report through it are tested without one; a test may install its own displayer.

#include <QString>
#include <functional>

namespace fl::labels {

// Font sizes of the job's messages.
inline constexpr int kFonteErroTecnico = 9;   // layout errors with technical text, spooler errors
inline constexpr int kFonteRegistro = 12;     // box-record and slaughter-lot share errors
inline constexpr int kFonteErroLayout = 20;   // missing layouts, ZPL, port and refresh errors

// Shows one message and returns when it has been closed. Called on the job's thread; the
// displayer is responsible for running the window on the user-interface thread.
using ExibidorMensagem = std::function<void(const QString &texto, int tamanhoFonte, bool somErro)>;

// The process-wide displayer. Without one installed, messages go to the log only (a library
// running headless never blocks on a window nobody can close).
void instalaExibidorMensagem(ExibidorMensagem exibidor);
ExibidorMensagem exibidorMensagemAtual();

class MensagemJob {
public:
    QString mensagemSincronizada;
    int tamanhoFonteMsg = 0;
    bool disparaSomErro = false;

    // Sets the three fields and shows the message, waiting until the operator closes it.
    void mostra(const QString &texto, int tamanhoFonte, bool somErro);
    // Shows the message the fields hold now.
    void exibeMensagemSincronizada() const;

    // A displayer of this job only (tests, callers that collect messages); empty = the
    // process-wide one.
    ExibidorMensagem exibidor;
};

} // namespace fl::labels

namespace fl::labels {

// Runs `funcao` on the user-interface thread (the thread of the application object) and waits
// for it. On that thread itself, or without an application object, it runs at once. An
// exception thrown by `funcao` is carried back and rethrown to the caller.
void executaNaThreadUi(const std::function<void()> &funcao);

} // namespace fl::labels
