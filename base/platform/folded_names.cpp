/*
 * Collects names cheaply and indexes them late: add() only appends, and the next find() places
 * what is new in the hash table. That makes find() a writer despite its const, so concurrent
 * searches need a lock outside.
 */
#include "base/platform/folded_names.h"

#include "base/ascii.h"

namespace kolvameno::platform {

namespace {

// FNV-1a over the lower-cased bytes: names equal without regard to case hash alike.
std::uint32_t folded_hash(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (const char c : name) {
    hash ^= static_cast<unsigned char>(lower_case(c));
    hash *= 16777619u;
  }
  return hash;
}

}  // namespace

std::string_view FoldedNames::name_at(std::uint32_t index) const {
  // The view ends at the name's '\0' and points into names_, so a later add() may leave it
  // dangling.
  return std::string_view(names_.c_str() + starts_[index]);
}

void FoldedNames::add(std::string_view name) {
  starts_.push_back(static_cast<std::uint32_t>(names_.size()));
  names_.append(name);
  names_.push_back('\0');
}

void FoldedNames::place(std::uint32_t index) const {
  const std::string_view name = name_at(index);
  const std::size_t mask = slots_.size() - 1;
  // Linear probing wraps at the end: with 16 slots, 15 is followed by 0.
  for (std::size_t slot = folded_hash(name) & mask;; slot = (slot + 1) & mask) {
    if (slots_[slot] == 0) {
      slots_[slot] = index + 1;
      return;
    }
    const std::string_view there = name_at(slots_[slot] - 1);
    if (equals_ignoring_case(there, name)) {
      // "README" displaces "readme", since 'R' sorts before 'r'.
      if (name < there) slots_[slot] = index + 1;
      return;
    }
  }
}

void FoldedNames::update() const {
  if (placed_ == starts_.size()) return;
  // At most half the slots taken, so that a search soon meets a free one.
  if (2 * starts_.size() > slots_.size()) {
    // Nine names need 18 slots, so the size becomes 32; a power of two lets size - 1 serve as
    // mask.
    std::size_t size = 16;
    while (size < 2 * starts_.size()) size *= 2;
    slots_.assign(size, 0);
    // The cleared table has lost the earlier names too, so all are placed again.
    placed_ = 0;
  }
  for (; placed_ < starts_.size(); ++placed_) place(static_cast<std::uint32_t>(placed_));
}

std::optional<std::string_view> FoldedNames::find(std::string_view name) const {
  update();
  if (slots_.empty()) return std::nullopt;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = folded_hash(name) & mask; slots_[slot] != 0; slot = (slot + 1) & mask) {
    const std::string_view there = name_at(slots_[slot] - 1);
    if (equals_ignoring_case(there, name)) return there;
  }
  return std::nullopt;
}

}  // namespace kolvameno::platform
