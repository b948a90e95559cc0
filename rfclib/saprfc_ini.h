// SapRfc.ini: the destinations the connect string of RfcOpenEx can name.
//
//   DEST=PRD
//   TYPE=A
//   ASHOST=sap-prd.example.com
//   SYSNR=00
//
//   DEST=PRDLB
//   TYPE=B
//   MSHOST=sap-prd-ms.example.com
//   MSSERV=3600
//   R3NAME=PRD
//   GROUP=SPACE
//
//   DEST=OLD
//   TYPE=2
//   GWHOST=gw.example.com
//   GWSERV=sapgw00
//
// Lines KEY=VALUE (keys in any case, blanks around key and value dropped); each DEST= begins a
// new entry. Blank lines and lines beginning with '*', '#' or ';' are ignored, and so are keys
// this library has no use for. TYPE=A (the default) is an application server, reached at
// ASHOST and SYSNR (or through GWHOST and GWSERV); TYPE=B a load-balanced logon through the
// message server at MSHOST and MSSERV to a server of the logon group GROUP of the system
// R3NAME (or SYSID); TYPE=2 an R/2 system reached through GWHOST and GWSERV. SAPROUTER,
// SNC_MODE, SNC_PARTNERNAME, SNC_MYNAME, SNC_QOP, SNC_LIB and TRACE are kept for the backend,
// in the order of the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rfc32 {

inline constexpr const char* kSapRfcIniName = "SapRfc.ini";
// SapRfc.ini is read whole or not at all; one larger than this is refused with its reason.
inline constexpr std::uint64_t kSapRfcIniLimit = 8u << 20;

struct Destination {
  std::string name;
  std::string type = "A";  // in capitals
  std::string ashost;
  std::string sysnr;
  std::string gwhost;
  std::string gwserv;
  std::string mshost;
  std::string msserv;
  std::string system_id;  // R3NAME or SYSID
  std::string group;
  // The keys passed on as they are (in capitals), with their values, in the file's order.
  std::vector<std::pair<std::string, std::string>> options;
};

// The keys of an entry that the library passes on to the system's RFC software unchanged.
inline constexpr const char* kPassedOnKeys[] = {"SAPROUTER", "SNC_MODE", "SNC_PARTNERNAME",
                                                "SNC_MYNAME", "SNC_QOP", "SNC_LIB", "TRACE"};

// The entry for `destination` (compared without regard to case) in the text of a SapRfc.ini;
// nothing when there is none.
std::optional<Destination> find_destination(std::string_view ini_text,
                                            std::string_view destination);

}  // namespace rfc32
