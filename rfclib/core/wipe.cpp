#include "rfclib/core/wipe.h"

namespace rfc32 {

namespace {

template <typename Text>
void wipe_buffer(Text& text) {
  // The whole buffer: a string made shorter, or moved from, may keep old characters behind
  // its length.
  text.resize(text.capacity());
  volatile typename Text::value_type* unit = text.data();
  for (std::size_t i = 0; i < text.size(); ++i) unit[i] = 0;
  text.clear();
}

}  // namespace

void wipe(std::string& text) { wipe_buffer(text); }
void wipe(std::u16string& text) { wipe_buffer(text); }

}  // namespace rfc32
