// How a program's memory allocator gives freed memory back to the system.
#pragma once

namespace kolvameno::platform {

inline constexpr unsigned long kLargeBlockBytes = 256ul << 10;

// From now on, blocks of kLargeBlockBytes and more are taken from the system each for itself
// and given back as soon as they are freed. A server whose threads take turns at large
// blocks then holds the memory of one turn, not a large block in every thread's heap: glibc
// keeps freed large blocks in the heap of the thread that freed them (and raises its
// threshold for blocks of their own up to 32 MiB as it sees them freed). On Windows nothing
// is set: its heap has no such setting (and sapsim's memory there is not measured).
void return_large_blocks_at_once();

}  // namespace kolvameno::platform
