// Feeds arbitrary bytes to the asset list reader (a server answer or a file on
// the device). It must never crash, and whatever it accepts must survive a
// write and a second read unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "framework/core/asset_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Quillon::AssetList list;
  std::string error;
  if (!Quillon::ParseAssetList(text, list, error)) {
    if (error.empty()) std::abort();  // a refusal always says why
    return 0;
  }
  Quillon::AssetList again;
  if (!Quillon::ParseAssetList(Quillon::AssetListToJson(list), again, error) || !(again == list))
    std::abort();
  return 0;
}
