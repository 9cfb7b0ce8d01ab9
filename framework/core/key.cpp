#include "framework/core/key.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "engine/core/log.h"
#include "engine/reflect/type_builder.h"
#include "engine/scene/component.h"
#include "engine/world/world.h"
#include "framework/persistence/persistent_data.h"

namespace Quillon {
namespace {

// The keys registered in a world (a world service). It does not own them.
struct Registry {
  std::vector<Key*> order;
  std::unordered_map<int32_t, Key*> byId;
  engine::CallbackList<> onKeysReady;
  bool ready = false;
};

Registry& registry() { return engine::World::Current().Service<Registry>(); }

[[noreturn]] void ThrowUnsupported(const AnyValue& value) {
  throw std::invalid_argument("Saving data of type " + TypeNameOf(value) + " is not supported");
}

}  // namespace

std::string DisplayNameOf(std::string_view assetName) {
  if (!assetName.empty() && assetName.front() == '(') {
    size_t close = assetName.find(')');
    if (close != std::string_view::npos) {
      size_t start = close + 1;
      while (start < assetName.size() && std::isspace(static_cast<unsigned char>(assetName[start]))) ++start;
      return std::string(assetName.substr(start));
    }
    return std::string(assetName);
  }
  if (!assetName.empty() && assetName.front() == '_') return std::string(assetName.substr(1));
  return std::string(assetName);
}

Key::Key(std::string assetName, int32_t keyId) : id(keyId) { engine::Object::SetName(std::move(assetName)); }

// Assets are not copyable as such; a key's copy takes the name and the
// authored values and is a new, unregistered asset.
Key::Key(const Key& other) : id(other.id), debug(other.debug), savedData(other.savedData) {
  engine::Object::SetName(other.GetName());
}

Key::~Key() {
  // A key that outlives its world has no registry left to leave.
  engine::World* world = engine::World::TryCurrent();
  Registry* found = world ? world->FindService<Registry>() : nullptr;
  if (!found) return;
  Registry& r = *found;
  auto it = r.byId.find(id);
  if (it == r.byId.end() || it->second != this) return;
  r.byId.erase(it);
  r.order.erase(std::find(r.order.begin(), r.order.end(), this));
}

std::string_view Key::TypeName() const { return engine::detail::DemangledName(typeid(*this)); }

const std::string& Key::Name() {
  if (!nameCached_ || cachedFrom_ != GetName()) {
    cachedFrom_ = GetName();
    cachedName_ = DisplayNameOf(cachedFrom_);
    nameCached_ = true;
  }
  return cachedName_;
}

void Key::SetName(std::string assetName) {
  engine::Object::SetName(std::move(assetName));
  nameCached_ = false;
  Name();
}

void Key::Initialize() { nameCached_ = false; }

bool Key::ApplyPatch() {
  Key* target = GetKey(id);
  if (!target) {
    engine::Log::Error("Can't apply patch to " + GetName() + " as no object exists with ID " +
                       std::to_string(id));
    return false;
  }
  if (debug) engine::Log::Info("Patched object " + GetName());
  // There is no authoring tool at run time: a patch always applies.
  if (target != this) target->SetName(GetName());
  return true;
}

std::string Key::PrefsKeyFor(std::string_view key) const { return std::string(key) + std::to_string(id); }

void Key::Save(std::string_view key, const AnyValue& value) {
  const std::string prefsKey = PrefsKeyFor(key);
  if (const auto* i = std::get_if<int32_t>(&value)) PersistentData::SetInt(prefsKey, *i);
  else if (const auto* f = std::get_if<float>(&value)) PersistentData::SetFloat(prefsKey, *f);
  else if (const auto* s = std::get_if<std::string>(&value)) PersistentData::SetString(prefsKey, *s);
  else ThrowUnsupported(value);
  savedData[std::string(key)] = value;
}

AnyValue Key::Load(std::string_view key, const AnyValue& defaultValue) {
  const std::string prefsKey = PrefsKeyFor(key);
  AnyValue loaded;
  if (const auto* i = std::get_if<int32_t>(&defaultValue)) loaded = PersistentData::GetInt(prefsKey, *i);
  else if (const auto* f = std::get_if<float>(&defaultValue)) loaded = PersistentData::GetFloat(prefsKey, *f);
  else if (const auto* s = std::get_if<std::string>(&defaultValue))
    loaded = PersistentData::GetString(prefsKey, *s);
  else ThrowUnsupported(defaultValue);
  savedData[std::string(key)] = loaded;
  return loaded;
}

void Key::Clear(std::string_view key) {
  PersistentData::DeleteKey(PrefsKeyFor(key));
  savedData[std::string(key)] = std::monostate{};
}

void Key::InitializeKeys(std::span<Key* const> keys) {
  Registry& r = registry();
  for (Key* key : keys) {
    if (!key) continue;
    auto [it, added] = r.byId.try_emplace(key->id, key);
    if (!added) {
      if (it->second != key)
        engine::Log::Error("Duplicate keys found on " + key->GetName() + " with ID " +
                           std::to_string(key->id));
      continue;
    }
    r.order.push_back(key);
  }
}

void Key::InitializeAll() {
  Registry& r = registry();
  // By index: a key registered during the walk is initialised too.
  for (size_t i = 0; i < r.order.size(); ++i) r.order[i]->Initialize();
  // Ready before the raise, so that an action asked for by a handler runs at
  // once instead of waiting for a raise that never comes again.
  r.ready = true;
  r.onKeysReady.Invoke();
  r.onKeysReady.Clear();
}

void Key::InvokeOnKeysReady(std::function<void()> action) {
  if (!action) return;
  Registry& r = registry();
  if (r.ready) action();
  else r.onKeysReady.Subscribe(std::move(action));
}

engine::CallbackList<>& Key::OnKeysReady() { return registry().onKeysReady; }
bool Key::ready() { return registry().ready; }

Key* Key::GetKey(int32_t keyId) {
  Registry& r = registry();
  auto it = r.byId.find(keyId);
  return it == r.byId.end() ? nullptr : it->second;
}

Key* Key::GetKey(std::string_view assetName) {
  for (Key* key : registry().order)
    if (key->GetName() == assetName) return key;
  return nullptr;
}

const std::vector<Key*>& Key::AllKeys() { return registry().order; }

}  // namespace Quillon

// Keys are authored as asset documents (see docs/content-format.md).
using Quillon::Key;
REFLECT_TYPE(Key, engine::Asset) {
  type.Field("id", &Key::id);
  type.Field("debug", &Key::debug);
}
