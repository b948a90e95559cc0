/*
 * Checks that a system profile is written only from values that can be read back. The field rules
 * are tested one value at a time, then the storing of a password on its own, and last the whole
 * composed text, which rests on both. Stored passwords are compared by descrambling them with the
 * same key, not by their stored characters.
 */
#include "config/profile_writer.h"

#include <gtest/gtest.h>

#include <sstream>

#include "config/password.h"

namespace kolvameno {
namespace {

// Throws for an unknown name, so a misspelt field in a case fails its test instead of going
// unchecked.
const ProfileField& field(std::string_view name) {
  for (const ProfileField& f : profile_fields()) {
    if (name == f.name) return f;
  }
  throw std::logic_error("no such field");
}

struct ValueCase {
  const char* field;
  std::string value;
  bool accepted;
};

TEST(ProfileWriter, FieldValueRules) {
  const std::vector<ValueCase> cases = {
      {"Client", "100", true},
      {"Client", "10", false},                  // below the minimum of 3
      {"Client", " 1 ", true},                  // blanks count and are kept
      {"Language", "E", true},
      {"Language", "", false},
      {"Extcompany", std::string(60, 'x'), true},
      {"Extcompany", std::string(61, 'x'), false},  // the reader would cut it
      {"Hostname", "ab\ncd", false},
      {"Hostname", "ab\rcd", false},
      {"Hostname", std::string("ab\0cd", 5), false},
      {"Hostname", "ab\x1A" "cd", false},  // ends a Windows text-mode file
      {"Hostname", "ab\tcd", true},
      {"User", "monitor", true},
  };
  for (const ValueCase& c : cases) {
    const MaybeFailure failure = check_field_value(field(c.field), c.value);
    EXPECT_EQ(!failure, c.accepted) << c.field << " " << c.value.size();
    if (failure) {
      // rfind with position 0 looks only at the start of the message, so a refusal must begin with
      // the field's name.
      EXPECT_EQ(failure->message.rfind(c.field, 0), 0u) << failure->message;
    }
  }
}

// Lengths 2 and 16 are the accepted ends; 0, 1 and 17 lie outside them.
TEST(ProfileWriter, PasswordLengthLimits) {
  std::string stored;
  EXPECT_FALSE(store_password("ab", built_in_password_key(), stored));
  EXPECT_EQ(descramble_password(stored, built_in_password_key()).password, "ab");
  EXPECT_FALSE(store_password(std::string(16, 'p'), built_in_password_key(), stored));
  EXPECT_TRUE(store_password("a", built_in_password_key(), stored));
  EXPECT_TRUE(store_password("", built_in_password_key(), stored));
  EXPECT_TRUE(store_password(std::string(17, 'p'), built_in_password_key(), stored));
}

TEST(ProfileWriter, AKeyThatCarriesThePasswordAtNoOffsetIsRefused) {
  PasswordKey line_feed{};
  line_feed.fill(0x4B);  // 'A' ^ 0x4B is LF at every place
  std::string stored;
  // One byte fills the whole key, so a different offset changes nothing: the middle character
  // becomes a line end wherever the key is started.
  const MaybeFailure failure = store_password("xAx", line_feed, stored);
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->message.find("PasswordKey"), std::string::npos);
}

TEST(ProfileWriter, ComposesTheElevenLinesInTableOrder) {
  SystemProfile p{"ACME", "PRD", "100", "monitor", "Geheim!1", "E", "R/3",
                  "sap01", "00", "gw1", "sapgw00"};
  std::string text;
  ASSERT_FALSE(compose_profile(p, built_in_password_key(), text));
  std::istringstream lines(text);
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  ASSERT_EQ(got.size(), 11u);
  const std::vector<std::string> expected = {
      "Extcompany.: ACME", "Destination: PRD",  "Client.....: 100", "User.......: monitor",
      "",                  "Language...: E",    "Mode.......: R/3", "Hostname...: sap01",
      "Sysnr......: 00",   "Gwhost.....: gw1",  "Gwservice..: sapgw00"};
  for (std::size_t i = 0; i < got.size(); ++i) {
    // The password line is compared by descrambling below, behind its 13-character label.
    if (i == 4) continue;
    EXPECT_EQ(got[i], expected[i]);
  }
  ASSERT_EQ(got[4].substr(0, 13), "Password...: ");
  EXPECT_EQ(descramble_password(got[4].substr(13), built_in_password_key()).password, "Geheim!1");
  // getline returns the same last line with or without a line end, so only the text itself shows
  // that the end was written.
  EXPECT_EQ(text.back(), '\n');

  // The text still holds the profile composed above; a failed call must empty it rather than leave
  // the earlier result.
  p.client = "10";
  EXPECT_TRUE(compose_profile(p, built_in_password_key(), text));
  EXPECT_TRUE(text.empty());
}

}  // namespace
}  // namespace kolvameno
