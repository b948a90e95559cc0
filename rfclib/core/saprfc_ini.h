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
// Lines KEY=VALUE (keys in any case, blanks around key and value dropped, a UTF-8 byte-order
// mark in front skipped); each DEST= begins a new entry. A file saved as UTF-16 is refused.
// Blank lines and lines beginning with '*', '#' or ';' are ignored, and so are keys
// this library has no use for. TYPE=A (the default) is an application server, reached at
// ASHOST and SYSNR (or through GWHOST and GWSERV); TYPE=B a load-balanced logon through the
// message server at MSHOST and MSSERV to a server of the logon group GROUP of the system
// R3NAME (or SYSID); TYPE=2 an R/2 system reached through GWHOST and GWSERV. SAPROUTER,
// SNC_MODE, SNC_PARTNERNAME, SNC_MYNAME, SNC_QOP, SNC_LIB and TRACE are kept for the backend,
// in the order of the file.
//
// RfcOpenEx looks its destination up in the per-destination file "SapRfc." + destination of
// the working directory first, then in SapRfc.ini (their names and size limit, which the
// sensor knows too, are in base/rfc_files.h; a file is read whole or refused with its reason). The sensor copies that per-destination
// file into SapRfc.ini just before it opens: so the entry found is the one SapRfc.ini held for
// this open, even when other checks in the same directory have written their own files into
// SapRfc.ini since.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rfc32 {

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

// The entry for `destination` in the working directory's files, as RfcOpenEx finds it: in
// "SapRfc." + destination when that file can be read and holds it, else in SapRfc.ini.
// Nothing when neither does, with the last error's `state` ("DESTINATION NOT FOUND", or
// "INVALID SETTINGS" for a file that is refused) and `error`, which names the files it read
// ("destination PRD not found in SapRfc.ini", "... not found in SapRfc.PRD or SapRfc.ini",
// "SapRfc.ini not found in the working directory", "SapRfc.ini is not a regular file",
// "SapRfc.PRD is saved as UTF-16; save it as ANSI"). A destination with '\', '/' or ':'
// names no per-destination file, since it would lead out of the working directory.
std::optional<Destination> look_up_destination(const std::string& destination,
                                               std::string& state, std::string& error);

}  // namespace rfc32
