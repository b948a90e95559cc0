// The item profile "Dravilon.Prf" and the global listing "SAP Dravilon.Gbl". The input's
// first byte picks which (and for the global listing the sensor key); the rest is the file.
// What the reader accepts must hold systems and an item name of at most 90 characters; a
// failure is one of the listing's numbered errors.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "config/sensor_listing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char* const path = "listing.txt";  // in the fuzzer's working directory
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) __builtin_trap();
  std::fwrite(data + 1, 1, size - 1, file);
  std::fclose(file);

  kolvameno::ListingRequest request;
  request.path = path;
  request.global = (data[0] & 1) != 0;
  request.item_name = "Response Time";
  static const char* const keys[] = {"WAREHOUSE", "", "STORE", "A"};
  request.sensor_key = keys[(data[0] >> 1) & 3];
  request.second_argument = request.sensor_key;
  kolvameno::SystemListing listing;
  const kolvameno::MaybeFailure failure = kolvameno::read_sensor_listing(request, listing);
  if (failure) {
    if (failure->message.rfind("Error 10", 0) != 0) __builtin_trap();
    return 0;
  }
  if (listing.systems.empty() || listing.item_name.empty() ||
      listing.item_name.size() > kolvameno::kItemNameWidth)
    __builtin_trap();
  if (request.global != listing.parameter_text.has_value()) __builtin_trap();
  return 0;
}
