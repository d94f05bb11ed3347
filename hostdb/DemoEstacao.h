#pragma once

// The demo plant's rows for the production output station's identification, orders and lots,
// and the labels a newcomer can type at the station. Internal to the demo builder.

#include "hostdb/DemoInternal.h"
#include "hostdb/DemoPlant.h"

namespace hostdb::detail::demo {

// Orders in several states (on the deboning line an older running order, one that traces
// slaughter lots and an inactive one; a generic order on the industrialised line), a blocked
// product and internal labels.
void insertStation(const Context &c);

// Appends the station's sample labels ("station: ..." entries).
void appendStationSamples(sqlite3 *db, QList<SampleLabel> &out);

} // namespace hostdb::detail::demo
