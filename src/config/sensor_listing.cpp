// Placeholder until the sensor listing is built.
#include "config/sensor_listing.h"

namespace kolvameno {

MaybeFailure read_sensor_listing(SystemListing&) { return Failure{"sensor listing not built yet"}; }

}  // namespace kolvameno
