#pragma once
// Yielder: the waits that routines use. Waits are plain values kept inside
// the routine's own frame (engine/routine/routine.h), so there is nothing to
// cache: each call answers a fresh value and no wait allocates.
//
//   co_await Quillon::Yielder::Get(0.5f);   // half a second of game time
//   co_await Quillon::Yielder::NullYield();  // the next frame
#include "engine/routine/routine.h"

namespace Quillon::Yielder {

inline engine::WaitForSeconds Get(float seconds) { return engine::WaitForSeconds{seconds}; }
inline engine::NextFrame NullYield() { return {}; }
inline engine::WaitForEndOfFrame EndOfFrame() { return {}; }
inline engine::WaitForFixedUpdate FixedUpdate() { return {}; }

}  // namespace Quillon::Yielder
