#pragma once

// The listening end shared by the tests' network label printers (the TCP sinks of the label and
// label-job tests and the label benchmark): a TCP socket on 127.0.0.1 on a free port. Needs only
// POSIX and Qt Core, so programs without GoogleTest can compile it in too.

#include <QtGlobal>

namespace fl::testing {

class LoopbackListener {
public:
    // `smallReceiveBuffer`: accepted connections get a 4 KiB receive buffer, so a printer that
    // stops reading is felt by the sender quickly.
    explicit LoopbackListener(bool smallReceiveBuffer = false, int backlog = 64);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener &) = delete;
    LoopbackListener &operator=(const LoopbackListener &) = delete;

    int fd() const { return m_fd; }
    quint16 port() const { return m_port; }

private:
    int m_fd = -1;
    quint16 m_port = 0;
};

} // namespace fl::testing
