#pragma once

#include "platform/zpl/ZplCommands.h"
#include "platform/zpl/ZplGraphics.h"
#include "platform/zpl/ZplLabel.h"

namespace fl::zpl {

// Turns the commands of one label (from ^XA to ^XZ) into a label model at the given
// resolution. Graphics downloaded inside the label (^DG/~DG) go to the store; ^XG records the
// recall (the painter looks the graphic up). Each command the interpreter does not know is
// listed in unknownCommands; bad parameters and downloads that fail are listed in problems.
// A label starts from the printer's defaults: nothing carries over from an earlier label.
ZplLabel interpretLabel(const QList<ZplCommand> &commands, int dpi, GraphicStore &store);

// Commands accepted without effect on the picture (media, speed, darkness, comments).
bool isPrinterSettingCommand(const ZplCommand &command);

} // namespace fl::zpl
