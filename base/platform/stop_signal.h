// Stop requests to a long-running program: SIGTERM and SIGINT on POSIX, Ctrl+C, Ctrl+Break
// and closing the console on Windows.
#pragma once

namespace kolvameno::platform {

// Takes the stop requests over from their default action (ending the process at once).
// Call it before the program starts any thread: on POSIX the requests are then held back in
// every thread and only wait_for_stop_request() takes them.
void catch_stop_requests();

// Blocks until a stop request arrives. Returns the signal number (Windows: the console
// event).
int wait_for_stop_request();

}  // namespace kolvameno::platform
