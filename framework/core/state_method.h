#pragma once
// What a filter component does with its object when its check passes or
// fails: keep the object active exactly while it passes (Disable), destroy
// it when it fails (Destroy), or nothing (None).
namespace engine {
class SceneObject;
}

namespace Quillon {

enum class StateMethod : int { Disable = 0, Destroy = 1, None = 2 };

// Applies `method` to `object` for the check's result `pass`.
void ApplyStateMethod(StateMethod method, engine::SceneObject& object, bool pass);

}  // namespace Quillon
