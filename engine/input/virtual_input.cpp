/*
 * Keeps named axes and buttons in two lists and searches them linearly by name. Controls write
 * through a handle or by name, readers ask by name, and both reach the same entry. Button presses
 * leave down and up flags that stay readable until EndFrame clears them, so it has to run after
 * the frame's readers.
 */
#include "engine/input/virtual_input.h"

#include <algorithm>

#include "engine/core/log.h"

namespace engine {
namespace {

// Readers and writers run every frame: they look up without sharing ownership.
template <class T>
T* Lookup(const std::vector<std::shared_ptr<T>>& list, std::string_view name) {
  // The pointer is borrowed: it holds only while the entry stays registered or someone keeps a
  // handle.
  for (auto& entry : list)
    if (entry->name() == name) return entry.get();
  return nullptr;
}

template <class T>
std::shared_ptr<T> Find(const std::vector<std::shared_ptr<T>>& list, std::string_view name) {
  for (auto& entry : list)
    if (entry->name() == name) return entry;
  return nullptr;
}

template <class T>
std::shared_ptr<T> Register(std::vector<std::shared_ptr<T>>& list, std::string name, const char* kind) {
  // A second entry under one name would be out of reach, since searches stop at the first match.
  if (auto existing = Find(list, name)) {
    Log::Error("There is already a virtual " + std::string(kind) + " named " + name + " registered.");
    return existing;
  }
  list.push_back(std::make_shared<T>(std::move(name)));
  return list.back();
}

template <class T>
void Unregister(std::vector<std::shared_ptr<T>>& list, std::string_view name) {
  // Handles keep the object alive, but the name is gone for everyone: of two controls sharing it,
  // the first to unregister removes it for both.
  std::erase_if(list, [&](const std::shared_ptr<T>& entry) { return entry->name() == name; });
}

void ReportUnknown(const char* kind, std::string_view name) {
  Log::Warning("No virtual " + std::string(kind) + " named " + std::string(name) + " is registered.");
}

}  // namespace

void VirtualButton::Pressed() {
  // Only a change from released to held raises the flag, so repeated presses in one hold count
  // once. A press and release within one frame leaves down and up both set with held false.
  if (!held_) down_ = true;
  held_ = true;
}

void VirtualButton::Released() {
  // A release without a press raises no flag.
  if (held_) up_ = true;
  held_ = false;
}

std::shared_ptr<VirtualAxis> VirtualInput::RegisterAxis(std::string name) {
  return Register(axes_, std::move(name), "axis");
}
std::shared_ptr<VirtualButton> VirtualInput::RegisterButton(std::string name) {
  return Register(buttons_, std::move(name), "button");
}
std::shared_ptr<VirtualAxis> VirtualInput::FindAxis(std::string_view name) const { return Find(axes_, name); }
std::shared_ptr<VirtualButton> VirtualInput::FindButton(std::string_view name) const {
  return Find(buttons_, name);
}
void VirtualInput::UnregisterAxis(std::string_view name) { Unregister(axes_, name); }
void VirtualInput::UnregisterButton(std::string_view name) { Unregister(buttons_, name); }

float VirtualInput::GetAxis(std::string_view name) const {
  VirtualAxis* axis = Lookup(axes_, name);
  return axis ? axis->GetValue() : 0;
}

bool VirtualInput::GetButton(std::string_view name) const {
  VirtualButton* button = Lookup(buttons_, name);
  return button && button->GetButton();
}

bool VirtualInput::GetButtonDown(std::string_view name) const {
  VirtualButton* button = Lookup(buttons_, name);
  return button && button->GetButtonDown();
}

bool VirtualInput::GetButtonUp(std::string_view name) const {
  VirtualButton* button = Lookup(buttons_, name);
  return button && button->GetButtonUp();
}

void VirtualInput::SetAxis(std::string_view name, float value) {
  // The value is stored as given, without clamping to a range.
  if (VirtualAxis* axis = Lookup(axes_, name)) axis->Update(value);
  else ReportUnknown("axis", name);
}

void VirtualInput::SetButtonDown(std::string_view name) {
  if (VirtualButton* button = Lookup(buttons_, name)) button->Pressed();
  else ReportUnknown("button", name);
}

void VirtualInput::SetButtonUp(std::string_view name) {
  if (VirtualButton* button = Lookup(buttons_, name)) button->Released();
  else ReportUnknown("button", name);
}

void VirtualInput::EndFrame() {
  // The held state stays, so a hold can span frames.
  for (auto& button : buttons_) button->EndFrame();
}

}  // namespace engine
