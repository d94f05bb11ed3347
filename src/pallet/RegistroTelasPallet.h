#pragma once

namespace fl::pallet {

// Registers with the pallet screen the screens of this module: detail, boxes, disassembly,
// withdrawal, manual allocation, search and the
// printer graphics upload. Called once when the library loads.
void registerPalletSubScreens();

} // namespace fl::pallet
