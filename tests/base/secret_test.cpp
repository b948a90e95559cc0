#include "base/secret.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kolvameno
