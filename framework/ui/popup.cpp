/*
 * Shows queued popups on panels that are matched to them by popup type. A PopupBuilder holds the
 * content and queues itself with the SequenceManager; its StartTask raises the world's show event,
 * and a panel with the same type fills its elements and appears. A routine on the
 * ApplicationManager then waits for the panel's object to become inactive and marks the data
 * hidden. The builder's own routine polls that mark and lets the queue start the next entry.
 * Panels must have run Start before they can receive these events.
 */
#include "framework/ui/popup.h"

#include <stdexcept>

#include "engine/reflect/type_builder.h"
#include "engine/world/world.h"
#include "framework/core/application_manager.h"

namespace Quillon::UI {
namespace {

// The two events between popup data and panels, per world.
struct PopupEvents {
  engine::CallbackList<IPopupData&> onShow;
  engine::CallbackList<IPopupData&> onHide;
};

PopupEvents& Events() { return engine::World::Current().Service<PopupEvents>(); }

// The Ref is taken by value so that the coroutine owns its copy across frames. The builder is
// fetched from it anew each frame, and the routine ends without advancing the queue if the builder
// is gone.
engine::Routine WaitUntilHidden(engine::Ref<PopupBuilder> self) {
  while (true) {
    PopupBuilder* builder = self.get();
    if (!builder) co_return;
    if (builder->PopupHidden()) {
      // The queue moves on only after the hidden mark is set, so the next popup does not start
      // while this one is still open.
      if (SequenceManager* queue = SequenceManager::Instance()) queue->StartNext(*builder);
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

}  // namespace

// --- PopupBuilder -------------------------------------------------------------

void PopupBuilder::Show() {
  // Without a SequenceManager nothing is shown.
  if (SequenceManager* queue = SequenceManager::Instance()) queue->Queue(*this);
}

// This only raises the hide event and does not touch the queue; a panel reacts only while it is
// showing this popup.
void PopupBuilder::Hide() { Popup::HidePopup(*this); }

std::optional<std::string> PopupBuilder::Title() const {
  // An empty title becomes nullopt so that the panel leaves its title element switched off instead
  // of showing a blank one.
  if (title.empty()) return std::nullopt;
  return title;
}

std::optional<std::string> PopupBuilder::Message() const {
  if (message.empty()) return std::nullopt;
  return message;
}

IPopupData::Action PopupBuilder::ConfirmAction() {
  if (!showConfirm) return emptyAction;
  // The action checks its Ref when clicked, because the builder may be gone while its panel is
  // still open.
  return [self = engine::Ref<PopupBuilder>(this)] {
    if (PopupBuilder* builder = self.get()) builder->Confirm();
  };
}

IPopupData::Action PopupBuilder::CancelAction() {
  if (!showCancel) return emptyAction;
  return [self = engine::Ref<PopupBuilder>(this)] {
    if (PopupBuilder* builder = self.get()) builder->Cancel();
  };
}

bool PopupBuilder::Complete() const { throw std::logic_error("PopupBuilder.Complete is not implemented"); }

std::optional<engine::Routine> PopupBuilder::StartTask() {
  // Cleared before showing, because the mark is still true from an earlier showing and would end
  // the wait at once. A panel of this type has to be subscribed by now, since its routine is what
  // sets the mark again.
  popupHidden = false;
  Popup::ShowPopup(*this);
  return WaitUntilHidden(engine::Ref<PopupBuilder>(this));
}

bool PopupBuilder::ApplyPatch() {
  if (!Key::ApplyPatch()) return false;
  // When another builder is registered under this id, it receives the content of this one. It
  // keeps its own popupType and popupHidden.
  if (auto* target = GetKey<PopupBuilder>(id); target && target != this) {
    target->priority = priority;
    target->title = title;
    target->message = message;
    target->icon = icon;
    target->audio = audio;
    target->additionalContent = additionalContent;
    target->showConfirm = showConfirm;
    target->confirmAction = confirmAction;
    target->showCancel = showCancel;
    target->cancelAction = cancelAction;
  }
  return true;
}

bool PopupBuilder::OnFieldsWritten(std::string& field, std::string& text) {
  if (!popupType.empty()) return true;
  // Points the error at popupType, whichever field was written.
  field = "popupType";
  text = "a popup builder needs the popup type of the panels that show it";
  return false;
}

// --- Popup --------------------------------------------------------------------

Popup::Popup(const Popup& other)
    : ComponentOf(other),
      popupType(other.popupType),
      title(other.title),
      message(other.message),
      icon(other.icon),
      confirmButton(other.confirmButton),
      cancelButton(other.cancelButton),
      additionalContentParent(other.additionalContentParent) {}

void Popup::ShowPopup(IPopupData& data) { Events().onShow.Invoke(data); }
void Popup::HidePopup(IPopupData& data) { Events().onHide.Invoke(data); }
engine::CallbackList<IPopupData&>& Popup::OnShowPopupEvent() { return Events().onShow; }
engine::CallbackList<IPopupData&>& Popup::OnHidePopupEvent() { return Events().onHide; }

void Popup::Start() {
  DisplayBehaviour::Start();
  audioSource = engine::Ref<engine::AudioSource>(GetComponent<engine::AudioSource>());
  // Switches off whatever the panel was authored with, so that each element appears only when a
  // popup supplies it.
  ResetComponents();
  // A second Start must not subscribe again, or one event would open the panel twice.
  if (subscribed_) return;
  subscribed_ = true;
  showToken_ = Events().onShow.Subscribe([this](IPopupData& data) {
    if (data.PopupType() == popupType) HideAndMark(data, true);
  });
  hideToken_ = Events().onHide.Subscribe([this](IPopupData& data) {
    // The data's id must match as well as its type, so hiding one popup does not close another
    // that uses the same panel. The null test comes first because an idle panel has no current
    // data.
    if (current && current->PopupDataID() == data.PopupDataID() && data.PopupType() == popupType)
      HideAndMark(data, false);
  });
}

// Emptying the panel here also clears current, so a hide event that arrives after closing finds
// nothing to close.
void Popup::OnDisable() { ResetComponents(); }

void Popup::OnDestroy() {
  if (subscribed_) {
    Events().onShow.Unsubscribe(showToken_);
    Events().onHide.Unsubscribe(hideToken_);
  }
  DisplayBehaviour::OnDestroy();
}

// The routine is hosted by the ApplicationManager and not by the panel, which gets switched off
// and may be destroyed during the wait. Without that host nothing is shown or hidden. The data is
// kept as a plain pointer across frames, so it has to outlive the wait.
void Popup::HideAndMark(IPopupData& data, bool show) {
  if (ApplicationManager* host = ApplicationManager::Instance())
    host->StartRoutine(show ? ShowThenMark(engine::Ref<Popup>(this), &data)
                            : HideThenMark(engine::Ref<Popup>(this), &data));
}

engine::Routine Popup::ShowThenMark(engine::Ref<Popup> self, IPopupData* data) {
  if (Popup* panel = self.get()) panel->Show(*data);
  while (Popup* panel = self.get()) {
    if (!panel->gameObject().activeSelf()) break;
    co_await engine::NextFrame{};
  }
  // Reached when the panel is switched off and also when it is destroyed, so the builder's wait
  // ends in both cases.
  data->SetPopupHidden(true);
}

// ShowThenMark may still be waiting on the same popup; both then set the mark to true, and the
// second time changes nothing.
engine::Routine Popup::HideThenMark(engine::Ref<Popup> self, IPopupData* data) {
  if (Popup* panel = self.get()) panel->Hide();
  while (Popup* panel = self.get()) {
    if (!panel->gameObject().activeSelf()) break;
    co_await engine::NextFrame{};
  }
  data->SetPopupHidden(true);
}

void Popup::HideCurrent() {
  if (current) HideAndMark(*current, false);
}

void Popup::ResetComponents() {
  if (engine::SceneObject* parent = additionalContentParent.get()) {
    // Counts down so that removing a child cannot shift those still to be visited. The test runs
    // before the decrement takes effect, so three children give 2, 1, 0 and none skips the loop.
    for (size_t i = parent->childCount(); i-- > 0;)
      engine::World::Current().objects().Destroy(parent->GetChild(i));
    parent->SetActive(false);
  }
  if (engine::Text* t = title.get()) t->gameObject().SetActive(false);
  if (engine::Text* m = message.get()) m->gameObject().SetActive(false);
  if (engine::Image* i = icon.get()) i->gameObject().SetActive(false);
  for (engine::Button* button : {confirmButton.get(), cancelButton.get()})
    if (button) {
      button->gameObject().SetActive(false);
      // Without this, a click on the next popup would also run the actions of the previous one.
      button->onClick.Clear();
    }
  current = nullptr;
}

void Popup::Show(IPopupData& data) {
  // Set before the elements are filled, as hide events are matched against it.
  current = &data;
  Show(data.Title(), data.Message(), data.Icon(), data.Audio(), data.ConfirmAction(), data.CancelAction(),
       data.AdditionalContent());
}

void Popup::Show(const std::optional<std::string>& titleText, const std::optional<std::string>& messageText,
                 std::shared_ptr<engine::Sprite> iconSprite, engine::AudioClip* clip,
                 IPopupData::Action onConfirm, IPopupData::Action onCancel, engine::SceneObject* content) {
  // A button without an action stays switched off, as ResetComponents left it. A click tells the
  // panel to hide before it runs the action.
  auto wire = [this](engine::Button* button, IPopupData::Action action) {
    if (!button || !action) return;
    button->gameObject().SetActive(true);
    button->onClick.Subscribe([this, action = std::move(action)] {
      Hide();
      action();
    });
  };
  // Worked out before the actions are moved into the buttons, because a moved-from std::function
  // has no specified content.
  const bool anyAction = static_cast<bool>(onConfirm) || static_cast<bool>(onCancel);
  wire(confirmButton.get(), std::move(onConfirm));
  wire(cancelButton.get(), std::move(onCancel));
  // The row is the confirm button's parent, and a popup with only a cancel action still needs it
  // switched on.
  if (engine::Button* confirm = confirmButton.get())
    if (engine::SceneObject* row = confirm->gameObject().parent()) row->SetActive(anyAction);
  if (content) AddAdditionalContent(*content);
  Show(titleText, messageText, std::move(iconSprite), clip);
}

void Popup::AddAdditionalContent(engine::SceneObject& content) {
  engine::SceneObject* parent = additionalContentParent.get();
  if (!parent) return;
  parent->SetActive(true);
  // The panel holds a copy of the content, so ResetComponents destroys the copy and the original
  // can be shown again.
  engine::World::Current().objects().Instantiate(content, parent);
}

// The overloads form a chain in which each handles its own part and passes on the rest: buttons
// and content, then sound and icon here, then the message, then the title and the base class's
// Show.
void Popup::Show(const std::optional<std::string>& titleText, const std::optional<std::string>& messageText,
                 std::shared_ptr<engine::Sprite> iconSprite, engine::AudioClip* clip) {
  gameObject().SetActive(true);
  if (clip)
    if (engine::AudioSource* source = audioSource.get()) {
      source->SetClip(clip);
      source->SetVolume(1);
      source->Play();
    }
  if (iconSprite)
    if (engine::Image* image = icon.get()) {
      image->gameObject().SetActive(true);
      image->sprite = std::move(iconSprite);
    }
  Show(titleText, messageText);
}

void Popup::Show(const std::optional<std::string>& titleText, const std::optional<std::string>& messageText) {
  if (messageText)
    if (engine::Text* m = message.get()) {
      m->gameObject().SetActive(true);
      m->SetText(*messageText);
    }
  Show(titleText);
}

// When entered directly, as the reflected Show operation does, this leaves current as it was, and
// no routine waits for the panel to close.
void Popup::Show(const std::optional<std::string>& titleText) {
  if (titleText)
    if (engine::Text* t = title.get()) {
      t->gameObject().SetActive(true);
      t->SetText(*titleText);
    }
  DisplayBehaviour::Show();
}

}  // namespace Quillon::UI

using Quillon::UI::Popup;
using Quillon::UI::PopupBuilder;
REFLECT_TYPE(PopupBuilder, Quillon::Key) {
  type.Field("PopupHidden", &PopupBuilder::popupHidden);
  type.Field("popupType", &PopupBuilder::popupType);
  type.Field("priority", &PopupBuilder::priority);
  type.Field("title", &PopupBuilder::title);
  type.Field("message", &PopupBuilder::message);
  // An authored icon is a sprite asset, which the asset registry keeps.
  type.Property(
      "icon", [](const PopupBuilder& b) { return engine::Ref<engine::Sprite>(b.icon.get()); },
      [](PopupBuilder& b, engine::Ref<engine::Sprite> sprite) {
        // The aliasing constructor with an empty owner gives a pointer that neither counts nor
        // deletes the sprite.
        b.icon = std::shared_ptr<engine::Sprite>(std::shared_ptr<engine::Sprite>{}, sprite.get());
      });
  type.Field("audio", &PopupBuilder::audio);
  type.Field("additionalContent", &PopupBuilder::additionalContent);
  type.Field("showConfirm", &PopupBuilder::showConfirm);
  type.Field("confirmAction", &PopupBuilder::confirmAction);
  type.Field("showCancel", &PopupBuilder::showCancel);
  type.Field("cancelAction", &PopupBuilder::cancelAction);
  type.Operation("Show", [](PopupBuilder& b) { b.Show(); });
  type.Operation("Hide", [](PopupBuilder& b) { b.Hide(); });
  type.Operation("Confirm", [](PopupBuilder& b) { b.Confirm(); });
  type.Operation("Cancel", [](PopupBuilder& b) { b.Cancel(); });
}
REFLECT_TYPE(Popup, Quillon::DisplayBehaviour) {
  type.Field("popupType", &Popup::popupType);
  type.Field("title", &Popup::title);
  type.Field("message", &Popup::message);
  type.Field("icon", &Popup::icon);
  type.Field("confirmButton", &Popup::confirmButton);
  type.Field("cancelButton", &Popup::cancelButton);
  type.Field("additionalContentParent", &Popup::additionalContentParent);
  type.Operation("HideCurrent", [](Popup& p) { p.HideCurrent(); });
  type.Operation("Show", [](Popup& p, const std::string& t) { p.Show(std::optional<std::string>(t)); });
}
