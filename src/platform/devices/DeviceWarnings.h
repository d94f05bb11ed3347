#pragma once

#include <QString>
#include <functional>

namespace fl::devices {

// Where the device routines show their warnings (the ".:: Advertência ::." boxes of a missing
// port, an unreachable scale...). The screens' layer installs a handler that shows the modal
// warning (fl_platform_devices_ui: installWarningBoxes()); without one the text is logged on
// "floorline.devices". Installing returns the previous handler.
using WarningHandler = std::function<void(const QString &text)>;
WarningHandler setWarningHandler(WarningHandler handler);
void showWarning(const QString &text);

} // namespace fl::devices
