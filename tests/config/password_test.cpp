#include "config/password.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

namespace kolvameno {
namespace {

const PasswordKey& key() { return built_in_password_key(); }

std::string random_password(std::mt19937& rng) {
  std::uniform_int_distribution<std::size_t> length(2, kMaxStoredPasswordLength);
  std::uniform_int_distribution<int> printable(0x20, 0x7E);
  std::string password(length(rng), ' ');
  for (char& c : password) c = static_cast<char>(printable(rng));
  return password;
}

// The stored form with header digit `index` (0 = check, 1 = offset, 2 and 3 = length)
// replaced by `digit`.
std::string with_header_digit(std::string stored, std::size_t index, char digit) {
  stored[index] = static_cast<char>(static_cast<unsigned char>(digit) ^ key()[index]);
  return stored;
}

char header_digit(const std::string& stored, std::size_t index) {
  return static_cast<char>(static_cast<unsigned char>(stored[index]) ^ key()[index]);
}

TEST(PasswordConstants, KeyHasNoZeroByteAndTheBitsTheSchemeNeeds) {
  const PasswordKey& k = key();
  for (std::size_t i = 0; i < k.size(); ++i) EXPECT_NE(k[i], 0) << "byte " << i + 1;
  // Bytes 1 to 29 are all the scheme reaches (offset 9 plus position 20).
  for (std::size_t i = 0; i < 29; ++i) EXPECT_GE(k[i], 0x80) << "byte " << i + 1;
  for (std::size_t i = 0; i < 13; ++i) EXPECT_EQ(k[i] & 0x70, k[0] & 0x70) << "byte " << i + 1;
}

TEST(PasswordConstants, ReorderIsAPermutationWithTheHeaderBehindSixteenPlaces) {
  const auto& reorder = password_reorder();
  std::set<int> seen(reorder.begin(), reorder.end());
  EXPECT_EQ(seen.size(), kPasswordBodyLength);
  EXPECT_EQ(*seen.begin(), 0);
  EXPECT_EQ(*seen.rbegin(), 19);
  std::set<int> header_places(reorder.begin() + 16, reorder.end());
  EXPECT_EQ(header_places, (std::set<int>{0, 1, 2, 3}));
}

TEST(PasswordConstants, AlphabetHas63CharactersAndNoHeaderCharacter) {
  const std::string_view alphabet = password_check_alphabet();
  EXPECT_EQ(alphabet.size(), 63u);
  EXPECT_EQ(std::set<char>(alphabet.begin(), alphabet.end()).size(), 63u);
  // What a header place holds after the body step, for every digit, place and offset.
  for (char digit = '0'; digit <= '9'; ++digit) {
    for (std::size_t n = 0; n < 4; ++n) {
      for (std::size_t offset = 0; offset < 10; ++offset) {
        const auto c = static_cast<char>(static_cast<unsigned char>(digit) ^ key()[n] ^
                                         key()[n + offset]);
        EXPECT_EQ(alphabet.find(c), std::string_view::npos)
            << "digit " << digit << " place " << n + 1 << " offset " << offset;
      }
    }
  }
}

// Every printable-ASCII password of 2 to 16 characters is storable at every offset with the
// built-in key, in a form a profile line carries, and descrambles back.
TEST(PasswordScheme, RandomPasswordsRoundTripAtEveryOffset) {
  std::mt19937 rng(20220829);
  for (int round = 0; round < 3000; ++round) {
    const std::string password = random_password(rng);
    for (int offset = 0; offset < kPasswordKeyOffsets; ++offset) {
      const std::optional<std::string> stored = scramble_password(password, key(), offset);
      ASSERT_TRUE(stored) << "password of " << password.size() << " at offset " << offset;
      ASSERT_EQ(stored->size(), kStoredPasswordLength);
      ASSERT_TRUE(std::all_of(stored->begin(), stored->end(), profile_can_carry));
      EXPECT_EQ(header_digit(*stored, 1), '0' + offset);
      const DescrambledPassword back = descramble_password(*stored, key());
      ASSERT_EQ(back.verdict, PasswordVerdict::Ok);
      ASSERT_EQ(back.password, password);
    }
  }
}

TEST(PasswordScheme, LengthAndOffsetLimits) {
  EXPECT_FALSE(scramble_password(std::string(17, 'a'), key(), 0));
  EXPECT_FALSE(scramble_password("secret", key(), -1));
  EXPECT_FALSE(scramble_password("secret", key(), 10));
  // Lengths the writer refuses but the scheme holds: the reader's rules decide about them.
  EXPECT_EQ(descramble_password(*scramble_password("", key(), 4), key()).password, "");
  EXPECT_EQ(descramble_password(*scramble_password("x", key(), 4), key()).password, "x");
}

TEST(PasswordScheme, FormAndCheckFailures) {
  const std::string good = *scramble_password("Geheim42", key(), 5);
  struct Case {
    const char* what;
    std::string stored;
    PasswordVerdict verdict;
  };
  const char check = header_digit(good, 0);
  const char wrong_check = check == '9' ? '0' : static_cast<char>(check + 1);
  const std::vector<Case> cases = {
      {"23 characters", good.substr(0, 23), PasswordVerdict::InvalidForm},
      {"25 characters", good + "x", PasswordVerdict::InvalidForm},
      {"empty", "", PasswordVerdict::InvalidForm},
      {"header not a digit", with_header_digit(good, 2, 'A'), PasswordVerdict::InvalidForm},
      {"clear text", std::string("abcdefghijklmnopqrstuvwx"), PasswordVerdict::InvalidForm},
      {"wrong check digit", with_header_digit(good, 0, wrong_check), PasswordVerdict::WrongCheck},
      {"a body character changed",
       [&] {
         std::string s = good;
         // A password place whose character counts toward the sum ('G' is in the alphabet).
         s[password_reorder()[0]] = static_cast<char>(s[password_reorder()[0]] ^ 0x01);
         return s;
       }(),
       PasswordVerdict::WrongCheck},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(descramble_password(c.stored, key()).verdict, c.verdict) << c.what;
  }
}

TEST(PasswordScheme, LengthAboveTwentyGivesAllTwentyPlaces) {
  const std::string stored = *scramble_password("abcdefghijklmnop", key(), 0);
  const std::string longer = with_header_digit(with_header_digit(stored, 2, '2'), 3, '5');
  const DescrambledPassword back = descramble_password(longer, key());
  ASSERT_EQ(back.verdict, PasswordVerdict::Ok);
  ASSERT_EQ(back.password.size(), 20u);
  EXPECT_EQ(back.password.substr(0, 16), "abcdefghijklmnop");
  // With offset 0 the header places hold the header digits themselves.
  for (std::size_t j = 16; j < 20; ++j) {
    EXPECT_EQ(back.password[j], header_digit(longer, password_reorder()[j])) << j;
  }
}

TEST(PasswordScheme, NulEndsThePassword) {
  // "ab" with its second character turned into a NUL: a stored character equal to its key
  // byte. 'b' (98) no longer counts toward the check sum, so the check digit moves by 2.
  std::string stored = *scramble_password("ab", key(), 0);
  const std::size_t place = password_reorder()[1];
  stored[place] = static_cast<char>(key()[place]);
  const char check = static_cast<char>('0' + (header_digit(stored, 0) - '0' + 2) % 10);
  const DescrambledPassword back = descramble_password(with_header_digit(stored, 0, check), key());
  ASSERT_EQ(back.verdict, PasswordVerdict::Ok);
  EXPECT_EQ(back.password, "a");
}

// A site's key without the built-in key's properties: what scramble gives is still right,
// and it says so when nothing works.
TEST(PasswordScheme, SiteKeysAreVerified) {
  PasswordKey feedback{};
  feedback.fill(0x01);
  feedback[0] = 0x71;  // header place 1 becomes '@'..'I' after the body step: it counts
  bool some = false;
  for (int offset = 0; offset < kPasswordKeyOffsets; ++offset) {
    if (std::optional<std::string> stored = scramble_password("Passw0rd", feedback, offset)) {
      some = true;
      EXPECT_EQ(descramble_password(*stored, feedback).password, "Passw0rd") << offset;
    }
  }
  EXPECT_TRUE(some);

  PasswordKey line_feed{};
  line_feed.fill(0x4B);  // 'A' ^ 0x4B is LF at every place
  for (int offset = 0; offset < kPasswordKeyOffsets; ++offset) {
    EXPECT_FALSE(scramble_password("xAx", line_feed, offset)) << offset;
  }
}

}  // namespace
}  // namespace kolvameno
