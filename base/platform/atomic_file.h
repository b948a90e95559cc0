// Replacing a file in one step, so that a reader sees the old file or the new one, whole, and
// never a part of either, however many processes replace and read it at the same time.
//
//   FileReplacement replacement(path);
//   if (replacement.file() == nullptr) ... replacement.error();
//   std::fwrite(bytes, 1, size, replacement.file());
//   if (!replacement.commit()) ... replacement.error();  // the old file is as it was
//
// The new file is written beside its place, under a temporary name of its own (the target's
// name, the process id, a count and ".tmp"), and then moved into place. A replacement that
// fails on the way (a full disk, a directory that cannot be written) leaves the old file, or
// none, exactly as it was, and takes its temporary file away. A process that ends on the way
// (killed) cannot: the next replacement of the same file removes such a temporary file once
// nothing can still write it (atomic_file.cpp tells when).
//
// Nothing is written through a link: the temporary file is created where nothing is (a link
// in its place, even one that leads nowhere, counts as something), and the move replaces
// whatever stands in the target's place, a link itself and never what it leads to.
//
// On POSIX the move is rename(), which replaces the target at once, also while readers have
// it open. On Windows readers open files shared for deletion (open_regular_file in
// base/platform/regular_file.h), which lets them be replaced while they read; the move then
// replaces the file at once where the file system can (POSIX semantics of Windows 10), and
// elsewhere as soon as no reader holds it, within two seconds (readers hold it only while
// they read it).
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace kolvameno::platform {

// What a new file holds: bytes as given, readable as the directory and the umask allow
// (SapRfc.ini, a ready-file); or a text with a secret, written in the platform's text mode
// (Windows: "\n" as CR LF) and, on POSIX, readable and writable by its owner only (a
// profile; on Windows it takes the rights of its directory).
enum class FileForm { Binary, SecretText };

class FileReplacement {
 public:
  // Creates the temporary file for replacing `native_path` (a path of this platform).
  explicit FileReplacement(std::string native_path, FileForm form = FileForm::Binary);
  ~FileReplacement();  // a replacement not committed is abandoned: its file is removed
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // The new file, open for writing in the form given; null when it could not be created.
  std::FILE* file() const { return file_; }

  // Closes the new file and moves it into place. False when anything failed on the way (a
  // write, the close, the move): the old file is left as it was.
  bool commit();

  // Why the replacement failed.
  const std::string& error() const { return error_; }

 private:
  void abandon();

  std::string path_;
  std::string temporary_;
  std::FILE* file_ = nullptr;
  std::string error_;
};

// Replaces `native_path` by `content` (a FileReplacement written in one go). Returns false,
// with `error`, when it cannot; the old file is then as it was.
bool write_file_atomically(const std::string& native_path, std::string_view content,
                           std::string& error);

}  // namespace kolvameno::platform
