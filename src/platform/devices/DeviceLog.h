#pragma once

#include <QLoggingCategory>

namespace fl::devices {

// "floorline.devices": ports, sockets, packets. Quiet below warnings unless enabled by rules.
const QLoggingCategory &lcDevices();

} // namespace fl::devices
