// Opening the small files the programs read: a regular file only, within a stated bound.
//
// Every file a program of this system reads (profiles, listings, settings, the trace file,
// the simulator's configuration) is a small text that someone wrote. Whatever else may
// stand under its name is refused without being read: a directory, a FIFO (never waited
// for: the open does not block for a writer), a device such as /dev/zero or a Windows
// console or pipe, and a file larger than its bound. A refusal says why, so that the caller
// can treat it as the file's absence or name it in its own message.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace kolvameno::platform {

enum class FileRefusal {
  None,        // opened (or read)
  Missing,     // nothing under the name
  NotRegular,  // a directory, FIFO, device or socket
  TooLarge,    // more bytes than the bound
  Unreadable,  // there, but it cannot be opened or read (access rights, an I/O error)
};

// Why a file was refused, in words that follow its name: "is not a regular file", "is larger
// than 65536 bytes", "cannot be read (Permission denied)". Empty for FileRefusal::None.
std::string refusal_text(FileRefusal refusal, std::uint64_t limit, int error_code);

struct OpenedFile {
  std::FILE* file = nullptr;  // the caller's to close; null when refused
  FileRefusal refusal = FileRefusal::Missing;
  std::uint64_t size = 0;  // bytes on disk when opened
  int error_code = 0;      // errno of an Unreadable refusal
};

// Opens the file at `native_path` (a path of this platform, already mapped) for reading, in
// text mode (Windows: CR LF read as LF) or binary. A file of more than `limit` bytes is
// refused as TooLarge; a bound of 0 means none (the caller bounds what it reads).
OpenedFile open_regular_file(const std::string& native_path, bool text_mode,
                             std::uint64_t limit);

struct FileContent {
  std::optional<std::string> bytes;  // the whole file, as stored; set when read
  FileRefusal refusal = FileRefusal::Missing;
  int error_code = 0;
  std::string reason;  // refusal_text() of the refusal
};

// Reads the whole file at `native_path` in binary, when it is a regular file of at most
// `limit` bytes; one that grows past the bound while it is read is refused too. Nothing is
// ever cut: the content is the whole file or there is none.
FileContent read_regular_file(const std::string& native_path, std::uint64_t limit);

// Creates the file at `native_path` for writing in binary, replacing a regular file of that
// name; never waits on a FIFO under the name, nor writes into anything but a regular file
// (a device, a console, a pipe). Null when it cannot be created so.
std::FILE* create_regular_file(const std::string& native_path);

// Moves the reading of `file` to byte `offset` from its start (files past 2 GiB too).
bool seek_to(std::FILE* file, std::uint64_t offset);

// Makes a write past the process's file-size limit fail as a write to a full disk does
// (POSIX: its signal, which would end the process, is ignored), so that the program
// reports it instead of vanishing. Nothing to do on Windows.
void fail_writes_past_file_size_limit();

}  // namespace kolvameno::platform
