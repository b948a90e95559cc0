/*
 * Checks which text the diagnosis of a trace file yields for an error message. Table rows give the
 * file's content and the expected text; the tests write the file into a work directory, call
 * diagnose_trace or diagnose_open_failure, and compare the result. The first suite covers how
 * lines and blocks are recognised, the second how blocks of several processes are told apart, the
 * third how the trace and the library's last error are weighed. Process ids are known only at run
 * time, so rows carry marks that with_processes replaces before the file is written.
 */
#include "rfc/trace_diagnosis.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <utility>

#include "base/platform/process_id.h"

#include "support/fake_rfc32.h"
#include "support/special_files.h"
#include "support/work_directory.h"

namespace kolvameno {
namespace {

// Row shared by the two suites that call diagnose_trace; SharedTraceTest needs the file to be set.
struct TraceCase {
  // Also becomes the test's name through the lambda closing each suite, so it must be unique there
  // and made of letters and digits.
  const char* name;
  // An empty string is not the same as nothing: it creates an empty file, and the two give
  // different hints.
  std::optional<std::string> file;  // nothing: no trace file
  // The whole return value, with the leading " - ".
  std::string appended;
};

class TraceDiagnosisTest : public ::testing::TestWithParam<TraceCase> {
 protected:
  // A member, so it exists before the test body runs and outlasts it; the NoFile row depends on no
  // trace being left there by an earlier row.
  kvtest::WorkDirectory work;
};

TEST_P(TraceDiagnosisTest, FindsTheLastErrorText) {
  if (GetParam().file) kvtest::write_file(kTraceFileName, *GetParam().file);
  EXPECT_EQ(diagnose_trace(), GetParam().appended);
  if (GetParam().file) {
    EXPECT_TRUE(kvtest::file_exists(kTraceFileName));  // only read
  }
}

// Holds a text under each rule, so a result shows which line won: the later arrow line, not the
// ERROR line. Its first line names no process, and the block still counts.
const std::string kBlock =
    "**** ERROR file opened at 20220829 101500 W. Europe, SAP-REL 721,0,100 RFC-VER 3\r\n"
    "ERROR 01234 first error text\r\n"
    "T:1234 ======> second error text\r\n";

// Long enough to pass the 99-character piece: the 12 characters of "ERROR 01234 " leave room for
// 87 of these 120, and the remaining 33 form a piece that matches no rule.
const std::string kLong(120, 'x');

// An ERROR line's text starts at the 13th character, so "ERROR 12345 Z" gives just "Z". The arrow
// must follow exactly seven characters: "T:12345" plus "======>" and a blank make 15, and the text
// starts at the 16th. A matching line with nothing behind it replaces an earlier text with an
// empty one, which ends in the hint to check the file.
INSTANTIATE_TEST_SUITE_P(
    Files, TraceDiagnosisTest,
    ::testing::Values(
        TraceCase{"NoFile", std::nullopt, " - Look for Trace-File"},
        TraceCase{"Empty", "", " - Please Check Trace-File !"},
        TraceCase{"NoMatchingLine", "hello\nworld\n", " - Please Check Trace-File !"},
        TraceCase{"ErrorLineFromThirteenth", "ERROR 01234 partner not reached\n",
                  " - partner not reached"},
        TraceCase{"ArrowLineFromSixteenth", "T:12345======> host unknown\n", " - host unknown"},
        TraceCase{"LastLineOfTheBlockWinsWithoutLineEnd", kBlock, " - second error text"},
        TraceCase{"BlockStartAfterTextClearsIt", kBlock + "**** ERROR file opened\r\n",
                  " - Please Check Trace-File !"},
        TraceCase{"LastBlockDecides", kBlock + "**** ERROR again\nERROR 98765 third\n",
                  " - third"},
        TraceCase{"ShortErrorLineGivesEmptyText", "ERROR 01234 x\nERROR 123\n",
                  " - Please Check Trace-File !"},
        TraceCase{"ErrorLineOfThirteenCharacters", "ERROR 12345 Z\n", " - Z"},
        TraceCase{"ArrowLineWithNothingBehind", "ERROR 01234 x\n1234567======> \n",
                  " - Please Check Trace-File !"},
        // Both rules match one line: the arrow rule comes last and wins.
        TraceCase{"ArrowAfterErrorOnOneLine", "ERROR X======> abc\n", " - abc"},
        TraceCase{"ArrowAtAnotherPlaceIsNoMatch", "12345678======> abc\n",
                  " - Please Check Trace-File !"},
        TraceCase{"LastLineWithoutLineEnd", "ERROR 01234 the end", " - the end"},
        TraceCase{"CarriageReturnEndingTheFile", "ERROR 01234 the end\r", " - the end"},
        // Lines are read 99 characters at a time; every piece counts as a line of its own.
        TraceCase{"LongErrorLineKeepsItsFirstPiece", "ERROR 01234 " + kLong + "\n",
                  " - " + kLong.substr(0, 87)},
        TraceCase{"PieceOfLongLineMatches",
                  std::string(99, '-') + "T:12345======> from the second piece\n",
                  " - from the second piece"},
        // Of a large file its tail is read, from the first line that begins in it: the last
        // block decides as it does when the file is read whole.
        TraceCase{"LargeFileItsLastBlockDecides",
                  std::string(kTraceTailBytes, '#') + "\n" + kBlock + kBlock +
                      "**** ERROR again\nERROR 98765 last of many\n",
                  " - last of many"},
        TraceCase{"LargeFileLineStraddlingTheTailIsLeftOut",
                  "**** ERROR a\nERROR 12345 " + std::string(kTraceTailBytes, 'x') + "\n",
                  " - Please Check Trace-File !"}),
    [](const ::testing::TestParamInfo<TraceCase>& param) { return param.param.name; });

// Blocks of other checks in the same working directory, written by the library with the
// writer's process id at the end of each first line: only this process's blocks count.
class SharedTraceTest : public ::testing::TestWithParam<TraceCase> {
 protected:
  kvtest::WorkDirectory work;
};

// "{own}" and "{other}" stand for this process's id and another's.
std::string with_processes(std::string text) {
  // Read when the test runs, because the diagnosis compares against the id of the process it runs
  // in. Adding one gives an id that is certain to differ.
  const long own = platform::process_id();
  const std::pair<std::string, long> marks[] = {{"{own}", own}, {"{other}", own + 1}};
  for (const auto& [mark, id] : marks) {
    // Searches from the start after each replacement; this ends because the digits put in can't
    // form a mark again.
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
      text.replace(at, mark.size(), std::to_string(id));
  }
  return text;
}

// The ERROR line matches too, with "RfcReceive partner" at its 13th character, but the arrow line
// after seven blanks comes later and supplies the expected text. The key line matches neither
// rule.
std::string block(const char* process, const char* text) {
  return std::string("**** ERROR file opened at 20261218 091500 pid ") + process +
         "\r\nERROR       RfcReceive partner 127.0.0.1:3300\r\n       key: RFC_ERROR_EXCEPTION\r\n"
         "       ======> " + text + "\r\n";
}

TEST_P(SharedTraceTest, FindsTheErrorTextOfItsOwnBlock) {
  // Dereferenced without a check, so a row without a file must not be added to this suite.
  kvtest::write_file(kTraceFileName, with_processes(*GetParam().file));
  EXPECT_EQ(diagnose_trace(), GetParam().appended);
}

// The id has to match as a whole: if this process is 1234, "{own}0" becomes 12340, and that block
// must not replace the own one. A first line cut off before its id leaves the text found earlier
// in place.
INSTANTIATE_TEST_SUITE_P(
    Files, SharedTraceTest,
    ::testing::Values(
        TraceCase{"OwnBlockBeforeAnotherChecks",
                  block("{own}", "own failure") + block("{other}", "other failure"),
                  " - own failure"},
        TraceCase{"LastOwnBlockDecides",
                  block("{own}", "first") + block("{other}", "other") + block("{own}", "second"),
                  " - second"},
        TraceCase{"OnlyOtherChecksBlocks", block("{other}", "other failure"),
                  " - Please Check Trace-File !"},
        // Another check's block as far as it was written when the file was read.
        TraceCase{"CutFirstLineOfAnotherBlockAfterTheOwn",
                  block("{own}", "own failure") + "**** ERROR file opened at 2026",
                  " - own failure"},
        TraceCase{"ProcessIdThatOnlyBeginsLikeTheOwn",
                  block("{own}", "own failure") + block("{own}0", "longer id"),
                  " - own failure"},
        TraceCase{"OwnBlockWithoutItsMessageYet",
                  block("{other}", "other failure") +
                      "**** ERROR file opened at 20261218 091500 pid {own}\n",
                  " - Please Check Trace-File !"}),
    [](const ::testing::TestParamInfo<TraceCase>& param) { return param.param.name; });

// Unlike in TraceCase, the expected reason carries no leading " - ".
struct OpenFailureCase {
  const char* name;
  std::optional<std::string> file;  // nothing: no trace file
  const char* last_message;         // what RfcLastError gives
  std::string reason;               // of Error 1011, which the strict mode appends
};

class OpenFailureDiagnosis : public ::testing::TestWithParam<OpenFailureCase> {
 protected:
  // The fake's script is shared between tests; resetting it keeps texts set by an earlier one out
  // of this case.
  void SetUp() override { fake_rfc::reset(); }
  kvtest::WorkDirectory work;
};

// The trace decides; only where it holds nothing of this check does the last error speak.
TEST_P(OpenFailureDiagnosis, TheTraceOrElseTheLastError) {
  const OpenFailureCase& c = GetParam();
  if (c.file) kvtest::write_file(kTraceFileName, with_processes(*c.file));
  // Set even where the trace should decide, so that the TheTracesText row proves the trace's text
  // is preferred.
  fake_rfc::script().last_message = std::string(c.last_message);
  EXPECT_EQ(diagnose_open_failure(), c.reason);
}

// With neither a trace text nor a last error, the reason falls back to the same two hints
// diagnose_trace gives: one for a missing file, one for a file without a usable text.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFailureDiagnosis,
    ::testing::Values(
        OpenFailureCase{"TheTracesText", block("{own}", "logon refused"), "the last error",
                        "logon refused"},
        OpenFailureCase{"NoTrace", std::nullopt, "refused (Dev_Rfc.Trc cannot be written)",
                        "refused (Dev_Rfc.Trc cannot be written)"},
        OpenFailureCase{"ABlockCutShort", "**** ERR", "refused", "refused"},
        OpenFailureCase{"OnlyAnotherChecksBlock", block("{other}", "other"), "refused",
                        "refused"},
        OpenFailureCase{"NoTraceAndNoLastError", std::nullopt, "", "Look for Trace-File"},
        OpenFailureCase{"AnEmptyTraceAndNoLastError", "", "",
                        "Please Check Trace-File !"}),
    [](const ::testing::TestParamInfo<OpenFailureCase>& param) { return param.param.name; });

#ifndef _WIN32
// Opening a FIFO for reading normally blocks until a writer appears, and none does here. Both
// special files must be treated like a missing trace.
TEST(TraceDiagnosis, ASpecialFileInPlaceOfTheTraceIsNotWaitedFor) {
  kvtest::WorkDirectory work;
  ASSERT_TRUE(kolvameno::testing::make_fifo(kTraceFileName));
  std::string appended;
  kolvameno::testing::expect_returns_promptly(kTraceFileName,
                                              [&] { appended = diagnose_trace(); });
  EXPECT_EQ(appended, " - Look for Trace-File");
  // The FIFO has to go first, since the link takes the same name.
  std::filesystem::remove(kTraceFileName);
  kolvameno::testing::link_to_endless_device(kTraceFileName);
  // Called directly, without the promptness check: a diagnosis that read the device to its end
  // would never return.
  EXPECT_EQ(diagnose_trace(), " - Look for Trace-File");
}
#endif

}  // namespace
}  // namespace kolvameno
