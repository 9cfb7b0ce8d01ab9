#pragma once
// What a popup shows: any object implementing IPopupData (a PopupBuilder
// asset, an achievement). Parts that are none are not shown; an action that
// is none means no button for it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {
class AudioClip;
class SceneObject;
class Sprite;
}  // namespace engine

namespace Quillon {

class IPopupData {
 public:
  using Action = std::function<void()>;
  virtual ~IPopupData() = default;
  virtual int32_t PopupDataID() const = 0;
  virtual std::optional<std::string> Title() const = 0;
  virtual std::optional<std::string> Message() const = 0;
  virtual std::shared_ptr<engine::Sprite> Icon() const = 0;
  virtual engine::AudioClip* Audio() const = 0;
  virtual std::string PopupType() const = 0;
  virtual engine::SceneObject* AdditionalContent() const = 0;
  virtual Action ConfirmAction() = 0;
  virtual Action CancelAction() = 0;
  virtual bool PopupHidden() const = 0;
  virtual void SetPopupHidden(bool hidden) = 0;
};

}  // namespace Quillon
