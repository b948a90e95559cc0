// How the sensor reads its text files: a line is taken in pieces of at most so many
// characters, and the rest of a longer line is a line of its own.
#pragma once

#include <cstddef>

namespace kolvameno {

// The single run's profile, the path file and the trace file.
inline constexpr std::size_t kShortPieceWidth = 99;
// The listings, and the profiles the item run reads.
inline constexpr std::size_t kLongPieceWidth = 199;

}  // namespace kolvameno
