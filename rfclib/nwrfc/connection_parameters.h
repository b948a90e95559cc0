// What the SDK is told to open: the connection parameters of a request.
//
//   application server   ASHOST, SYSNR (two digits), GWHOST and GWSERV when both are given and
//                        name a gateway other than the server's own
//   load-balanced        MSHOST, MSSERV (when given), SYSID, GROUP (when given)
//   every logon          CLIENT, USER, PASSWD, LANG (each when not empty), TRACE (when the
//                        record asks for it), then the SapRfc.ini entry's SAPROUTER, SNC_MODE,
//                        SNC_PARTNERNAME, SNC_MYNAME, SNC_QOP, SNC_LIB and TRACE as written
//
// The SDK's own destination file (sapnwrfc.ini, DEST=) is not used: SapRfc.ini is read by
// this library. An R/2 system cannot be reached through the SDK.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/secret.h"
#include "rfclib/core/open_request.h"
#include "rfclib/nwrfc/sdk.h"

namespace rfc32::nwrfc {

// One parameter. The password is among the values: each is wiped when it goes, so that
// neither a temporary nor the list's growing leaves a copy behind.
struct NamedValue {
  ~NamedValue() { kolvameno::wipe(value); }

  std::string name;
  std::string value;
};

// The parameters of `request`, in the order above; nothing, with `error`, for a request the
// SDK cannot open. The password is among the values: wipe them once they are handed on.
std::optional<std::vector<NamedValue>> connection_parameters(const OpenRequest& request,
                                                             std::string& error);

// The partner of a request as the SDK is told to reach it, for messages: "host:3300" for an
// application server (the port its system number stands for), "gwhost:3312" when a gateway
// of its own is given (its service's port: a number, or 3300 + NN for sapgwNN), "message
// server host:3600 group SPACE" for a load-balanced one (the service sapms<SID> when MSSERV
// names none); with a SAProuter route, " via SAProuter host:3299" after it (its first hop).
std::string partner_of(const OpenRequest& request);

// Connection parameters as the SDK takes them: 16-bit texts, and the array that points at
// them. The texts are wiped when the block goes.
class ParameterBlock {
 public:
  explicit ParameterBlock(const std::vector<NamedValue>& parameters);
  ~ParameterBlock();
  ParameterBlock(const ParameterBlock&) = delete;
  ParameterBlock& operator=(const ParameterBlock&) = delete;

  const ConnectionParameter* data() const { return array_.data(); }
  unsigned int count() const { return static_cast<unsigned int>(array_.size()); }

 private:
  std::vector<std::u16string> texts_;
  std::vector<ConnectionParameter> array_;
};

}  // namespace rfc32::nwrfc
