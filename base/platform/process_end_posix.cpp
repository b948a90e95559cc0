/*
 * Ends the process through _exit, since exit would run the atexit handlers.
 */
#include <unistd.h>

#include "base/platform/process_end_native.h"

namespace kolvameno::platform::process_end_native {

void end_at_once(int exit_code) { ::_exit(exit_code); }

}  // namespace kolvameno::platform::process_end_native
