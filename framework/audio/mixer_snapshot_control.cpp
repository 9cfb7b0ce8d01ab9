/*
 * Keeps a list of controls per world, used as a stack of requests whose last entry decides the
 * snapshot. Enabling appends and starts a transition; disabling removes the entry and asks for the
 * snapshot of whichever control is then last. Both also drop references that have become null.
 */
#include "framework/audio/mixer_snapshot_control.h"

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"

namespace Quillon::Audio {
namespace {

struct SnapshotControls {
  std::vector<engine::Ref<MixerSnapshotControl>> controls;
};

std::vector<engine::Ref<MixerSnapshotControl>>& List() {
  return engine::World::Current().Service<SnapshotControls>().controls;
}

}  // namespace

const std::vector<engine::Ref<MixerSnapshotControl>>& MixerSnapshotControl::controls() { return List(); }

void MixerSnapshotControl::EnableSnapshot() {
  auto& list = List();
  // Enabled again: it moves to the end (it is the most recent request).
  std::erase_if(list, [this](const engine::Ref<MixerSnapshotControl>& c) { return !c || c.get() == this; });
  list.push_back(this);
  if (snapshot) snapshot->TransitionTo(transitionTime);
}

// With A, B and C enabled in that order, disabling C moves the mixer to A's or B's snapshot by
// position: here B's. Disabling B instead asks for C's again. When the list becomes empty, no
// transition is requested.
void MixerSnapshotControl::DisableSnapshot() {
  auto& list = List();
  std::erase_if(list, [this](const engine::Ref<MixerSnapshotControl>& c) { return !c || c.get() == this; });
  if (!list.empty())
    if (const engine::AudioMixerSnapshot* last = list.back()->snapshot.get())
      last->TransitionTo(transitionTime);
}

}  // namespace Quillon::Audio

REFLECT_TYPE(Quillon::Audio::MixerSnapshotControl, engine::Component) {
  using Quillon::Audio::MixerSnapshotControl;
  type.Field("snapshot", &MixerSnapshotControl::snapshot);
  type.Field("transitionTime", &MixerSnapshotControl::transitionTime);
  type.Operation<&MixerSnapshotControl::EnableSnapshot>("EnableSnapshot");
  type.Operation<&MixerSnapshotControl::DisableSnapshot>("DisableSnapshot");
}
