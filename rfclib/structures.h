// Installed structure descriptions (RfcInstallStructure), kept for the life of the process.
#pragma once

#include <string>
#include <vector>

#include "rfc32.h"
#include "rfclib/protocol/messages.h"

namespace rfc32 {

struct Structure {
  std::string name;
  std::vector<kolvameno::protocol::Element> elements;  // offsets resolved
  unsigned int length = 0;  // bytes a line of it takes
};

// The structure of a handle; null for 0 or a handle never handed out.
const Structure* find_structure(RfcTypeHandle handle);

}  // namespace rfc32
