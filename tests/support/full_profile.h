// Test helper: a system profile with every field set.
#pragma once

#include "config/system_profile.h"

namespace kvtest {

// A profile with every field set: an R/3 system with a gateway.
inline kolvameno::SystemProfile full_profile() {
  kolvameno::SystemProfile p;
  p.extcompany = "ACME";
  p.destination = "DEV";
  p.client = "100";
  p.user = "MONI";
  p.password = "secret";
  p.language = "E";
  p.mode = "R/3";
  p.hostname = "sapdev01";
  p.sysnr = "05";
  p.gwhost = "gw01";
  p.gwservice = "sapgw05";
  return p;
}

}  // namespace kvtest
