#pragma once
// The registry of named virtual axes and buttons that on-screen controls
// write (the run's touch pad writes the steering axis) and input sources
// read. A control registers a name when it is enabled, writes its value while
// it runs and unregisters it when it is disabled.
//
// Registered entries are shared: a control keeps the handle it registered or
// found, and a handle outlives its unregistration (writes to it then reach no
// reader) so that nothing dangles when two controls share a name.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class VirtualAxis {
 public:
  explicit VirtualAxis(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  float GetValue() const { return value_; }
  void Update(float value) { value_ = value; }

 private:
  std::string name_;
  float value_ = 0;
};

// Held between Pressed and Released; down and up hold for the frame in
// which they happened (until the input's end of frame).
class VirtualButton {
 public:
  explicit VirtualButton(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  void Pressed();
  void Released();
  bool GetButton() const { return held_; }
  bool GetButtonDown() const { return down_; }
  bool GetButtonUp() const { return up_; }
  void EndFrame() { down_ = up_ = false; }

 private:
  std::string name_;
  bool held_ = false, down_ = false, up_ = false;
};

class VirtualInput {
 public:
  // Registers a new entry. A name that is already registered logs an error
  // and answers the registered entry, which the caller then shares.
  std::shared_ptr<VirtualAxis> RegisterAxis(std::string name);
  std::shared_ptr<VirtualButton> RegisterButton(std::string name);
  // Answers none for an unknown name.
  std::shared_ptr<VirtualAxis> FindAxis(std::string_view name) const;
  std::shared_ptr<VirtualButton> FindButton(std::string_view name) const;
  bool AxisExists(std::string_view name) const { return FindAxis(name) != nullptr; }
  bool ButtonExists(std::string_view name) const { return FindButton(name) != nullptr; }
  // Unknown names are ignored.
  void UnregisterAxis(std::string_view name);
  void UnregisterButton(std::string_view name);

  // Readers: unknown names answer 0 and false.
  float GetAxis(std::string_view name) const;
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  // Writers: unknown names log a warning and change nothing.
  void SetAxis(std::string_view name, float value);
  void SetButtonDown(std::string_view name);
  void SetButtonUp(std::string_view name);

  // Clears the down/up flags of the frame that ends.
  void EndFrame();

 private:
  std::vector<std::shared_ptr<VirtualAxis>> axes_;
  std::vector<std::shared_ptr<VirtualButton>> buttons_;
};

}  // namespace engine
