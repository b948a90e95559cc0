/*
 * Checks how profile text turns into stored fields, error texts and detailed reasons. String
 * helpers build a complete eleven-line profile, or one with a line left out or its password line
 * replaced. The fixture writes those bytes to a real file, reopens it and passes it to
 * read_system_profile with a piece width and a key. Each read starts from an empty profile and
 * leaves its result in the fixture, so a test must look at the fields before it reads again.
 * Expected line numbers depend on the order in which the helpers emit the labels.
 */
#include "config/system_profile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <random>

#include "config/password.h"
#include "config/settings.h"
#include "support/windows_saved.h"

namespace kolvameno {
namespace {

namespace fs = std::filesystem;

// A file of exact bytes in a directory of the test's own, read back through the reader as
// the sensor opens it (text mode).
class ProfileFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The counter separates directories within one process. The test name also separates tests
    // that run in processes of their own, where the counter starts at 0 each time.
    static std::atomic<int> counter{0};
    dir_ = fs::temp_directory_path() /
           ("kv_profile_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + std::to_string(counter++) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
  }
  void TearDown() override {
    // The overload with an error code does not throw on a file system error, so a directory that
    // cannot be removed does not fail the test.
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  // Returns the reader's failure, or an empty result for a good profile. Binary writing keeps CR,
  // byte-order marks and zero bytes exactly as the case gives them; only the second open uses text
  // mode. The checks on the two opens are EXPECT because ASSERT needs a function that returns
  // void.
  MaybeFailure read(const std::string& bytes, std::size_t width = kSingleRunPieceWidth,
                    const PasswordKey& key = built_in_password_key()) {
    const fs::path path = dir_ / "SAP1.P00";
    std::FILE* out = std::fopen(path.string().c_str(), "wb");
    EXPECT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
    std::FILE* in = std::fopen(path.string().c_str(), "r");
    EXPECT_NE(in, nullptr);
    platform::TextFile file(in);
    // Without this reset, values of an earlier read in the same test would remain, and a check
    // that a field stayed empty, as in the long-line test, would see the old value.
    profile_ = SystemProfile{};
    return read_system_profile(file, width, "SAP1.P00", key, profile_);
  }

  fs::path dir_;
  // Filled by the latest read, also when it failed; some tests check what a failed read left here.
  SystemProfile profile_;
};

// The result is dereferenced unchecked, so the password must be one that scramble_password
// accepts. The form is bound to the built-in key; a test with another key has to scramble for
// itself.
std::string stored(std::string_view password, int offset = 3) {
  return *scramble_password(password, built_in_password_key(), offset);
}

// Every line of a complete profile, with the password given in stored form.
std::string lines_except(std::string_view left_out, std::string_view password_line = "") {
  // Each label is 12 characters long and each value brings its own separator as the 13th, so the
  // field's text starts at the 14th.
  const std::vector<std::pair<std::string, std::string>> lines = {
      {"Extcompany.:", " ACME"},       {"Destination:", " PRD"},
      {"Client.....:", " 100"},        {"User.......:", " monitor"},
      {"Password...:", " " + stored("secret")}, {"Language...:", " E"},
      {"Mode.......:", " R/3"},        {"Hostname...:", " sap-prd-01"},
      {"Sysnr......:", " 00"},         {"Gwhost.....:", " sap-gw"},
      {"Gwservice..:", " sapgw00"},
  };
  std::string text;
  for (const auto& [label, value] : lines) {
    // Only the full label matches, so an empty left_out drops no line. This test comes first:
    // leaving out the password label also drops any replacement for it.
    if (label == left_out) continue;
    if (label == "Password...:" && !password_line.empty()) {
      text += password_line;
    } else {
      text += label + value;
    }
    text += "\n";
  }
  return text;
}

std::string complete() { return lines_except(""); }

std::string password_line(std::string_view stored_value) {
  return "Password...: " + std::string(stored_value);
}

// A stored form whose header digit `index` is replaced by `digit`.
std::string with_header_digit(std::string form, std::size_t index, char digit) {
  // A header character is its digit XORed with the key byte at the same index, so XORing with that
  // byte again gives the reader exactly `digit`. The index must lie within both the form and the
  // key.
  form[index] = static_cast<char>(static_cast<unsigned char>(digit) ^ built_in_password_key()[index]);
  return form;
}

// Header position 0 holds the check digit. It is descrambled, moved on by one and scrambled again,
// so '4' becomes '5' and '9' wraps to '0'. It has to remain a digit: anything else would give
// error 1004 instead of 1005.
std::string wrong_check_form() {
  const std::string form = stored("secret");
  const char check = static_cast<char>(static_cast<unsigned char>(form[0]) ^
                                       built_in_password_key()[0]);
  return with_header_digit(form, 0, check == '9' ? '0' : static_cast<char>(check + 1));
}

const char* const kOk = "";
const char* const k1003 = "Error 1003: Invalid Parameter(s) at SAP1.P00 found...";
const char* const k1004 = "Error 1004: Invalid Password in Profile SAP1.P00 found...";
const char* const k1005 = "Error 1005: Wrong Password in Profile SAP1.P00 found...";
const char* const k1006 = "Error 1006: Username in Profile SAP1.P00 is missing...";
const char* const k1007 = "Error 1007: Password in Profile SAP1.P00 is missing...";

// `file` is the content to write, not a path. `reason` is a bare pointer, so a text built at run
// time must outlive the cases.
struct VerdictCase {
  const char* what;
  std::string file;
  const char* message;  // kOk when the profile is complete
  const char* reason;   // what the strict mode adds: the line and why
  bool unreadable = false;
};

// The lines of complete(): Extcompany 1, Destination 2, Client 3, User 4, Password 5, ...,
// Gwservice 11; leaving one out moves the later ones up.
TEST_F(ProfileFile, Verdicts) {
  const std::string utf16_reason = "SAP1.P00 is saved as UTF-16; save it as ANSI";
  const std::vector<VerdictCase> cases = {
      {"complete", complete(), kOk, ""},
      {"CR LF line ends", [] {
         std::string s;
         for (char c : complete()) {
           if (c == '\n') s += '\r';
           s += c;
         }
         return s;
       }(), kOk, ""},
      {"last line without line end", complete().substr(0, complete().size() - 1), kOk, ""},
      {"last line ending in CR only", complete().substr(0, complete().size() - 1) + "\r", kOk,
       ""},
      {"no Gwservice line", lines_except("Gwservice..:"), k1003, "Gwservice..: missing"},
      {"no Extcompany line", lines_except("Extcompany.:"), k1003, "Extcompany.: missing"},
      {"user label in small letters", lines_except("User.......:") + "user.......: X1\n", k1006,
       "User.......: missing"},
      {"user label one point short", lines_except("User.......:") + "User......: X1\n", k1006,
       "User.......: missing"},
      {"neither user nor password",  // the password line replaced by another Extcompany
       lines_except("User.......:", "Extcompany.: again"), k1006, "User.......: missing"},
      {"an empty user", lines_except("", "User.......:"), k1006, "User.......: empty (line 5)"},
      {"user but no password", lines_except("Password...:"), k1007, "Password...: missing"},
      {"empty password value", lines_except("", "Password...: "), k1007,
       "Password...: empty (line 5)"},
      {"password label alone", lines_except("", "Password...:"), k1007,
       "Password...: empty (line 5)"},
      {"23 characters", lines_except("", password_line(stored("secret").substr(0, 23))), k1004,
       "Password...: has 23 characters, a stored password has 24 (line 5)"},
      {"25 characters", lines_except("", password_line(stored("secret") + "x")), k1004,
       "Password...: has 25 characters, a stored password has 24 (line 5)"},
      {"header not four digits",
       lines_except("", password_line(with_header_digit(stored("secret"), 3, 'x'))), k1004,
       "Password...: does not descramble with this PasswordKey (line 5)"},
      {"wrong check digit", lines_except("", password_line(wrong_check_form())), k1005,
       "Password...: its check digit does not match (line 5)"},
      {"length 00", lines_except("", password_line(stored(""))), k1007,
       "Password...: empty (line 5)"},
      {"length 01", lines_except("", password_line(stored("x"))), k1003,
       "Password...: has 1 character, at least 2 needed (line 5)"},
      {"password failure before a missing user",
       lines_except("User.......:", password_line(wrong_check_form())), k1005,
       "Password...: its check digit does not match (line 4)"},
      {"first password failure wins",
       complete() + password_line(wrong_check_form()) + "\n" + password_line("short") + "\n",
       k1005, "Password...: its check digit does not match (line 12)"},
      {"a bad line then a good one still fails",
       complete() + password_line("short") + "\n" + password_line(stored("other")) + "\n",
       k1004, "Password...: has 5 characters, a stored password has 24 (line 12)"},
      {"an empty line after a good one empties the password", complete() + "Password...:\n",
       k1007, "Password...: empty (line 12)"},
      {"a short value is a failure after a good one", complete() + "Client.....: 10\n", k1003,
       "Client.....: has 2 characters, at least 3 needed (line 12)"},
      {"the last line wins", lines_except("Client.....:") + "Client.....: 1\nClient.....: 100\n",
       kOk, ""},
      {"language of one character", complete() + "Language...: D\n", kOk, ""},
      {"line of 13 characters is empty", complete() + "Mode.......: \n", k1003,
       "Mode.......: has 0 characters, at least 3 needed (line 12)"},
      {"ignored lines", "; comment\n\n  Client.....: 1\nClient:\nClient.....\n" + complete(),
       kOk, ""},
      {"the lines of a long line share its number",
       std::string(150, '-') + "\n" + complete() + "Sysnr......: 0\n", k1003,
       "Sysnr......: has 1 character, at least 2 needed (line 13)"},
      // As Notepad saves it: "UTF-8" puts a byte-order mark in front, which is no part of
      // the first label; "Unicode" (UTF-16) cannot be read at all.
      {"UTF-8 with a byte-order mark", std::string(kvtest::kUtf8Mark) + complete(), kOk, ""},
      {"UTF-8 with a byte-order mark before the shortest first field",
       std::string(kvtest::kUtf8Mark) + "Extcompany.: AC\n" + lines_except("Extcompany.:"), kOk,
       ""},
      {"UTF-16", kvtest::in_utf16(complete()), k1006, utf16_reason.c_str(), true},
      {"UTF-16 big-endian", kvtest::in_utf16(complete(), kvtest::Utf16::BigEndian), k1006,
       utf16_reason.c_str(), true},
      {"UTF-16 without a mark",
       kvtest::in_utf16(complete(), kvtest::Utf16::LittleEndianWithoutMark), k1006,
       utf16_reason.c_str(), true},
  };
  for (const VerdictCase& c : cases) {
    const MaybeFailure failure = read(c.file);
    // EXPECT lets the remaining cases run after a mismatch, and `what` tells which case it was.
    EXPECT_EQ(failure ? failure->message : std::string(kOk), c.message) << c.what;
    EXPECT_EQ(failure ? failure->reason : std::string(), c.reason) << c.what;
    EXPECT_EQ(failure && failure->unreadable_file, c.unreadable) << c.what;
  }
}

TEST_F(ProfileFile, ValuesAreTakenAsTheSensorReadsThem) {
  // The appended lines override those of complete(), while fields without a second line must keep
  // their first value. For Sysnr, "007" follows the colon directly: the first 0 is the skipped
  // 13th character, which leaves "07".
  const MaybeFailure failure = read(complete() +
                                    "User.......: abc-\xE4z_9\n"
                                    "Client.....: 100  \n"
                                    "Sysnr......:007\n"
                                    "Hostname...:\t host \n"
                                    "Gwhost.....: " + std::string(59, 'g') + "GHIJ\n");
  // The streamed message is evaluated only when the assertion fails, so an empty result is not
  // dereferenced here.
  ASSERT_FALSE(failure) << failure->message;
  EXPECT_EQ(profile_.user, "ABC-\xE4Z_9");   // a to z only
  EXPECT_EQ(profile_.client, "100  ");      // no blank trimmed
  EXPECT_EQ(profile_.sysnr, "07");          // the 13th character skipped whatever it is
  EXPECT_EQ(profile_.hostname, " host ");   // a tab separator, the blanks kept
  EXPECT_EQ(profile_.gwhost, std::string(59, 'g') + "G");  // cut to 60
  EXPECT_EQ(profile_.password, "secret");
  EXPECT_EQ(profile_.extcompany, "ACME");
  EXPECT_EQ(profile_.destination, "PRD");
  EXPECT_EQ(profile_.language, "E");
  EXPECT_EQ(profile_.mode, "R/3");
  EXPECT_EQ(profile_.gwservice, "sapgw00");
}

TEST_F(ProfileFile, AFailedPasswordLineLeavesThePasswordAsItWas) {
  read(complete() + password_line(wrong_check_form()) + "\n" + password_line("nonsense") + "\n");
  EXPECT_EQ(profile_.password, "secret");
  read(complete() + password_line(stored("second")) + "\n");
  EXPECT_EQ(profile_.password, "second");
}

// A line longer than the piece width: the rest is a line of its own in the single run (99),
// while the item run (199) sees one line.
TEST_F(ProfileFile, LongLinesArriveInPiecesOfThePieceWidth) {
  // The label and separator take 13 characters and the digits 86. No line end follows, so in the
  // single run the Gwservice label starts exactly at the next piece. In the item run the whole
  // line has 99 + 20 = 119 characters and fits in one piece.
  const std::string first = "Client.....: " + std::string(86, '1');  // 99 characters
  ASSERT_EQ(first.size(), 99u);
  const std::string file = lines_except("Gwservice..:") + first + "Gwservice..: sapgw01\n";

  EXPECT_FALSE(read(file, kSingleRunPieceWidth));
  EXPECT_EQ(profile_.gwservice, "sapgw01");
  EXPECT_EQ(profile_.client, std::string(60, '1'));

  const MaybeFailure item = read(file, kItemRunPieceWidth);
  ASSERT_TRUE(item);
  EXPECT_EQ(item->message, k1003);
  // The Gwservice text was part of the Client line this time, beyond the 60 characters that field
  // keeps, so its own field was never set.
  EXPECT_EQ(profile_.gwservice, "");
  EXPECT_EQ(profile_.client, std::string(60, '1'));
}

TEST_F(ProfileFile, ThePasswordIsDescrambledWithTheKeyGiven) {
  PasswordKey site = built_in_password_key();
  // Flipping the top bit makes the first header character descramble to a value of 0x80 or more
  // under the built-in key. That is no digit, hence error 1004 and not the check digit's 1005.
  site[0] ^= 0x80;  // the built-in key then finds no digit in the header
  for (std::size_t i = 13; i < site.size(); ++i) site[i] ^= 0x21;
  const std::string site_form = *scramble_password("sitepass", site, 6);
  const std::string file = lines_except("", password_line(site_form));

  const MaybeFailure built_in = read(file);
  ASSERT_TRUE(built_in);
  EXPECT_EQ(built_in->message, k1004);
  const MaybeFailure failure = read(file, kSingleRunPieceWidth, site);
  EXPECT_FALSE(failure) << failure->message;
  EXPECT_EQ(profile_.password, "sitepass");
}

// Every printable password of 2 to 16 characters, at every key offset, stored in a profile
// file and read back by the sensor's own reader.
TEST_F(ProfileFile, RandomPasswordsRoundTripThroughTheReader) {
  // The fixed seed repeats the same passwords on every run with the same standard library, so a
  // failure can be reproduced.
  std::mt19937 rng(1022);
  // Both bounds are inclusive. The lower one is 2 because the reader rejects a password of one
  // character with error 1003.
  std::uniform_int_distribution<std::size_t> length(2, kMaxStoredPasswordLength);
  // The range includes the blank, so a password may begin or end with one and must come back
  // untrimmed.
  std::uniform_int_distribution<int> printable(0x20, 0x7E);
  for (int round = 0; round < 150; ++round) {
    std::string password(length(rng), ' ');
    for (char& c : password) c = static_cast<char>(printable(rng));
    for (int offset = 0; offset < kPasswordKeyOffsets; ++offset) {
      const MaybeFailure failure = read(lines_except("", password_line(stored(password, offset))));
      // ASSERT ends the test at the first password that does not come back; the offset in the
      // message narrows down which key position was in use.
      ASSERT_FALSE(failure) << failure->message << " offset " << offset;
      ASSERT_EQ(profile_.password, password) << "offset " << offset;
    }
  }
}

}  // namespace
}  // namespace kolvameno
