#pragma once
// Detector: finds the colliders around its object. Mode 0 is a sphere check
// of `radius` on `layermask`; up to `maxDetections` colliders are kept in
// `Detections` (sized at creation) and `onDetect` is raised when any was found.
#include <cstdint>
#include <vector>

#include "engine/core/callback_list.h"
#include "engine/physics/collider.h"
#include "engine/scene/component.h"
#include "engine/scene/layers.h"

namespace Quillon::FauxPhysics {

class Detector : public engine::ComponentOf<Detector> {
 public:
  enum Mode : int32_t { SphereCheck = 0 };

  int32_t mode = SphereCheck;
  engine::LayerMask layermask = engine::LayerMask::Everything();
  float radius = 10;
  int32_t maxDetections = 10;
  engine::CallbackList<> onDetect;

  // The colliders found by the last check (the first DetectionCount entries).
  const std::vector<engine::Ref<engine::Collider>>& Detections() const { return detections_; }
  int32_t DetectionCount() const { return detectionCount_; }

  // Runs the check of `mode` now.
  void Detect();

  void Awake() override;
  bool OnFieldsWritten(std::string& field, std::string& message) override;

 private:
  void SizeBuffers();

  std::vector<engine::Ref<engine::Collider>> detections_;
  std::vector<engine::Collider*> found_;
  int32_t detectionCount_ = 0;
};

}  // namespace Quillon::FauxPhysics
