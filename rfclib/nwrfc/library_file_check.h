// The check of the SDK's library file before the system's loader is given it.
//
// The loader maps what a library's headers name and touches it: a file that does not hold it
// (cut short by a copy, a download or a full disk) ends the process with SIGBUS; a FIFO under
// the library's name makes the load wait for a writer; a library of another word size or
// processor is refused in words that hide the reason ("not a valid Win32 application"). So
// the file is checked first: a regular file (opened without waiting), at most
// kMaxLibraryBytes, a shared library of this program's format (ELF, on Windows PE), word size,
// byte order and processor, whose headers, loaded segments (ELF) or sections (PE) and section
// table lie within the file. Only the headers are read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace rfc32::nwrfc {

inline constexpr std::uint64_t kMaxLibraryBytes = 512u << 20;

// What a library must be to be loaded into this program.
struct LibraryKind {
  enum class Format { Elf, Pe } format;
  int bits;              // 32 or 64
  bool little_endian;    // ELF only (PE is always little-endian)
  unsigned int machine;  // ELF e_machine or PE Machine; 0: any
};

// The kind of this program.
LibraryKind this_program();

// Reads `length` bytes at `offset` of the file into `out`; false when they cannot be read.
using ReadAt = std::function<bool(std::uint64_t offset, void* out, std::size_t length)>;

// What is wrong with the library image of `size` bytes that `read` reads, for a library of
// `kind`: a phrase that follows the file's name ("is cut short at 1024 of 3145728 bytes",
// "is 32-bit; this program is 64-bit"); empty when nothing is.
std::string image_problem(const ReadAt& read, std::uint64_t size, const LibraryKind& kind);

// What is wrong with the library file at `native_path` for this program, as above; also "does
// not exist", "is not a regular file", "is larger than ... bytes", "cannot be read (...)".
// Empty when it may be loaded.
std::string library_file_problem(const std::string& native_path);

}  // namespace rfc32::nwrfc
