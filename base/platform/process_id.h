// The identity of the running process.
#pragma once

namespace kolvameno::platform {

// The operating system's number for this process.
long process_id();

}  // namespace kolvameno::platform
