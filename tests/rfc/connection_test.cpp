/*
 * Opens and closes connections against a fake RFC library: script() sets what its calls return,
 * record() keeps what they were given. Without a file SapRfc.<destination> the profile goes to the
 * library as an option record. With one, the file is copied to SapRfc.ini, a line is printed and a
 * connect string is used instead. If the copy fails, the library is not called and the outcome
 * says why. The files are named without a path, so the tests need a working directory of their
 * own.
 */
#include "rfc/connection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "base/platform/files.h"
#include "base/platform/process_id.h"
#include "support/fake_rfc32.h"
#include "support/captured_report.h"
#include "support/full_profile.h"
#include "support/special_files.h"
#include "support/work_directory.h"

namespace kolvameno {
namespace {

using fake_rfc::record;
using fake_rfc::script;

using kvtest::full_profile;

class ConnectionTest : public ::testing::Test {
 protected:
  // The fake's script and record are shared by the tests, so results set and calls recorded by an
  // earlier test must go first.
  void SetUp() override { fake_rfc::reset(); }

  // Gives the handle alone; tests that check the reason for a failure call open_connection
  // themselves.
  RfcHandle open(const SystemProfile& profile) {
    return open_connection(profile, report_.report).handle;
  }
  // What the opens printed since the last call.
  std::string printed() { return std::exchange(report_.output.out, std::string()); }

  // The SapRfc files are made and looked for here, so one test's files cannot turn another's open
  // to the other path.
  kvtest::WorkDirectory work;
  kvtest::CapturedReport report_;
};

TEST_F(ConnectionTest, OptionRecordCarriesCopiesWithUserAndPasswordExtended) {
  SystemProfile profile = full_profile();
  // The fake has separate results for its two ways to open, so this value also tells that the
  // option record was used.
  EXPECT_EQ(open(profile), script().open_result);

  // Stops the test here if no open was recorded, since the next lines read the first entry.
  ASSERT_EQ(record().opens.size(), 1u);
  EXPECT_TRUE(record().connect_strings.empty());
  const fake_rfc::OpenRecord& r = record().opens[0];
  EXPECT_EQ(r.destination, "DEV");
  EXPECT_EQ(r.mode, 0);
  EXPECT_FALSE(r.options_null);
  EXPECT_EQ(r.client, "100");
  // The user is filled with blanks to 12 characters and the password to 10: "MONI" gets eight
  // blanks, "secret" four.
  EXPECT_EQ(r.user, "MONI        ");
  EXPECT_EQ(r.password, "secret    ");
  EXPECT_EQ(r.language, "E");
  EXPECT_EQ(r.trace, 0);
  EXPECT_EQ(r.hostname, "sapdev01");
  EXPECT_EQ(r.sysnr, 5);
  EXPECT_EQ(r.gwhost, "gw01");
  EXPECT_EQ(r.gwservice, "sapgw05");
  // The extension is made on copies only.
  EXPECT_EQ(profile.user, "MONI");
  EXPECT_EQ(profile.password, "secret");
}

struct PaddingCase {
  const char* name;
  std::string user;
  std::string password;
  std::string sent_user;
  std::string sent_password;
};

// ConnectionTest is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class PaddingTest : public ConnectionTest, public ::testing::WithParamInterface<PaddingCase> {};

// The widths are lower bounds only: a user of 14 characters or a password of 11 is sent whole, and
// an empty value becomes nothing but blanks.
TEST_P(PaddingTest, ExtendsShortValuesOnly) {
  SystemProfile profile = full_profile();
  profile.user = GetParam().user;
  profile.password = GetParam().password;
  open(profile);
  ASSERT_EQ(record().opens.size(), 1u);
  EXPECT_EQ(record().opens[0].user, GetParam().sent_user);
  EXPECT_EQ(record().opens[0].password, GetParam().sent_password);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, PaddingTest,
    ::testing::Values(PaddingCase{"ShortUserAndPassword", "ABC", "x", "ABC         ", "x         "},
                      PaddingCase{"ExactlyTheirWidths", "TWELVECHARS1", "tencharsAB",
                                  "TWELVECHARS1", "tencharsAB"},
                      PaddingCase{"LongerThanTheirWidths", "FOURTEENCHARS1", "elevenchars",
                                  "FOURTEENCHARS1", "elevenchars"},
                      PaddingCase{"Empty", "", "", "            ", "          "}),
    [](const ::testing::TestParamInfo<PaddingCase>& param) {
      return std::string(param.param.name);
    });

struct ModeCase {
  const char* name;
  std::string mode;
  int sent_mode;
};

class ModeTest : public ConnectionTest, public ::testing::WithParamInterface<ModeCase> {};

// The mode is compared as it stands: small letters or a blank before or after "R/2" give mode 0,
// the same as "R/3" or an empty text.
TEST_P(ModeTest, OnlyExactlyR2SelectsTheGatewayRecord) {
  SystemProfile profile = full_profile();
  profile.mode = GetParam().mode;
  open(profile);
  ASSERT_EQ(record().opens.size(), 1u);
  const fake_rfc::OpenRecord& r = record().opens[0];
  EXPECT_EQ(r.mode, GetParam().sent_mode);
  // Both kinds of record carry the gateway fields, so these are checked whatever the mode.
  EXPECT_EQ(r.gwhost, "gw01");
  EXPECT_EQ(r.gwservice, "sapgw05");
  if (GetParam().sent_mode == 1) {
    EXPECT_EQ(r.hostname, std::nullopt);  // the gateway record has no host name
  } else {
    EXPECT_EQ(r.hostname, "sapdev01");
    EXPECT_EQ(r.sysnr, 5);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeTest,
    ::testing::Values(ModeCase{"R2", "R/2", 1}, ModeCase{"SmallLetters", "r/2", 0},
                      ModeCase{"TrailingBlank", "R/2 ", 0}, ModeCase{"LeadingBlank", " R/2", 0},
                      ModeCase{"R3", "R/3", 0}, ModeCase{"Empty", "", 0}),
    [](const ::testing::TestParamInfo<ModeCase>& param) { return std::string(param.param.name); });

TEST_F(ConnectionTest, EmptyTextFieldsAreAbsentInBothRecords) {
  // Starts from a profile with nothing set, so apart from user and password the texts are empty.
  SystemProfile profile;
  profile.user = "U";
  profile.password = "P";
  open(profile);
  // The same profile is opened again with the gateway record, so that both kinds are held to the
  // same rule.
  profile.mode = "R/2";
  open(profile);
  ASSERT_EQ(record().opens.size(), 2u);
  for (const fake_rfc::OpenRecord& r : record().opens) {
    // An empty text must arrive as no value at all, which the fake tells apart from an empty
    // string.
    EXPECT_EQ(r.destination, std::nullopt);
    EXPECT_EQ(r.client, std::nullopt);
    EXPECT_EQ(r.language, std::nullopt);
    EXPECT_EQ(r.hostname, std::nullopt);
    EXPECT_EQ(r.gwhost, std::nullopt);
    EXPECT_EQ(r.gwservice, std::nullopt);
    EXPECT_FALSE(r.options_null);
  }
  // A number cannot be absent as a text can: with none given, 0 is sent.
  EXPECT_EQ(record().opens[0].sysnr, 0);
}

struct NumberCase {
  const char* name;
  std::string text;
  int number;
};

// Needs neither the fake library nor a working directory, so it does not build on ConnectionTest.
class SystemNumberTest : public ::testing::TestWithParam<NumberCase> {};

// Leading blanks and a sign are accepted, and reading stops at the first character that is no
// digit: "7x" gives 7, "x7" gives 0. Numbers out of range, which atoi leaves undefined, stop at
// INT_MAX or INT_MIN.
TEST_P(SystemNumberTest, ReadsLeadingDigitsLikeAtoi) {
  EXPECT_EQ(system_number(GetParam().text), GetParam().number);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, SystemNumberTest,
    ::testing::Values(NumberCase{"Zeros", "00", 0}, NumberCase{"Empty", "", 0},
                      NumberCase{"LeadingZero", "05", 5}, NumberCase{"TwoDigits", "42", 42},
                      NumberCase{"DigitsThenLetter", "7x", 7}, NumberCase{"LetterFirst", "x7", 0},
                      NumberCase{"LeadingBlanks", "  3", 3}, NumberCase{"Negative", "-3", -3},
                      NumberCase{"PlusSign", "+8", 8}, NumberCase{"Largest", "2147483647", INT_MAX},
                      NumberCase{"PastTheLargest", "99999999999999999999", INT_MAX},
                      NumberCase{"PastTheSmallest", "-99999999999999999999", INT_MIN}),
    [](const ::testing::TestParamInfo<NumberCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(ConnectionTest, PerDestinationFileIsCopiedAndTheConnectStringUsed) {
  // Every byte, line ends and control characters included, arrives unchanged.
  const std::string bytes = std::string("DEST=DEV\r\nTYPE=A\nASHOST=h\0\x1a\xff tail", 29);
  kvtest::write_file("SapRfc.DEV", bytes);
  // Longer than the new content, so a copy that did not cut the old file off would leave some of
  // these bytes behind.
  kvtest::write_file("SapRfc.ini", std::string(200, 'o'));  // replaced, not appended to

  RfcHandle handle = open(full_profile());

  // The result of the other way to open, the one that takes a connect string.
  EXPECT_EQ(handle, script().open_ex_result);
  // The line is pushed out before the open, which may take long.
  EXPECT_EQ(report_.output.out_at_flush, std::vector<std::size_t>{report_.output.out.size()});
  EXPECT_EQ(printed(), "* SapRfc.Ini.......: DEV<\n");
  EXPECT_EQ(kvtest::read_file("SapRfc.ini"), bytes);
  EXPECT_EQ(kvtest::read_file("SapRfc.DEV"), bytes);
  // One open is made by one way only; the option record must not be tried as well.
  EXPECT_TRUE(record().opens.empty());
  ASSERT_EQ(record().connect_strings.size(), 1u);
  // Profile values, not extended; the language is always D.
  EXPECT_EQ(record().connect_strings[0], "CLIENT=100 USER=MONI PASSWD=secret LANG=D DEST=DEV");
  // The library is given a place for its error details with this call.
  EXPECT_EQ(record().open_ex_error_info_given, std::vector<bool>{true});
}

// What counts is that the file exists, not what is in it: an empty one still leads to the copy,
// the printed line and the connect string.
TEST_F(ConnectionTest, EmptyPerDestinationFileGivesEmptyLibraryConfig) {
  kvtest::write_file("SapRfc.QAS", "");
  SystemProfile profile = full_profile();
  profile.destination = "QAS";
  open(profile);
  EXPECT_EQ(printed(), "* SapRfc.Ini.......: QAS<\n");
  EXPECT_TRUE(kvtest::file_exists("SapRfc.ini"));
  EXPECT_EQ(kvtest::read_file("SapRfc.ini"), "");
  EXPECT_EQ(record().connect_strings.size(), 1u);
}

// The library is not asked then, so it writes no trace: the outcome says why instead.
TEST_F(ConnectionTest, LibraryConfigThatCannotBeWrittenGivesNoConnectionAndSaysWhy) {
  kvtest::write_file("SapRfc.DEV", "DEST=DEV\n");
  // A directory of this name cannot be replaced by a file, so the copy fails whatever rights the
  // user has.
  std::filesystem::create_directory("SapRfc.ini");
  const OpenOutcome outcome = open_connection(full_profile(), report_.report);
  EXPECT_EQ(outcome.handle, 0u);
  EXPECT_EQ(outcome.failure, "SapRfc.ini cannot be made in the working directory " +
                                 platform::working_directory() +
                                 ": a directory of that name is in the way");
  EXPECT_TRUE(record().connect_strings.empty());
  // There is no falling back to the option record once a per-destination file was found.
  EXPECT_TRUE(record().opens.empty());
}

// Only a refusal to write says the working directory cannot be written: a file beside
// SapRfc.ini that cannot be made for another reason is named in the system's words. (Every
// name the copy would try for it is taken here.)
TEST_F(ConnectionTest, ALibraryConfigNotMadeForAnotherReasonSaysTheSystemsWords) {
  kvtest::write_file("SapRfc.DEV", "DEST=DEV\n");
  // The copy is first written to a file beside SapRfc.ini. With process id 42 the names taken here
  // are SapRfc.ini.42-1.tmp up to SapRfc.ini.42-1000.tmp. The loop must cover as many names as the
  // copy tries, or it would find a free one and the open would go through.
  const std::string taken = "SapRfc.ini." + std::to_string(platform::process_id()) + "-";
  for (int n = 1; n <= 1000; ++n) kvtest::write_file(taken + std::to_string(n) + ".tmp", "");
  const OpenOutcome outcome = open_connection(full_profile(), report_.report);
  EXPECT_EQ(outcome.handle, 0u);
  EXPECT_EQ(outcome.failure, "SapRfc.ini cannot be made in the working directory " +
                                 platform::working_directory() + ": " + std::strerror(EEXIST));
  EXPECT_TRUE(record().connect_strings.empty());
  // A failed copy must leave no SapRfc.ini behind that a later open could take for a real one.
  EXPECT_FALSE(kvtest::file_exists("SapRfc.ini"));
}

#ifndef _WIN32
// Root writes into a directory whatever its permission bits say.
TEST_F(ConnectionTest, AWorkingDirectoryThatCannotBeWrittenIsNamed) {
  if (geteuid() == 0) GTEST_SKIP() << "root writes into a read-only directory all the same";
  // Has to be written while the directory still allows it.
  kvtest::write_file("SapRfc.DEV", "DEST=DEV\n");
  // Read and execute stay, so SapRfc.DEV can still be found and read; only making new files is
  // refused.
  std::filesystem::permissions(work.path(), std::filesystem::perms::owner_read |
                                                std::filesystem::perms::owner_exec);
  const OpenOutcome outcome = open_connection(full_profile(), report_.report);
  // Given back before the checks, so that files can be made and removed here again whatever the
  // checks find.
  std::filesystem::permissions(work.path(), std::filesystem::perms::owner_all);
  EXPECT_EQ(outcome.handle, 0u);
  EXPECT_EQ(outcome.failure, "the working directory " + platform::working_directory() +
                                 " cannot be written: Dev_Rfc.Trc and SapRfc.ini cannot be "
                                 "made there");
  EXPECT_TRUE(record().connect_strings.empty());
}
#endif

TEST_F(ConnectionTest, DestinationWithAPathNamesNoPerDestinationFile) {
  // "SapRfc.A\B" would reach into a directory: such a destination has no file of its own.
  std::filesystem::create_directory("SapRfc.A");
  // The file really exists, so a lookup that simply joined the names would find it for "A/B" and
  // take the wrong path.
  kvtest::write_file("SapRfc.A/B", "DEST=X\n");
  SystemProfile profile = full_profile();
  for (const char* destination : {"A\\B", "A/B"}) {
    profile.destination = destination;
    open(profile);
    EXPECT_EQ(printed(), "");
  }
  // Both spellings, with either kind of slash, go by the option record.
  EXPECT_EQ(record().opens.size(), 2u);
  EXPECT_TRUE(record().connect_strings.empty());
  EXPECT_FALSE(kvtest::file_exists("SapRfc.ini"));
}

// Destination INI names SapRfc.ini itself: it is used as it is, not emptied by a copy onto
// itself.
TEST_F(ConnectionTest, ThePerDestinationFileOfDestinationIniIsTheLibraryConfigItself) {
  kvtest::write_file("SapRfc.ini", "DEST=INI\nASHOST=h\n");
  SystemProfile profile = full_profile();
  // "INI" must be recognised as well where file names are case-sensitive and no SapRfc.INI exists,
  // so the comparison cannot be left to the file system. The printed line keeps the spelling of
  // the profile.
  for (const char* destination : {"INI", "ini"}) {
    profile.destination = destination;
    EXPECT_EQ(open(profile), script().open_ex_result);
    EXPECT_EQ(printed(),
              "* SapRfc.Ini.......: " + std::string(destination) + "<\n");
    EXPECT_EQ(kvtest::read_file("SapRfc.ini"), "DEST=INI\nASHOST=h\n");
  }
  EXPECT_EQ(record().connect_strings.size(), 2u);
}

// A per-destination file past its bound counts as none: the open takes the option record,
// and SapRfc.ini stays as it was.
TEST_F(ConnectionTest, APerDestinationFilePastItsBoundCountsAsNone) {
  // One byte more than the limit is the smallest size that is refused.
  kvtest::write_file("SapRfc.DEV", std::string(kDestinationFileLimit + 1, '*'));
  kvtest::write_file("SapRfc.ini", "kept");
  EXPECT_EQ(open(full_profile()), script().open_result);
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(record().opens.size(), 1u);
  EXPECT_EQ(kvtest::read_file("SapRfc.ini"), "kept");
}

#ifndef _WIN32
// A FIFO or a device in place of the per-destination file is never waited for nor copied
// (a link to /dev/zero once filled the disk with SapRfc.ini).
TEST_F(ConnectionTest, SpecialPerDestinationFilesCountAsNone) {
  ASSERT_TRUE(kolvameno::testing::make_fifo("SapRfc.DEV"));
  kolvameno::testing::link_to_endless_device("SapRfc.QAS");
  SystemProfile profile = full_profile();
  // Opening a FIFO for reading normally waits until somebody writes to it, so a plain open would
  // hang the test here.
  kolvameno::testing::expect_returns_promptly("SapRfc.DEV", [&] { open(profile); });
  profile.destination = "QAS";
  open(profile);
  EXPECT_EQ(printed(), "");
  // Neither file was taken: both destinations were opened by the option record.
  EXPECT_EQ(record().opens.size(), 2u);
  EXPECT_TRUE(record().connect_strings.empty());
  EXPECT_FALSE(kvtest::file_exists("SapRfc.ini"));
}
#endif

// The printed line belongs to the copied file alone, so an open by option record leaves the output
// and the directory as they were.
TEST_F(ConnectionTest, WithoutPerDestinationFileNothingIsPrinted) {
  open(full_profile());
  EXPECT_EQ(printed(), "");
  EXPECT_FALSE(kvtest::file_exists("SapRfc.ini"));
}

// The library's failures are its own to tell (its last error and trace).
TEST_F(ConnectionTest, FailedOpenReturnsNoConnection) {
  script().open_result = 0;
  const OpenOutcome outcome = open_connection(full_profile(), report_.report);
  EXPECT_EQ(outcome.handle, 0u);
  // The empty text tells a failure of the library from a failed copy, which gives its own reason
  // along with the handle 0.
  EXPECT_EQ(outcome.failure, "");
}

// Handle 0 means no connection and must not reach the library, so only the 7 is recorded.
TEST_F(ConnectionTest, CloseLeavesNoConnectionAlone) {
  close_connection(0);
  close_connection(7);
  EXPECT_EQ(record().closes, std::vector<RfcHandle>{7});
}

}  // namespace
}  // namespace kolvameno
