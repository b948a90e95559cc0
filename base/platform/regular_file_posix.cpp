// The regular files of regular_file.h on POSIX: opened without blocking, checked by fstat.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "base/platform/regular_file.h"

namespace kolvameno::platform {

OpenedFile open_regular_file(const std::string& native_path, bool /*text_mode*/,
                             std::uint64_t limit) {
  OpenedFile opened;
  // Non-blocking, so that a FIFO without a writer is refused at once instead of waited for;
  // no controlling terminal, should the name be one.
  int fd;
  do {
    fd = ::open(native_path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int code = errno;
    opened.refusal = code == ENOENT || code == ENOTDIR ? FileRefusal::Missing
                     : code == ENXIO                   ? FileRefusal::NotRegular
                                                       : FileRefusal::Unreadable;
    opened.error_code = opened.refusal == FileRefusal::Unreadable ? code : 0;
    return opened;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    opened.refusal = FileRefusal::Unreadable;
    opened.error_code = errno;
    ::close(fd);
    return opened;
  }
  if (!S_ISREG(info.st_mode)) {
    opened.refusal = FileRefusal::NotRegular;
    ::close(fd);
    return opened;
  }
  opened.size = static_cast<std::uint64_t>(info.st_size);
  if (limit != 0 && opened.size > limit) {
    opened.refusal = FileRefusal::TooLarge;
    ::close(fd);
    return opened;
  }
  // A regular file never blocks, but reads are plain blocking ones from here on. O_NONBLOCK
  // is the only flag of the open that F_SETFL changes, so no F_GETFL is needed first.
  ::fcntl(fd, F_SETFL, 0);
  opened.file = ::fdopen(fd, "rb");
  if (opened.file == nullptr) {
    opened.refusal = FileRefusal::Unreadable;
    opened.error_code = errno;
    ::close(fd);
    return opened;
  }
  opened.refusal = FileRefusal::None;
  return opened;
}

std::FILE* create_regular_file(const std::string& native_path) {
  // Non-blocking, so that a FIFO under the name fails at once (without a reader) instead of
  // waiting; anything but a regular file is then refused before a byte goes to it.
  int fd;
  do {
    fd = ::open(native_path.c_str(),
                O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::FILE* file = ::fdopen(fd, "wb");
  if (file == nullptr) ::close(fd);
  return file;
}

void fail_writes_past_file_size_limit() { ::signal(SIGXFSZ, SIG_IGN); }

bool seek_to(std::FILE* file, std::uint64_t offset) {
  return ::fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
}

}  // namespace kolvameno::platform
