// Files named by Windows paths.
//
// The sensor names every file as a Windows program would: drive letters, backslashes, paths
// from the root of the current drive. On Windows these paths go to the C runtime unchanged.
// On POSIX they are mapped: '\' and '/' both separate parts; "X:\rest" lies below the
// directory set for drive X (unset drives cannot be opened, except C:, which defaults to
// "/"); a path that begins with '\' is taken from the root of drive C:; any other path is
// relative to the working directory; a part that does not exist with its exact name is
// matched without regard to case.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace kolvameno::platform {

// Whether Windows paths are mapped to native ones (POSIX), so that drive directories take
// effect; false on Windows, where paths go to the C runtime as they are.
bool maps_windows_paths();

// Sets the directory that stands for drive `letter` (A to Z, either case) on POSIX.
// An empty directory unsets the drive (C: then stands for "/" again). Ignored on Windows.
void set_drive_directory(char letter, std::string directory);

// The native path that `windows_path` names, or nothing when it cannot be mapped (a drive
// without a directory). On Windows the path is returned unchanged.
std::optional<std::string> native_path(std::string_view windows_path);

// The bound of the text files the sensor reads (profiles, listings, the path file), unless
// a caller states another: each of them is a few lines that a person wrote.
inline constexpr std::uint64_t kTextFileLimit = 1u << 20;

// A file opened for reading as text: lines end at LF, a CR before the LF belongs to the
// line end (as Windows text mode reads CR LF), and so does a CR that ends the file. As in
// Windows text mode, a Ctrl-Z ends the file. A line of exactly `width` characters is one
// piece: its line end belongs to it. At most `limit` characters are read (0: no bound), so
// that no file, not even one that grows while it is read, keeps the reader going for ever.
// A UTF-8 byte-order mark at the start is skipped; a file saved as UTF-16
// (base/text_encoding.h) gives no piece at all, and saved_as_utf16() tells its reader why.
class TextFile {
 public:
  // `buffer`: the stream's buffer, when the opener gave it one (see open_text()).
  explicit TextFile(std::FILE* file, std::uint64_t limit = 0,
                    std::unique_ptr<char[]> buffer = nullptr);
  ~TextFile();
  TextFile(const TextFile&) = delete;
  TextFile& operator=(const TextFile&) = delete;

  // Reads the next piece of at most `width` characters into `piece`, without its line end.
  // A line longer than `width` arrives as several pieces, each a line of its own. Returns
  // false at the end of the file.
  bool read_piece(std::size_t width, std::string& piece);

  // The line the last piece came from, counted from 1 as an editor counts lines: the pieces
  // of one long line share its number.
  int line_number() const { return piece_line_; }

  // Whether the file is saved as UTF-16, which this reader cannot take: its reader refuses
  // it (utf16_refusal of base/text_encoding.h, with the file's name).
  bool saved_as_utf16();

 private:
  static constexpr int kNone = EOF - 1;
  void examine_start();
  int text_char();        // the next character of the text, the start's sample first
  int translated_char();  // the next character as text mode delivers it
  int peek(std::size_t ahead);
  int next_char();
  int raw_char();   // the next byte of the file, within the bound

  std::FILE* file_;
  std::unique_ptr<char[]> buffer_;
  std::uint64_t left_;            // characters still to be read; 0 without a bound
  bool bounded_;
  int raw_pending_ = kNone;       // a byte read ahead by the CR LF translation
  bool ended_ = false;            // a Ctrl-Z was read: the file ends there
  // The file's first line, read ahead to see how it is saved (at most kEncodingSampleBytes),
  // and how much of it was handed out (a byte-order mark counts as handed out).
  bool examined_ = false;
  bool utf16_ = false;
  std::string start_;
  std::size_t start_used_ = 0;
  int lookahead_[2] = {kNone, kNone};
  std::size_t lookahead_count_ = 0;
  int lines_ended_ = 0;  // line ends read so far
  int piece_line_ = 0;
};

// Opens `windows_path` for reading in text mode; nothing when it cannot be opened, or is no
// regular file (a directory, FIFO or device: never waited for), or holds more than `limit`
// bytes. Such a file is to its reader what a missing one is.
std::unique_ptr<TextFile> open_text(std::string_view windows_path,
                                    std::uint64_t limit = kTextFileLimit);

// Opens `windows_path` as open_text() does, but reads only its last `tail` bytes at most,
// from the first line that begins inside them: for a file that only ever grows at its end
// (a trace file), whose last lines are the ones that matter. A file within `tail` bytes is
// read whole.
std::unique_ptr<TextFile> open_text_tail(std::string_view windows_path, std::uint64_t tail);

// Whether `windows_path` names an existing file (used to tell a missing file from one that
// exists but cannot be read).
bool file_exists(std::string_view windows_path);

// Binary files, opened with the C runtime in binary mode. The FILE* is the caller's to close.
// Only a regular file is opened for reading, of at most `limit` bytes (0: no bound); and
// creating never waits on a FIFO under the name, nor writes into anything but a regular file.
std::FILE* open_binary_read(std::string_view windows_path, std::uint64_t limit = 0);
std::FILE* create_binary(std::string_view windows_path);  // replaces an existing file

// Removes a file; a missing file is no error. Returns whether the file is gone.
bool remove_file(std::string_view windows_path);

// The working directory as the system names it ("C:\PRTG\..." on Windows, "/srv/..." on
// POSIX), for messages; empty when it cannot be told.
std::string working_directory();

}  // namespace kolvameno::platform
