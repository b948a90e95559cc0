// Keeping the process's memory out of crash dumps: the sensor holds a password for a moment,
// and a dump written by a crash would keep it on disk, readable by whoever reads the dumps.
//
// On POSIX the core file size limit is set to 0 (soft and hard, so that nothing started by the
// process raises it again); on Linux the process is also made not dumpable, which keeps other
// processes of the same user from reading its memory (/proc/<pid>/mem, ptrace) and keeps a
// core handler that ignores the limit (a pipe in core_pattern) from being given its memory.
// On Windows no dialog box is shown for a crash or a failed drive access, a crash ends the
// process at once (its unhandled exception goes to no Windows Error Reporting, so no report
// and no dump is made of it), and a report that is still made (a fail-fast exception, which
// passes by every handler) leaves the heap out.
#pragma once

namespace kolvameno::platform {

// Called first thing in main(). Settings it cannot make are left as they are.
void refuse_crash_dumps();

}  // namespace kolvameno::platform
