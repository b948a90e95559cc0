// The check of the SDK's library file before it is loaded: small ELF and PE images made here,
// each with the one fault its case names, and the stand-in of the build cut short.
#include "rfclib/nwrfc/library_file_check.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "support/sim_fixture.h"
#include "support/special_files.h"
#include "support/temp_directory.h"

namespace rfclib_test {
namespace {

using rfc32::nwrfc::library_file_problem;
using rfc32::nwrfc::image_problem;
using rfc32::nwrfc::LibraryKind;
using Format = LibraryKind::Format;

// The machine numbers are those of x86-64 in each format, 62 in ELF and 0x8664 in PE. The kinds
// are fixed here, so the cases give the same messages whatever machine runs the tests.
constexpr LibraryKind kElf64{Format::Elf, 64, true, 62};
constexpr LibraryKind kPe64{Format::Pe, 64, true, 0x8664};

using Image = std::string;

// Writes the value in little-endian order, lowest byte first, whatever the order of the host:
// 0x8664 with width 2 becomes the bytes 64 86. The width may be 8 at most, and the image must
// already reach to at + width, as nothing here makes it grow.
void put(Image& image, std::size_t at, std::uint64_t value, std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) image[at + i] = static_cast<char>(value >> (8 * i));
}

// A 64-bit x86-64 shared library: the header, one PT_LOAD segment of the whole file, a section
// table of one entry at its end.
Image elf_library() {
  // Header, one program header and one section header: 64 + 56 + 64 = 184 bytes. All starts as
  // zero, so only fields that matter are set below.
  Image image(64 + 56 + 64, '\0');
  // The bytes after the magic say 64-bit, little-endian and version 1. The literal is split
  // because the E of ELF would otherwise be read as a hex digit of the escape before it.
  std::memcpy(image.data(), "\x7f" "ELF\x02\x01\x01", 7);
  put(image, 16, 3, 2);       // ET_DYN
  put(image, 18, 62, 2);      // EM_X86_64
  put(image, 32, 64, 8);      // e_phoff
  put(image, 40, 120, 8);     // e_shoff
  put(image, 52, 64, 2);      // e_ehsize
  put(image, 54, 56, 2);      // e_phentsize
  put(image, 56, 1, 2);       // e_phnum
  put(image, 58, 64, 2);      // e_shentsize
  put(image, 60, 1, 2);       // e_shnum
  put(image, 64, 1, 4);       // PT_LOAD
  put(image, 64 + 8, 0, 8);   // p_offset
  // The segment ends at 120, where the section table starts. A file cut at 150 therefore still
  // holds the whole segment and is caught by its section table alone.
  put(image, 64 + 32, 120, 8);  // p_filesz
  return image;
}

// A 64-bit x86-64 DLL: the MZ header, the PE header at 64, an optional header of 240 bytes,
// one section whose raw data fill the second half of the file's 1024 bytes.
Image pe_library() {
  Image image(1024, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  // The field at 0x3c of the MZ header says where the PE header starts; the offsets from 64 on
  // below depend on it.
  put(image, 0x3c, 64, 4);
  std::memcpy(image.data() + 64, "PE\0\0", 4);
  put(image, 64 + 4, 0x8664, 2);   // Machine
  put(image, 64 + 6, 1, 2);        // NumberOfSections
  put(image, 64 + 20, 240, 2);     // SizeOfOptionalHeader
  put(image, 64 + 22, 0x2022, 2);  // Characteristics: a DLL
  // The optional header starts at 88: 64, plus 4 bytes of signature and 20 of file header.
  put(image, 88, 0x20b, 2);        // PE32+
  put(image, 88 + 60, 512, 4);     // SizeOfHeaders
  // The section table follows the optional header, at 328. A file of 200 bytes ends before that,
  // hence "200 of 328" in its case.
  const std::size_t section = 88 + 240;
  put(image, section + 16, 512, 4);  // SizeOfRawData
  // The raw data start at 512 and are 512 long, so the last byte needed is the last of the 1024; a
  // cut at 700 falls among them.
  put(image, section + 20, 512, 4);  // PointerToRawData
  return image;
}

// Runs the check on an image in memory through the reader it would otherwise use on a file. The
// size passed is the one after the fault was applied, so a shortened image looks like a shortened
// file.
std::string problem_of(const Image& image, const LibraryKind& kind) {
  const rfc32::nwrfc::ReadAt read = [&image](std::uint64_t offset, void* out, std::size_t length) {
    // The length is compared with what is left after the offset; adding the two could overflow
    // with the huge values of a damaged header and let the read through.
    if (offset > image.size() || length > image.size() - offset) return false;
    std::memcpy(out, image.data() + offset, length);
    return true;
  };
  return image_problem(read, image.size(), kind);
}

// One image: the fault is applied to a whole library of the given format, and an empty problem
// means that it is accepted.
struct ImageCase {
  const char* name;
  Format format;
  std::function<void(Image&)> fault;
  const char* problem;
};

class LibraryImages : public ::testing::TestWithParam<ImageCase> {};

// The image is built anew for each case, so faults do not add up, and it is checked against the
// kind of its own format.
TEST_P(LibraryImages, AreRefusedForTheirFaultAlone) {
  const ImageCase& c = GetParam();
  Image image = c.format == Format::Elf ? elf_library() : pe_library();
  c.fault(image);
  EXPECT_EQ(problem_of(image, c.format == Format::Elf ? kElf64 : kPe64), c.problem);
}

const auto kNoFault = [](Image&) {};

INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryImages,
    ::testing::Values(
        ImageCase{"ElfWhole", Format::Elf, kNoFault, ""},
        ImageCase{"ElfCutInItsSectionTable", Format::Elf, [](Image& i) { i.resize(150); },
                  "is cut short at 150 of 184 bytes"},
        ImageCase{"ElfCutInItsHeader", Format::Elf, [](Image& i) { i.resize(40); },
                  "is cut short at 40 of 64 bytes"},
        ImageCase{"ElfSegmentPastTheEnd", Format::Elf,
                  [](Image& i) {
                    // 4096 + 8192 = 12288 is the size the file would need, so the image counts as
                    // cut short. The next case asks for the largest 64-bit length, which no file
                    // can hold, and is reported as damaged instead.
                    put(i, 64 + 8, 4096, 8);
                    put(i, 64 + 32, 8192, 8);
                  },
                  "is cut short at 184 of 12288 bytes"},
        ImageCase{"ElfSegmentPastAnyFile", Format::Elf,
                  [](Image& i) { put(i, 64 + 32, ~0ull, 8); }, "has damaged headers"},
        ImageCase{"Elf32Bit", Format::Elf, [](Image& i) { i[4] = 1; },
                  "is 32-bit; this program is 64-bit"},
        ImageCase{"ElfBigEndian", Format::Elf, [](Image& i) { i[5] = 2; },
                  "is big-endian; this program is little-endian"},
        ImageCase{"ElfForArm64", Format::Elf, [](Image& i) { put(i, 18, 183, 2); },
                  "is for ARM64; this program for x86-64"},
        ImageCase{"ElfProgram", Format::Elf, [](Image& i) { put(i, 16, 2, 2); },
                  "is not a shared library (ELF type 2)"},
        ImageCase{"ElfShortProgramHeaders", Format::Elf, [](Image& i) { put(i, 54, 20, 2); },
                  "has damaged headers"},
        ImageCase{"NoElf", Format::Elf, [](Image& i) { i.replace(0, 4, "#!/b"); },
                  "is not a library (no ELF header)"},
        ImageCase{"PeWhole", Format::Pe, kNoFault, ""},
        ImageCase{"PeCutInItsSection", Format::Pe, [](Image& i) { i.resize(700); },
                  "is cut short at 700 of 1024 bytes"},
        ImageCase{"PeCutInItsHeaders", Format::Pe, [](Image& i) { i.resize(200); },
                  "is cut short at 200 of 328 bytes"},
        ImageCase{"Pe32Bit", Format::Pe,
                  [](Image& i) {
                    // A 32-bit DLL differs in two fields, the magic of the optional header and the
                    // machine; the message expected is the one about the bits, not the one about
                    // the machine.
                    put(i, 88, 0x10b, 2);
                    put(i, 64 + 4, 0x14c, 2);
                  },
                  "is 32-bit; this program is 64-bit"},
        ImageCase{"PeForArm64", Format::Pe, [](Image& i) { put(i, 64 + 4, 0xaa64, 2); },
                  "is for ARM64; this program for x86-64"},
        ImageCase{"PeProgram", Format::Pe, [](Image& i) { put(i, 64 + 22, 0x0022, 2); },
                  "is a program, not a DLL"},
        ImageCase{"PeWithoutPeHeader", Format::Pe, [](Image& i) { i[64] = 'X'; },
                  "is not a DLL (no PE header)"},
        ImageCase{"NoMz", Format::Pe, [](Image& i) { i[0] = 'Z'; },
                  "is not a DLL (no PE header)"}),
    [](const ::testing::TestParamInfo<ImageCase>& param) { return param.param.name; });

// Binary mode keeps Windows from translating line ends, which would change the length. A file that
// cannot be opened gives an empty string.
std::string read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The stand-in of this build passes; cut where a copy or a download may stop, it is refused
// before any of it is mapped.
TEST(LibraryFile, TheStandInPassesWholeAndIsRefusedCutShort) {
  const std::string library = read_whole(standin_library());
  ASSERT_GT(library.size(), 200u * 1024);
  EXPECT_EQ(library_file_problem(standin_library()), "");
  kolvameno::testing::TempDirectory directory;
  const std::filesystem::path cut = directory.path() / "cut";
  for (const std::size_t length : {1024u, 64u * 1024, 200u * 1024}) {
    // The stream is a temporary, closed at the end of the statement, so the bytes are on file
    // before the check opens it.
    std::ofstream(cut, std::ios::binary | std::ios::trunc).write(library.data(), length);
    const std::string problem = library_file_problem(cut.string());
    // rfind from position 0 tests for a prefix. The length the check asks for depends on the
    // build's library and on where the cut falls, so the text after "of" is left open.
    EXPECT_EQ(problem.rfind("is cut short at " + std::to_string(length) + " of ", 0), 0u)
        << length << ": " << problem;
  }
}

// Three things that are no file: a missing name, a directory and, outside Windows, a FIFO, which
// would block whoever opened it for reading while it has no writer.
TEST(LibraryFile, WhatIsNoFileIsRefusedWithoutBeingWaitedFor) {
  kolvameno::testing::TempDirectory directory;
  EXPECT_EQ(library_file_problem((directory.path() / "none").string()), "does not exist");
  EXPECT_EQ(library_file_problem(directory.path().string()), "is not a regular file");
#ifndef _WIN32
  const std::filesystem::path fifo = directory.path() / "fifo";
  ASSERT_TRUE(kolvameno::testing::make_fifo(fifo));
  kolvameno::testing::expect_returns_promptly(fifo, [&fifo] {
    EXPECT_EQ(library_file_problem(fifo.string()), "is not a regular file");
  });
#endif
}

}  // namespace
}  // namespace rfclib_test
