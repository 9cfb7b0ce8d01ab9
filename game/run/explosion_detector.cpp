/*
 * Runs a sphere overlap into a fixed-size buffer of raw pointers, copies the hits into references
 * that callers can keep reading, and then notifies listeners. Both buffers share one size, taken
 * from `maxDetections`.
 */
#include "game/run/explosion_detector.h"

#include <algorithm>
#include <span>

#include "engine/physics/physics.h"
#include "engine/reflect/type_builder.h"

namespace Quillon::FauxPhysics {

void Detector::SizeBuffers() {
  const size_t size = static_cast<size_t>(std::max(maxDetections, 0));
  detections_.resize(size);
  found_.resize(size);
}

void Detector::Awake() { SizeBuffers(); }

// Sizes the buffers again if `maxDetections` has changed since the last check. A mode other than
// the sphere check finds nothing and still clears the old results.
void Detector::Detect() {
  if (found_.size() != static_cast<size_t>(std::max(maxDetections, 0))) SizeBuffers();
  detectionCount_ = 0;
  if (mode == SphereCheck) {
    detectionCount_ =
        engine::Physics::OverlapSphereNonAlloc(transform().position(), radius, found_, layermask);
  }
  // Also clears the unused tail: with 3 hits in 10 slots, entries 3 to 9 become null, so no
  // earlier hit lingers.
  for (size_t i = 0; i < detections_.size(); ++i)
    detections_[i] = i < static_cast<size_t>(detectionCount_) ? found_[i] : nullptr;
  // Raised last, so listeners see the finished results.
  if (detectionCount_ > 0) onDetect.Invoke();
}

// Reports the first bad field only. Zero is allowed for both; a `maxDetections` of 0 leaves no
// room for hits.
bool Detector::OnFieldsWritten(std::string& field, std::string& message) {
  if (maxDetections < 0) {
    field = "maxDetections";
    message = "must not be negative";
    return false;
  }
  if (radius < 0) {
    field = "radius";
    message = "must not be negative";
    return false;
  }
  return true;
}

REFLECT_TYPE(Detector, engine::Component) {
  type.Field("mode", &Detector::mode);
  type.Field("layermask", &Detector::layermask);
  type.Field("radius", &Detector::radius);
  type.Field("maxDetections", &Detector::maxDetections);
  type.ReadOnly("DetectionCount", &Detector::DetectionCount);
  type.Operation<&Detector::Detect>("Detect");
}

}  // namespace Quillon::FauxPhysics
