#pragma once
// The key registry's start-up hook. It runs before the first scene is
// loaded and fills the registry in two waves: the keys among the built-in
// resources once those are loaded, then the keys among the loaded content
// once all assets are ready, after which every key is initialised and
// Key::OnKeysReady is raised. Built-in keys therefore win over content keys
// with the same id.
//
// KeyAssetSource is what the registry needs from the asset manager; each
// Invoke runs its action at once when the moment has passed, else queues it.
#include <functional>
#include <vector>

#include "framework/core/key.h"

namespace Quillon {

class KeyAssetSource {
 public:
  virtual ~KeyAssetSource() = default;
  virtual void InvokeOnResourcesLoaded(std::function<void()> action) = 0;
  virtual void InvokeOnAssetsLoaded(std::function<void()> action) = 0;
  // The keys among the built-in resources / the loaded content, in load order.
  virtual std::vector<Key*> ResourceKeys() = 0;
  virtual std::vector<Key*> ContentKeys() = 0;
};

// Asks `assets` for both waves. `assets` must outlive the requests.
void RegisterKeysAtStartUp(KeyAssetSource& assets);

}  // namespace Quillon
