#include "rfclib/nwrfc/sdk_description.h"

#include "rfclib/nwrfc/sdk_library.h"

namespace rfc32::nwrfc {

std::string describe_sdk(const LibrarySettings& settings) {
  ErrorRecord failure;
  const LoadedSdk* sdk =
      load_sdk(settings.nwrfc_library,
               deadline_in(settings.timeouts.connect_ms + settings.timeouts.call_ms), failure);
  if (sdk == nullptr) return failure.message + "\n";
  return "NetWeaver RFC SDK: " + release_text(sdk->release) + "\nLoaded from: " + sdk->path +
         "\n";
}

}  // namespace rfc32::nwrfc
