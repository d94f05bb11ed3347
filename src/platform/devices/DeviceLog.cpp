/*
 * Defines the device logging category and its default warning threshold.
 */
#include "platform/devices/DeviceLog.h"

namespace fl::devices {

Q_LOGGING_CATEGORY(lcDevicesImpl, "floorline.devices", QtWarningMsg)

const QLoggingCategory &lcDevices()
{
    return lcDevicesImpl();
}

} // namespace fl::devices
