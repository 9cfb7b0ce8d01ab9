#pragma once
// Keys: authored assets with a stable integer id, registered in the
// application's key registry (a service of the world) so that code, saved
// data and downloaded patches can refer to them by id. A key saves small values in the preference store
// under its id, can be patched by a newer copy of itself, and shows a
// display name derived from its asset name.
//
// The registry does not own keys (the asset registry does, for the life of
// the application); a key that is destroyed leaves it.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/asset.h"
#include "engine/core/callback_list.h"
#include "engine/core/object.h"
#include "framework/values/any_value.h"
#include "framework/values/key_field.h"

namespace Quillon {

class IPatchable {
 public:
  virtual ~IPatchable() = default;
  virtual bool ApplyPatch() = 0;
};

class Key : public engine::Asset, public IPatchable {
 public:
  int32_t id = 0;
  bool debug = true;  // enables the key's information messages
  // Last values saved or loaded through Save/Load, by key text.
  std::unordered_map<std::string, AnyValue> savedData;

  Key() = default;
  Key(std::string assetName, int32_t keyId);
  // A copy (a patch, for one) keeps the id and the authored values; it is not registered.
  Key(const Key& other);
  ~Key() override;

  std::string_view TypeName() const override;
  // The asset registry indexes keys by their id.
  int32_t KeyId() const override { return id; }

  int32_t ID() const { return id; }
  // The asset name without its leading decoration: "(Ice) Crystal" shows as
  // "Crystal", "_Hidden" as "Hidden". Cached until Initialize or a rename.
  virtual const std::string& Name();
  // Renames the asset (hides Object::SetName so that the display name follows).
  virtual void SetName(std::string assetName);

  // The asset's creation step; nothing for Key itself.
  virtual void OnCreated() {}
  virtual void Initialize();
  // Finds the registered key with this id and gives it this copy's asset
  // name. False (with the error logged) when no key has this id.
  bool ApplyPatch() override;

  // Saved values: the preference key is `key` followed by the id in decimal.
  // Only 32-bit integers, floats and strings can be saved; anything else
  // (none included) throws std::invalid_argument
  // "Saving data of type <type> is not supported".
  void Save(std::string_view key, const AnyValue& value);
  // Reads with the typed read that the default's type selects.
  AnyValue Load(std::string_view key, const AnyValue& defaultValue);
  template <class T>
  T Load(std::string_view key, const T& defaultValue) {
    return std::get<T>(Load(key, Box(defaultValue)));
  }
  void Clear(std::string_view key);
  std::string PrefsKeyFor(std::string_view key) const;

  // --- Registry ------------------------------------------------------------
  // Registers each key in order; an id that is already registered logs
  // "Duplicate keys found on <asset name> with ID <id>" and keeps the earlier key.
  static void InitializeKeys(std::span<Key* const> keys);
  // Initialize() on every registered key in registration order, then raises
  // OnKeysReady once (its subscribers are then dropped). ready is set just
  // before the raise, so handlers asking for more actions get them run at once.
  static void InitializeAll();
  // Runs the action now when the registry is ready, else once it becomes ready.
  static void InvokeOnKeysReady(std::function<void()> action);
  static engine::CallbackList<>& OnKeysReady();
  static bool ready();

  static Key* GetKey(int32_t id);
  template <class T>
  static T* GetKey(int32_t id) {
    return dynamic_cast<T*>(GetKey(id));
  }
  // The first registered key whose raw asset name equals `assetName`.
  static Key* GetKey(std::string_view assetName);
  template <class T>
  static std::vector<T*> FindAll() {
    std::vector<T*> found;
    for (Key* key : AllKeys())
      if (T* typed = dynamic_cast<T*>(key)) found.push_back(typed);
    return found;
  }
  // Registered keys in registration order.
  static const std::vector<Key*>& AllKeys();

 private:
  std::string cachedName_;
  std::string cachedFrom_;  // the asset name cachedName_ was made from
  bool nameCached_ = false;
};

// A key to its id (0 for none).
inline int32_t KeyId(const Key* key) { return key ? key->id : 0; }

// The key a KeyField refers to (none when that id is not registered).
inline Key* KeyOf(const KeyField& field) { return Key::GetKey(field.keyID); }
// Key fields are equal when they refer to the same registered key; two
// fields whose ids are both unregistered compare equal.
inline bool operator==(const KeyField& a, const KeyField& b) { return &a == &b || KeyOf(a) == KeyOf(b); }

// The display name rule on its own: one leading "(...)" and the whitespace
// after it, or else one leading "_", removed.
std::string DisplayNameOf(std::string_view assetName);

}  // namespace Quillon

template <>
struct std::hash<Quillon::KeyField> {
  size_t operator()(const Quillon::KeyField& field) const {
    return std::hash<const Quillon::Key*>()(Quillon::KeyOf(field));
  }
};
