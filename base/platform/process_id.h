// The identity of the running process, and whether another one runs.
#pragma once

namespace kolvameno::platform {

// The operating system's number for this process.
long process_id();

// Whether a process of number `id` runs now (also one this process may not look into). A
// number can be given anew once its process has ended: true tells only that the number is
// taken.
bool process_runs(long id);

}  // namespace kolvameno::platform
