/*
 * Turns the outcome of the process-wide SDK load into text for display: the release and path when
 * load_sdk returns a library, otherwise the message of the failure record.
 */
#include "rfclib/nwrfc/sdk_description.h"

#include "rfclib/nwrfc/sdk_library.h"

namespace rfc32::nwrfc {

std::string describe_sdk(const std::string& configured_library, const Timeouts& timeouts) {
  ErrorRecord failure;
  const LoadedSdk* sdk = load_sdk(configured_library,
                                  deadline_in(timeouts.connect_ms + timeouts.call_ms), failure);
  if (sdk == nullptr) return failure.message + "\n";
  return "NetWeaver RFC SDK: " + release_text(sdk->release) + "\nLoaded from: " + sdk->path +
         "\n";
}

}  // namespace rfc32::nwrfc
