// The ports an open's services name: a port number, or a gateway's sapgwNN.
#include "rfclib/core/open_request.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace rfc32 {
namespace {

struct PortCase {
  const char* text;
  std::optional<std::uint16_t> port_number;   // as a port number (MSSERV)
  std::optional<std::uint16_t> service_port;  // as a gateway service (GWSERV)
};

TEST(OpenRequest, APortIsANumberFrom1To65535AndAGatewayServiceMayBeSapgwNN) {
  const PortCase cases[] = {
      {"3300", 3300, 3300},
      {"1", 1, 1},
      {"65535", 65535, 65535},
      {"00042", 42, 42},
      {"0", std::nullopt, std::nullopt},
      {"65536", std::nullopt, std::nullopt},
      {"123456", std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
      {" 3300", std::nullopt, std::nullopt},
      {"3300 ", std::nullopt, std::nullopt},
      {"-1", std::nullopt, std::nullopt},
      {"+80", std::nullopt, std::nullopt},
      {"sapgw00", std::nullopt, 3300},
      {"SAPGW12", std::nullopt, 3312},
      {"sapgw99", std::nullopt, 3399},
      {"sapgw1", std::nullopt, std::nullopt},
      {"sapgwPRD", std::nullopt, std::nullopt},
      {"sapmsPRD", std::nullopt, std::nullopt},
  };
  for (const PortCase& c : cases) {
    EXPECT_EQ(port_number(c.text), c.port_number) << '"' << c.text << '"';
    EXPECT_EQ(service_port(c.text), c.service_port) << '"' << c.text << '"';
  }
}

}  // namespace
}  // namespace rfc32
