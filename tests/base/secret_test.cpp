#include "base/secret.h"

#include <gtest/gtest.h>

#include <string>

#include "support/vector_register_state.h"

namespace kolvameno {
namespace {

// A text made shorter keeps its old characters behind its length; the wipe reaches them too,
// in the buffer the text keeps.
template <typename Text>
void expect_whole_buffer_wiped() {
  Text text(40, 's');
  text.resize(3);
  const auto* buffer = text.data();
  const std::size_t capacity = text.capacity();
  wipe(text);
  EXPECT_TRUE(text.empty());
  ASSERT_EQ(text.data(), buffer) << "the wipe keeps the buffer it wiped";
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i], 0) << i;
}

TEST(Wipe, TheWholeBufferOfANarrowText) { expect_whole_buffer_wiped<std::string>(); }
TEST(Wipe, TheWholeBufferOfAWideText) { expect_whole_buffer_wiped<std::u16string>(); }

// A short text moved from keeps its characters in its own buffer (only its first unit is
// cleared): the wipe of the moved-from text reaches them.
TEST(Wipe, TheOldCharactersOfAShortTextMovedFrom) {
  std::string text = "pass word";
  const std::string taken = std::move(text);
  const char* buffer = text.data();
  const std::size_t capacity = text.capacity();
  wipe(text);
  EXPECT_EQ(taken, "pass word");
  for (std::size_t i = 0; i < capacity; ++i) EXPECT_EQ(buffer[i], 0) << i;
}

TEST(Wipe, BytesOfABuffer) {
  char buffer[6] = "abcde";
  wipe_bytes(buffer, 5);
  for (char c : buffer) EXPECT_EQ(c, 0);
}

// A copy of a text passes through the vector registers (memcpy), and stays there until they
// are used again: a save of the registers (the loader's resolver, a signal) would write it to
// the stack. Once the copy is wiped no part of it is left in them.
TEST(Wipe, NoPartOfTheTextInTheVectorRegisters) {
  const std::string secret = "Zq7!mWx9-a secret of 47 bytes, copied in pieces";
  std::string copy = secret;
  wipe(copy);
  const std::string registers = kolvameno::testing::save_vector_registers().all();
  EXPECT_FALSE(kolvameno::testing::holds_part_of(registers, secret, 8));
}

}  // namespace
}  // namespace kolvameno
