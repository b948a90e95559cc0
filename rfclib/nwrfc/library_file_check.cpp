/*
 * Judges from its headers alone whether a library file may go to the system's loader, and answers
 * with a phrase, empty when nothing is wrong. library_file_problem opens the file and wraps it in
 * a reader; image_problem sends that to the ELF or the PE walk. A walk compares kind, word size
 * and processor, and gathers what the headers name in one Extent. The Extent is asked before each
 * further table is read, so that no read goes past the file's end. The loaded segments or sections
 * are taken in last.
 */
#include "rfclib/nwrfc/library_file_check.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "base/platform/regular_file.h"

namespace rfc32::nwrfc {

namespace {

using Format = LibraryKind::Format;

// The most bytes of headers read from a file: far more than any library's program headers or
// section table take.
constexpr std::uint64_t kMaxTableBytes = 1u << 20;

// An unsigned field of `width` bytes at `at` of a header read into memory.
std::uint64_t field(const unsigned char* bytes, std::size_t at, std::size_t width, bool little) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // Both orders start at the most significant byte: the little-endian bytes 4c 01 are taken as
    // 01, then 4c, and give 0x14c. The caller must have read at + width bytes, and a width above 8
    // would shift the first ones out.
    const std::size_t from = little ? at + width - 1 - i : at + i;
    value = value << 8 | bytes[from];
  }
  return value;
}

std::string machine_name(Format format, unsigned int machine) {
  struct Named {
    unsigned int elf, pe;
    const char* name;
  };
  static constexpr Named kNames[] = {{3, 0x14c, "x86"},
                                     {62, 0x8664, "x86-64"},
                                     {40, 0x1c4, "ARM"},
                                     {183, 0xaa64, "ARM64"}};
  for (const Named& named : kNames)
    if ((format == Format::Elf ? named.elf : named.pe) == machine) return named.name;
  // A processor not in the table still gets a usable phrase, such as "machine 8".
  return "machine " + std::to_string(machine);
}

// The furthest byte the headers name, taken in as they are walked. An extent past what any
// file can hold makes the headers damaged.
class Extent {
 public:
  void cover(std::uint64_t offset, std::uint64_t length) {
    // The length is compared with the room left after the offset, not added first: 64-bit fields
    // near the top of their range would wrap to a small end and pass. The first test keeps the
    // subtraction from wrapping in turn.
    if (offset > kMaxLibraryBytes || length > kMaxLibraryBytes - offset) {
      damaged_ = true;
      return;
    }
    end_ = std::max(end_, offset + length);
  }
  // What is wrong when the file has `size` bytes; empty when it holds all.
  std::string problem(std::uint64_t size) const {
    // Damage comes first, since the refused extent never went into end_, which then tells too
    // little.
    if (damaged_) return "has damaged headers";
    if (end_ > size)
      return "is cut short at " + std::to_string(size) + " of " + std::to_string(end_) + " bytes";
    return {};
  }

 private:
  std::uint64_t end_ = 0;
  bool damaged_ = false;
};

std::string word_size_problem(int bits, int expected) {
  return "is " + std::to_string(bits) + "-bit; this program is " + std::to_string(expected) +
         "-bit";
}

std::string machine_problem(Format format, unsigned int machine, unsigned int expected) {
  return "is for " + machine_name(format, machine) + "; this program for " +
         machine_name(format, expected);
}

// Reads a table of `count` entries of `entry_size` bytes at `offset`, once the extent said it
// lies within the file.
bool read_table(const ReadAt& read, std::uint64_t offset, std::uint64_t count,
                std::uint64_t entry_size, std::vector<unsigned char>& table) {
  table.resize(static_cast<std::size_t>(count * entry_size));
  return table.empty() || read(offset, table.data(), table.size());
}

constexpr const char* kUnreadable = "cannot be read";

std::string elf_problem(const ReadAt& read, std::uint64_t size, const LibraryKind& kind) {
  unsigned char header[64] = {};
  // The first 16 bytes are read alone because they give the word size and byte order, without
  // which neither the header's length nor its wider fields can be told.
  if (size < 16 || !read(0, header, 16) || std::memcmp(header, "\x7f" "ELF", 4) != 0)
    return "is not a library (no ELF header)";
  const int bits = header[4] == 1 ? 32 : header[4] == 2 ? 64 : 0;
  if (bits == 0 || (header[5] != 1 && header[5] != 2)) return "has damaged headers";
  if (bits != kind.bits) return word_size_problem(bits, kind.bits);
  const bool little = header[5] == 1;
  if (little != kind.little_endian)
    return std::string("is ") + (little ? "little" : "big") + "-endian; this program is " +
           (kind.little_endian ? "little" : "big") + "-endian";
  const bool wide = bits == 64;
  const std::size_t header_size = wide ? 64 : 52;
  Extent extent;
  extent.cover(0, header_size);
  // A 64-bit file of 20 bytes ends here with "is cut short at 20 of 64 bytes" rather than as a
  // failed read.
  if (std::string problem = extent.problem(size); !problem.empty()) return problem;
  if (!read(0, header, header_size)) return kUnreadable;
  const auto at = [&](std::size_t offset, std::size_t width) {
    return field(header, offset, width, little);
  };
  if (at(16, 2) != 3) return "is not a shared library (ELF type " + std::to_string(at(16, 2)) + ")";
  const auto machine = static_cast<unsigned int>(at(18, 2));
  if (kind.machine != 0 && machine != kind.machine)
    return machine_problem(Format::Elf, machine, kind.machine);

  const std::uint64_t program_headers = wide ? at(32, 8) : at(28, 4);
  const std::uint64_t sections = wide ? at(40, 8) : at(32, 4);
  const std::uint64_t entry_size = wide ? at(54, 2) : at(42, 2);
  const std::uint64_t count = wide ? at(56, 2) : at(44, 2);
  const std::uint64_t section_entry_size = wide ? at(58, 2) : at(46, 2);
  const std::uint64_t section_count = wide ? at(60, 2) : at(48, 2);
  const std::size_t program_header_size = wide ? 56 : 32;
  // The loop below reads fields at fixed places in each entry; a smaller entry would let it read
  // past the end of the table.
  if (count > 0 && entry_size < program_header_size) return "has damaged headers";
  // Count and entry size are 16-bit fields, so their product stays below 2^32 and cannot overflow.
  extent.cover(program_headers, count * entry_size);
  // A count of 0 with a table says that the first entry holds the count: that one at least.
  if (sections != 0)
    extent.cover(sections, std::max<std::uint64_t>(section_count, 1) * section_entry_size);
  // Checked before the table is allocated: 65535 entries of 56 bytes would ask for 3669960 bytes
  // and are refused.
  if (count * entry_size > kMaxTableBytes) return "has damaged headers";
  if (std::string problem = extent.problem(size); !problem.empty()) return problem;

  std::vector<unsigned char> table;
  if (!read_table(read, program_headers, count, entry_size, table)) return kUnreadable;
  for (std::uint64_t i = 0; i < count; ++i) {
    const unsigned char* entry = table.data() + i * entry_size;
    constexpr std::uint64_t kLoad = 1;
    // Only loadable segments are mapped from the file, so the other entries add nothing to the
    // extent.
    if (field(entry, 0, 4, little) != kLoad) continue;
    // The 64-bit entry has its flags right after the type, which moves the offset from byte 4 to
    // byte 8.
    const std::uint64_t offset = wide ? field(entry, 8, 8, little) : field(entry, 4, 4, little);
    const std::uint64_t file_size =
        wide ? field(entry, 32, 8, little) : field(entry, 16, 4, little);
    extent.cover(offset, file_size);
  }
  return extent.problem(size);
}

std::string pe_problem(const ReadAt& read, std::uint64_t size, const LibraryKind& kind) {
  constexpr const char* kNoPe = "is not a DLL (no PE header)";
  unsigned char dos[64] = {};
  if (size < sizeof dos || !read(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z')
    return kNoPe;
  const std::uint64_t pe = field(dos, 0x3c, 4, true);
  Extent extent;
  // The 4 bytes of the signature and the 20 of the COFF header, which are read together below.
  extent.cover(pe, 24);
  if (std::string problem = extent.problem(size); !problem.empty()) return problem;
  unsigned char coff[24] = {};
  if (!read(pe, coff, sizeof coff)) return kUnreadable;
  if (std::memcmp(coff, "PE\0\0", 4) != 0) return kNoPe;
  const auto machine = static_cast<unsigned int>(field(coff, 4, 2, true));
  const std::uint64_t section_count = field(coff, 6, 2, true);
  const std::uint64_t optional_size = field(coff, 20, 2, true);
  const std::uint64_t characteristics = field(coff, 22, 2, true);
  // The optional header as far as this check reads it: its magic, up to SizeOfHeaders.
  constexpr std::size_t kOptionalRead = 64;
  // The fixed read of 64 bytes must stay within the optional header; its last field used, at 60,
  // ends exactly there.
  if (optional_size < kOptionalRead) return "has damaged headers";
  const std::uint64_t optional = pe + sizeof coff;
  extent.cover(optional, optional_size);
  if (std::string problem = extent.problem(size); !problem.empty()) return problem;
  unsigned char header[kOptionalRead] = {};
  if (!read(optional, header, sizeof header)) return kUnreadable;
  const std::uint64_t magic = field(header, 0, 2, true);
  const int bits = magic == 0x10b ? 32 : magic == 0x20b ? 64 : 0;
  if (bits == 0) return "has damaged headers";
  // Word size goes before processor, so a 32-bit x86 DLL in an x86-64 program is reported as
  // 32-bit.
  if (bits != kind.bits) return word_size_problem(bits, kind.bits);
  if (kind.machine != 0 && machine != kind.machine)
    return machine_problem(Format::Pe, machine, kind.machine);
  constexpr std::uint64_t kDll = 0x2000;
  if ((characteristics & kDll) == 0) return "is a program, not a DLL";

  extent.cover(0, field(header, 60, 4, true));  // SizeOfHeaders
  const std::uint64_t section_table = optional + optional_size;
  constexpr std::uint64_t kSectionEntry = 40;
  // The section table follows the optional header at its stated size, not at the 64 bytes read of
  // it. With a 16-bit count it takes at most 2621400 bytes.
  extent.cover(section_table, section_count * kSectionEntry);
  if (std::string problem = extent.problem(size); !problem.empty()) return problem;
  std::vector<unsigned char> table;
  if (!read_table(read, section_table, section_count, kSectionEntry, table)) return kUnreadable;
  for (std::uint64_t i = 0; i < section_count; ++i) {
    const unsigned char* entry = table.data() + i * kSectionEntry;
    const std::uint64_t raw_size = field(entry, 16, 4, true);
    // A section without bytes in the file, such as one of zeroed data, has no meaningful file
    // offset, so its offset must not count.
    if (raw_size != 0) extent.cover(field(entry, 20, 4, true), raw_size);
  }
  return extent.problem(size);
}

}  // namespace

LibraryKind this_program() {
  LibraryKind kind{};
#ifdef _WIN32
  kind.format = Format::Pe;
#else
  kind.format = Format::Elf;
#endif
  kind.bits = static_cast<int>(sizeof(void*) * 8);
  kind.little_endian = std::endian::native == std::endian::little;
  const bool elf = kind.format == Format::Elf;
#if defined(__x86_64__) || defined(_M_X64)
  kind.machine = elf ? 62 : 0x8664;
#elif defined(__i386__) || defined(_M_IX86)
  kind.machine = elf ? 3 : 0x14c;
#elif defined(__aarch64__) || defined(_M_ARM64)
  kind.machine = elf ? 183 : 0xaa64;
#else
  // 0 switches off the processor comparison; word size is still compared.
  kind.machine = 0;
  (void)elf;
#endif
  return kind;
}

std::string image_problem(const ReadAt& read, std::uint64_t size, const LibraryKind& kind) {
  return kind.format == Format::Elf ? elf_problem(read, size, kind) : pe_problem(read, size, kind);
}

std::string library_file_problem(const std::string& native_path) {
  namespace platform = kolvameno::platform;
  const platform::OpenedFile opened =
      platform::open_regular_file(native_path, false, kMaxLibraryBytes);
  if (opened.file == nullptr)
    return platform::refusal_text(opened.refusal, kMaxLibraryBytes, opened.error_code);
  // The reader borrows `opened`, so it may be used only until the file is closed below. A short
  // read counts as a failure, as when the file shrank after its size was taken.
  const ReadAt read = [&opened](std::uint64_t offset, void* out, std::size_t length) {
    return platform::seek_to(opened.file, offset) &&
           std::fread(out, 1, length, opened.file) == length;
  };
  std::string problem = image_problem(read, opened.size, this_program());
  std::fclose(opened.file);
  return problem;
}

}  // namespace rfc32::nwrfc
