// Installed structure descriptions (RfcInstallStructure), kept for the life of the process.
#pragma once

#include <string>
#include <vector>

#include "rfc32.h"

namespace rfc32 {

// One element of an installed structure, its offset resolved.
struct StructureElement {
  std::string name;
  unsigned int type = 0;  // RFC_TYPE_*
  unsigned int length = 0;
  unsigned int decimals = 0;
  unsigned int offset = 0;
};

struct Structure {
  std::string name;
  std::vector<StructureElement> elements;
  unsigned int length = 0;  // bytes a line of it takes
};

// The structure of a handle; null for 0 or a handle never handed out.
const Structure* find_structure(RfcTypeHandle handle);

}  // namespace rfc32
