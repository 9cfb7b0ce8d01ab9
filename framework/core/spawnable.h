#pragma once
// A component of a pooled object that reacts when the object is handed out
// by its pool (OnSpawn, after it was activated and placed) and when it is
// given back (OnKill, after it was hidden). Any component may implement it;
// the object's Poolable gathers them once, at its first spawn.
namespace Quillon {

class ISpawnable {
 public:
  virtual void OnSpawn() = 0;
  virtual void OnKill() = 0;

 protected:
  ~ISpawnable() = default;
};

}  // namespace Quillon
