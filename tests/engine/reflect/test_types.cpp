/*
 * Registers the test types by name, so the tests can find them, their fields and their operations
 * from strings. Each block fills in a type builder from member pointers, and a derived type names
 * its base and adds only its own members. The strings here are the ones tests look up and expect
 * in messages, so renaming one means changing those tests too.
 */
#include "engine/reflect/test_types.h"

#include "engine/reflect/type_builder.h"

namespace engine::testing {

REFLECT_RECORD(Stats) {
  type.Field("best", &Stats::best);
  type.Field("ratio", &Stats::ratio);
}

// Only rank is added here; best and ratio come from the base record, so the path "stats.ratio"
// resolves through it.
REFLECT_TYPE(RankedStats, Stats) { type.Field("rank", &RankedStats::rank); }

REFLECT_TYPE(Settings, Asset) {
  type.Field("id", &Settings::id);
  type.Field("speed", &Settings::speed);
  type.Field("fallback", &Settings::fallback);
  type.Field("prefab", &Settings::prefab);
}

REFLECT_TYPE(Gadget, Component) {
  type.Field("flag", &Gadget::flag);
  type.Field("count", &Gadget::count);
  type.Field("speed", &Gadget::speed);
  type.Field("precise", &Gadget::precise);
  type.Field("label", &Gadget::label);
  type.Field("v2", &Gadget::v2);
  type.Field("v3", &Gadget::v3);
  type.Field("v4", &Gadget::v4);
  type.Field("i2", &Gadget::i2);
  type.Field("i3", &Gadget::i3);
  type.Field("rotation", &Gadget::rotation);
  type.Field("tint", &Gadget::tint);
  type.Field("curve", &Gadget::curve);
  type.Field("target", &Gadget::target);
  type.Field("peer", &Gadget::peer);
  type.Field("settings", &Gadget::settings);
  type.Field("key", &Gadget::key);
  type.Field("numbers", &Gadget::numbers);
  type.Field("targets", &Gadget::targets);
  type.Field("mood", &Gadget::mood);
  type.Field("stats", &Gadget::stats);
  type.Field("history", &Gadget::history);
  type.Field("onFire", &Gadget::onFire);
  // A computed value with no field behind it, so it can be read but a write is refused.
  type.ReadOnly("callCount", [](const Gadget& g) { return static_cast<int32_t>(g.calls.size()); });
  type.Operation<&Gadget::Fire>("Fire");
  type.Operation<&Gadget::Add>("Add");
  type.Operation<&Gadget::Scale>("Scale");
  type.Operation<&Gadget::SetLabel>("SetLabel");
  type.Operation<&Gadget::Toggle>("Toggle");
  type.Operation<&Gadget::Take>("Take");
  type.Operation<&Gadget::Aim>("Aim");
  type.Operation<&Gadget::Move>("Move");
  type.Operation<&Gadget::Spawn>("Spawn");
  type.Operation<&Gadget::Destroy>("Destroy");
  type.Operation<&Gadget::ClearReactions>("ClearReactions");
  // An operation may also be a function without a matching method on the class.
  type.Operation("Reset", [](Gadget& g) { g.count = 0; });
}

REFLECT_TYPE(LoudGadget, Gadget) {
  type.Field("volume", &LoudGadget::volume);
  type.Operation<&LoudGadget::Shout>("Shout");
}

REFLECT_TYPE(Twin, Component) {}
// Shares its short name with the type above, so looking up plain "Twin" is ambiguous and needs the
// full name.
REFLECT_TYPE(other::Twin, Component) {}

}  // namespace engine::testing
