#pragma once
// Popups. A PopupBuilder asset describes one (title, message, icon, sound,
// extra content, confirm and cancel reactions) and is shown by queueing it in
// the SequenceManager, so popups appear one at a time, higher priority
// first. The visible panel is a Popup component of a popup type: every panel
// whose type matches the data's shows it. Data and panels meet through two
// static events (the current world's), so neither refers to the other.
//
// The queue moves on once the panel's object is inactive again, so a popup
// panel deactivates its object when hidden (autoDeactivate).
#include <memory>
#include <optional>
#include <string>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/callback_list.h"
#include "engine/reflect/reaction_list.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "framework/core/key.h"
#include "framework/core/popup_data.h"
#include "framework/core/sequence_manager.h"
#include "framework/ui/display_behaviour.h"

namespace Quillon::UI {

class PopupBuilder : public Key, public IPopupData, public ISequenced {
 public:
  bool popupHidden = false;
  std::string popupType;
  int32_t priority = 1;
  std::string title = "Error";
  std::string message = "Relevant user information goes here";
  std::shared_ptr<engine::Sprite> icon;
  engine::Ref<engine::AudioClip> audio;
  engine::Ref<engine::SceneObject> additionalContent;
  bool showConfirm = true;
  engine::ReactionList confirmAction;
  bool showCancel = true;
  engine::ReactionList cancelAction;
  Action emptyAction;

  using Key::Key;

  // Queues the builder in the SequenceManager.
  void Show();
  // Asks the panel showing it to hide.
  void Hide();
  void Confirm() { confirmAction.Invoke(); }
  void Cancel() { cancelAction.Invoke(); }
  // The key patch; then copies the content fields to the registered builder.
  bool ApplyPatch() override;
  // A builder that no panel type can match fails its document.
  bool OnFieldsWritten(std::string& field, std::string& message) override;

  int32_t PopupDataID() const override { return id; }
  std::optional<std::string> Title() const override;
  std::optional<std::string> Message() const override;
  std::shared_ptr<engine::Sprite> Icon() const override { return icon; }
  engine::AudioClip* Audio() const override { return audio.get(); }
  std::string PopupType() const override { return popupType; }
  engine::SceneObject* AdditionalContent() const override { return additionalContent.get(); }
  Action ConfirmAction() override;
  Action CancelAction() override;
  bool PopupHidden() const override { return popupHidden; }
  void SetPopupHidden(bool hidden) override { popupHidden = hidden; }

  int Priority() const override { return priority; }
  // Not supported: throws std::logic_error.
  bool Complete() const override;
  void BeforeTask() override {}
  void SkipTask() override {}
  std::optional<engine::Routine> StartTask() override;
};

class Popup : public engine::ComponentOf<Popup, DisplayBehaviour> {
 public:
  std::string popupType;
  engine::Ref<engine::Text> title;
  engine::Ref<engine::Text> message;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Button> confirmButton;
  engine::Ref<engine::Button> cancelButton;
  engine::Ref<engine::SceneObject> additionalContentParent;
  engine::Ref<engine::AudioSource> audioSource;
  IPopupData* current = nullptr;

  Popup() = default;
  Popup(const Popup& other);

  static void ShowPopup(IPopupData& data);
  static void HidePopup(IPopupData& data);
  static engine::CallbackList<IPopupData&>& OnShowPopupEvent();
  static engine::CallbackList<IPopupData&>& OnHidePopupEvent();

  void Show(const std::optional<std::string>& titleText);
  void Show(const std::optional<std::string>& titleText, const std::optional<std::string>& messageText);
  void Show(const std::optional<std::string>& titleText, const std::optional<std::string>& messageText,
            std::shared_ptr<engine::Sprite> iconSprite, engine::AudioClip* clip);
  void Show(const std::optional<std::string>& titleText, const std::optional<std::string>& messageText,
            std::shared_ptr<engine::Sprite> iconSprite, engine::AudioClip* clip, IPopupData::Action onConfirm,
            IPopupData::Action onCancel, engine::SceneObject* content);
  void Show(IPopupData& data);
  using DisplayBehaviour::Show;
  void AddAdditionalContent(engine::SceneObject& content);
  // Hides whatever the panel shows.
  void HideCurrent();

  void Start() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void ResetComponents();
  void HideAndMark(IPopupData& data, bool show);
  engine::Routine ShowThenMark(engine::Ref<Popup> self, IPopupData* data);
  engine::Routine HideThenMark(engine::Ref<Popup> self, IPopupData* data);

  engine::CallbackToken showToken_ = 0;
  engine::CallbackToken hideToken_ = 0;
  bool subscribed_ = false;
};

}  // namespace Quillon::UI
