/*
 * Turns a caller's element list into a structure with resolved offsets and hands out its position
 * in one process-wide list as the handle. Nothing is removed or reordered, so handles and the
 * pointers looked up from them keep their meaning. Installing a name again adds another structure
 * with its own handle.
 */
#include "rfclib/core/structures.h"

#include <cstdint>
#include <deque>

#include "rfclib/core/error_texts.h"
#include "rfclib/core/last_error.h"

namespace rfc32 {

namespace {

// Handles are positions from 1; a deque keeps every structure where it is.
std::deque<Structure>& installed() {
  static std::deque<Structure> structures;
  return structures;
}

constexpr unsigned int kMaxElements = 4096;
constexpr std::uint64_t kMaxLineBytes = 1u << 20;

int refuse(std::string message) {
  set_last_error(structure_refused(std::move(message)));
  return 1;
}

}  // namespace

const Structure* find_structure(RfcTypeHandle handle) {
  if (handle == 0 || handle > installed().size()) return nullptr;
  return &installed()[handle - 1];
}

}  // namespace rfc32

extern "C" int RfcInstallStructure(const char* name, const RfcTypeElement* elements,
                                   unsigned int element_count, RfcTypeHandle* type_handle) {
  using namespace rfc32;
  if (name == nullptr || *name == '\0' || type_handle == nullptr)
    return refuse("a structure needs a name and a place for its handle");
  if (element_count == 0 || element_count > kMaxElements || elements == nullptr)
    return refuse(std::string("structure ") + name + " needs 1 to 4096 elements");
  // Offsets all 0: the elements follow each other in their order. Otherwise each element
  // lies at the offset it gives.
  bool all_zero = true;
  for (unsigned int i = 0; i < element_count; ++i) all_zero = all_zero && elements[i].offset == 0;
  Structure structure;
  structure.name = name;
  std::uint64_t next = 0;
  std::uint64_t end = 0;
  for (unsigned int i = 0; i < element_count; ++i) {
    const RfcTypeElement& element = elements[i];
    if (element.name == nullptr || element.length == 0)
      return refuse(std::string("structure ") + name + " has an element without name or length");
    // Lengths 3 and 5 with all offsets 0 land at 0 and 3.
    const std::uint64_t offset = all_zero ? next : element.offset;
    next = offset + element.length;
    // The sum is taken in 64 bits, where two 32-bit values cannot wrap; the limit also keeps the
    // casts below lossless.
    if (next > kMaxLineBytes)
      return refuse(std::string("structure ") + name + " is longer than 1 MiB a line");
    // Given offsets may come in any order, so the furthest end counts: length 2 at 4, then length
    // 4 at 0, makes 6 bytes.
    end = next > end ? next : end;
    structure.elements.push_back({element.name, element.type, element.length, element.decimals,
                                  static_cast<unsigned int>(offset)});
  }
  structure.length = static_cast<unsigned int>(end);
  // Reached only when every element has passed, so a refusal installs nothing and leaves
  // type_handle unwritten.
  installed().push_back(std::move(structure));
  *type_handle = static_cast<RfcTypeHandle>(installed().size());
  return 0;
}
