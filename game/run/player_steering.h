#pragma once
// The input source the character steers by: named axes and buttons and the
// pointer position (the operations of the framework's input-source interface,
// IInput). The automatic steering (TestInput) implements it; the character
// resolves its input object to one at creation.
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/types.h"

class SteeringInput {
 public:
  virtual engine::Vector2 mousePosition() = 0;
  virtual float GetAxis(std::string_view axis) = 0;
  virtual float GetAxisRaw(std::string_view axis) = 0;
  virtual bool GetButton(std::string_view buttonName) = 0;
  virtual bool GetButtonDown(std::string_view buttonName) = 0;
  virtual bool GetButtonUp(std::string_view buttonName) = 0;

  // `object` itself when it is an input source, else the first component on
  // it that is one; otherwise logs "Cannot convert <name> to IInput" and answers none.
  static SteeringInput* Resolve(engine::Object* object);

 protected:
  ~SteeringInput() = default;
};
