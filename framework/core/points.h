#pragma once
// Anything that holds a number of points: scores, the combo counter, value
// achievements.
#include <cstdint>

namespace Quillon {

class IPoints {
 public:
  virtual int32_t Value() = 0;
  virtual void AddPoints(int32_t points) = 0;
  virtual void SetPoints(int32_t points) = 0;

 protected:
  ~IPoints() = default;
};

}  // namespace Quillon
