/*
 * Hooks key registration to two loading moments; each callback fetches its key list when it runs,
 * not when queued.
 */
#include "framework/core/key_startup.h"

namespace Quillon {

void RegisterKeysAtStartUp(KeyAssetSource& assets) {
  assets.InvokeOnResourcesLoaded([&assets] {
    const std::vector<Key*> keys = assets.ResourceKeys();
    Key::InitializeKeys(keys);
  });
  assets.InvokeOnAssetsLoaded([&assets] {
    const std::vector<Key*> keys = assets.ContentKeys();
    Key::InitializeKeys(keys);
    Key::InitializeAll();
  });
}

}  // namespace Quillon
