#pragma once

#include <functional>

namespace fl::devices {

// Waits about `ms` milliseconds on the calling (user-interface) thread while its event loop
// keeps running: windows repaint, timers fire and device notifiers deliver data, but user input
// is held back until the wait ends, so no click or key can start another handler meanwhile.
// Ends early as soon as `done` (checked after every event batch, every few milliseconds)
// returns true. Without a Qt application the thread simply sleeps.
void waitResponsive(int ms, const std::function<bool()> &done = {});

// How many waitResponsive calls are running on this thread (0 outside any wait).
int responsiveWaitDepth();

} // namespace fl::devices
