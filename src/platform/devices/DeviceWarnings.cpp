#include "platform/devices/DeviceWarnings.h"

#include "platform/devices/DeviceLog.h"

namespace fl::devices {

namespace {
WarningHandler &handlerSlot()
{
    static WarningHandler handler;
    return handler;
}
} // namespace

WarningHandler setWarningHandler(WarningHandler handler)
{
    WarningHandler previous = std::move(handlerSlot());
    handlerSlot() = std::move(handler);
    return previous;
}

void showWarning(const QString &text)
{
    // Copied: a handler may install another one while it runs.
    const WarningHandler handler = handlerSlot();
    if (handler)
        handler(text);
    else
        qCWarning(lcDevices).noquote() << text;
}

} // namespace fl::devices
