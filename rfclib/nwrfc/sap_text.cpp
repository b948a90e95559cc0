/*
 * Converts between 8-bit texts and the SDK's 16-bit units; both ways back to 8 bits share
 * narrow(), which puts '?' for what does not fit.
 */
#include "rfclib/nwrfc/sap_text.h"

#include <algorithm>

namespace rfc32::nwrfc {

void to_sap(std::string_view text, std::u16string& units) {
  units.assign(text.size(), u'\0');
  // Without the step through unsigned char, a byte 0xE9 would widen to 0xFFE9 where char is
  // signed.
  for (std::size_t i = 0; i < text.size(); ++i)
    units[i] = static_cast<SapUc>(static_cast<unsigned char>(text[i]));
}

std::u16string to_sap(std::string_view text) {
  std::u16string units;
  to_sap(text, units);
  return units;
}

namespace {

// Writes the 8-bit text of `count` units to `out`; returns its length (at most `count`).
std::size_t narrow(const SapUc* units, std::size_t count, char* out) {
  std::size_t length = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const SapUc unit = units[i];
    if (unit <= 0xFF) {
      out[length++] = static_cast<char>(static_cast<unsigned char>(unit));
      continue;
    }
    out[length++] = '?';
    // A high surrogate followed by a low one is a single character.
    const bool high = unit >= 0xD800 && unit <= 0xDBFF;
    // D83D DE00 gives one '?'; a surrogate without its partner also gives one, and the unit after
    // it is converted by itself.
    if (high && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) ++i;
  }
  return length;
}

}  // namespace

std::string from_sap(const SapUc* units, std::size_t count) {
  std::string text(count, '\0');
  text.resize(narrow(units, count, text.data()));
  return text;
}

void from_sap_into(const SapUc* units, std::size_t count, char* out) {
  // 'A', D83D, DE00 become "A?" and one blank, so the field keeps its width of 3.
  const std::size_t length = narrow(units, count, out);
  std::fill(out + length, out + count, ' ');
}

std::string from_sap_field(const SapUc* field, std::size_t capacity) {
  std::size_t length = 0;
  while (length < capacity && field[length] != 0) ++length;
  return from_sap(field, length);
}

void put_sap_field(SapUc* field, std::size_t capacity, std::string_view text) {
  // With no room even for the terminator, capacity - 1 below would wrap.
  if (capacity == 0) return;
  const std::size_t n = text.size() < capacity ? text.size() : capacity - 1;
  for (std::size_t i = 0; i < n; ++i)
    field[i] = static_cast<SapUc>(static_cast<unsigned char>(text[i]));
  field[n] = 0;
}

}  // namespace rfc32::nwrfc
