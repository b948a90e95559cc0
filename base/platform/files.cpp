#include "base/platform/files.h"

#include <algorithm>
#include <cerrno>

#include "base/platform/files_native.h"
#include "base/platform/path_mapping.h"
#include "base/platform/regular_file.h"
#include "base/text_encoding.h"

#include <sys/stat.h>

namespace kolvameno::platform {

using files_native::kEmulatesTextMode;
using files_native::matched_after_miss;
using files_native::written_path;

namespace {
constexpr int kCtrlZ = 0x1A;
}  // namespace

TextFile::TextFile(std::FILE* file, std::uint64_t limit, std::unique_ptr<char[]> buffer)
    : file_(file), buffer_(std::move(buffer)), left_(limit), bounded_(limit != 0) {}

TextFile::~TextFile() {
  if (file_ != nullptr) std::fclose(file_);
}

int TextFile::raw_char() {
  if (bounded_) {
    if (left_ == 0) return EOF;
    --left_;
  }
  return std::getc(file_);
}

// The first line decides how the file is saved; it is read ahead once, before anything is
// handed out, and then handed out from the sample as if read now.
void TextFile::examine_start() {
  examined_ = true;
  while (start_.size() < kEncodingSampleBytes) {
    const int c = translated_char();
    if (c == EOF) break;
    start_.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  utf16_ = kolvameno::saved_as_utf16(start_);
  if (start_.starts_with(kUtf8Bom)) start_used_ = kUtf8Bom.size();
}

bool TextFile::saved_as_utf16() {
  if (!examined_) examine_start();
  return utf16_;
}

int TextFile::text_char() {
  if (!examined_) examine_start();
  if (start_used_ < start_.size()) return static_cast<unsigned char>(start_[start_used_++]);
  return translated_char();
}

int TextFile::translated_char() {
  if (ended_) return EOF;
  int c;
  if (raw_pending_ != kNone) {
    c = raw_pending_;
    raw_pending_ = kNone;
  } else {
    c = raw_char();
  }
  if (!kEmulatesTextMode) return c;
  if (c == kCtrlZ) {
    ended_ = true;
    return EOF;
  }
  if (c == '\r') {
    const int after = raw_char();
    if (after == '\n') return '\n';
    raw_pending_ = after;
  }
  return c;
}

int TextFile::peek(std::size_t ahead) {
  while (lookahead_count_ <= ahead) lookahead_[lookahead_count_++] = text_char();
  return lookahead_[ahead];
}

int TextFile::next_char() {
  const int c = peek(0);
  lookahead_[0] = lookahead_[1];
  --lookahead_count_;
  return c;
}

bool TextFile::read_piece(std::size_t width, std::string& piece) {
  piece.clear();
  if (width == 0) width = 1;  // a piece always moves the reading on
  if (saved_as_utf16() || peek(0) == EOF) return false;
  piece_line_ = lines_ended_ + 1;
  bool line_ended = false;
  while (!line_ended && piece.size() < width) {
    const int c = next_char();
    if (c == EOF || c == '\n') {
      line_ended = true;
    } else if (c == '\r' && (peek(0) == '\n' || peek(0) == EOF)) {
      if (peek(0) == '\n') next_char();
      line_ended = true;
    } else {
      piece.push_back(static_cast<char>(c));
    }
  }
  // A line end right behind a full piece belongs to it, so that a line of exactly `width`
  // characters gives no empty piece after it.
  if (!line_ended) {
    if (peek(0) == '\n') {
      next_char();
      line_ended = true;
    } else if (peek(0) == '\r' && (peek(1) == '\n' || peek(1) == EOF)) {
      next_char();
      if (peek(0) == '\n') next_char();
      line_ended = true;
    }
  }
  if (line_ended) ++lines_ended_;
  // The sensor's texts end at a NUL character, as C texts do: what follows one in a line is
  // not part of it (and never reaches the result document).
  piece.resize(std::min(piece.find('\0'), piece.size()));
  return true;
}

namespace {

// Opens the file `windows_path` names, looking as written_path() says.
OpenedFile open_mapped(std::string_view windows_path, bool text_mode, std::uint64_t limit) {
  const std::optional<std::string> path = written_path(windows_path);
  if (!path) return {};
  OpenedFile opened = open_regular_file(*path, text_mode, limit);
  if (opened.refusal == FileRefusal::Missing) {
    if (const std::optional<std::string> matched = matched_after_miss(windows_path, *path)) {
      opened = open_regular_file(*matched, text_mode, limit);
    }
  }
  return opened;
}

std::unique_ptr<TextFile> open_text_file(std::string_view windows_path, std::uint64_t limit,
                                         std::uint64_t tail) {
  OpenedFile opened = open_mapped(windows_path, !kEmulatesTextMode, limit);
  if (opened.file == nullptr) return nullptr;
  // The stream gets its buffer before the first read: the C library would otherwise ask the
  // file's status a second time to choose one.
  constexpr std::size_t kBufferBytes = 4096;
  std::unique_ptr<char[]> buffer(new char[kBufferBytes]);
  std::setvbuf(opened.file, buffer.get(), _IOFBF, kBufferBytes);
  if (tail == 0 || opened.size <= tail) {
    return std::make_unique<TextFile>(opened.file, limit != 0 ? limit : tail, std::move(buffer));
  }
  // From the first line that begins inside the tail: a seek to the byte before it, then on
  // to the byte after the next line feed (that byte itself, when it is one).
  if (!seek_to(opened.file, opened.size - tail - 1)) {
    std::fclose(opened.file);
    return nullptr;
  }
  for (std::uint64_t skipped = 0; skipped <= tail; ++skipped) {
    const int c = std::getc(opened.file);
    if (c == EOF || c == '\n') break;
  }
  return std::make_unique<TextFile>(opened.file, tail, std::move(buffer));
}

}  // namespace

std::unique_ptr<TextFile> open_text(std::string_view windows_path, std::uint64_t limit) {
  return open_text_file(windows_path, limit, 0);
}

std::unique_ptr<TextFile> open_text_tail(std::string_view windows_path, std::uint64_t tail) {
  return open_text_file(windows_path, 0, tail);
}

bool file_exists(std::string_view windows_path) {
  const std::optional<std::string> path = written_path(windows_path);
  if (!path) return false;
  struct stat info {};
  int status = stat(path->c_str(), &info);
  if (status != 0 && errno == ENOENT) {
    if (const std::optional<std::string> matched = matched_after_miss(windows_path, *path)) {
      status = stat(matched->c_str(), &info);
    }
  }
  return status == 0 && S_ISREG(info.st_mode);
}

std::FILE* open_binary_read(std::string_view windows_path, std::uint64_t limit) {
  return open_mapped(windows_path, false, limit).file;
}

std::FILE* create_binary(std::string_view windows_path) {
  const std::optional<std::string> path = native_path(windows_path);
  if (!path) return nullptr;
  std::FILE* file = create_regular_file(*path);
  // The path matching keeps its listings true (on Windows it keeps none).
  if (file != nullptr) note_created(*path);
  return file;
}

bool remove_file(std::string_view windows_path) {
  std::optional<std::string> path = written_path(windows_path);
  if (!path) return true;  // a drive without a directory holds no file
  int status = std::remove(path->c_str());
  if (status != 0 && errno == ENOENT) {
    if (std::optional<std::string> matched = matched_after_miss(windows_path, *path)) {
      path = std::move(matched);
      status = std::remove(path->c_str());
    }
  }
  if (status != 0) return errno == ENOENT;
  note_removed(*path);
  return true;
}

}  // namespace kolvameno::platform
