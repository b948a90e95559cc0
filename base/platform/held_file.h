// A text file that many processes append to at the same time, such as a trace, and that is
// removed only when no running process still needs what it wrote there.
//
// Each append lands whole at the end of the file, whatever other processes append at the
// same moment. A process that has appended holds the file from then on until it ends, so the
// lines it wrote are still there when it reads them back: remove_unless_held() leaves a held
// file in place (also one that the calling process itself holds) and removes it otherwise.
//
// On POSIX the file is opened for appending (O_APPEND) and holds a shared lock (flock) for
// as long as the process runs; the removal takes an exclusive lock first, without waiting.
// On Windows the file is opened for appending only (FILE_APPEND_DATA, which the system always
// writes at the end; each write also under a lock of a byte far beyond the end, for Wine,
// which writes at the size it found a moment before) and without leave to delete it, for as
// long as the process runs; a removal then fails as long as any such process runs. An open
// that meets another process's removal in progress is tried again, within two seconds. Text
// is written as text mode writes it there: every "\n" as CR LF.
//
// No append waits for another process longer than kHeldFileWaitBound: any process that can
// read the file can lock it for as long as it likes, so a lock that is not had by then is
// done without (on POSIX the text is then appended without the hold, on Windows written
// without the far byte's lock).
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kolvameno::platform {

// The longest an append waits for another process: for its removal of the file to end, or
// for a lock it keeps.
inline constexpr std::chrono::milliseconds kHeldFileWaitBound{2000};

// Appends `text` to the file at `native_path` (created when missing) in one write, and holds
// the file from then on. False when it cannot be written, or when anything but a regular
// file stands under the name (a FIFO is never waited for, a device never written into, a
// link (on Windows a reparse point) never followed, also one that leads nowhere).
bool append_held_text(const std::string& native_path, std::string_view text);

// Removes the file at `native_path` unless a running process holds it. True when the file is
// gone (also when there was none); false when it is held, is no regular file (a link is left
// as it is) or cannot be removed.
bool remove_unless_held(const std::string& native_path);

}  // namespace kolvameno::platform
