#pragma once
// A value between `minValue` and `maxValue` that the player sets by pressing
// or dragging along the slider. The value is kept within the range (and
// whole with `wholeNumbers`); each change raises `onValueChanged`. The fill
// rectangle stretches from the start to the value and the handle sits at
// the value, both inside their parent rectangle, which is also where the
// pointer is measured (the slider's own rectangle when neither is set).
#include "engine/ui/selectable.h"
#include "engine/ui/widget_event.h"

namespace engine {

class RectTransform;

class Slider : public ComponentOf<Slider, Selectable>,
               public IDragHandler,
               public IInitializePotentialDragHandler {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  WidgetEvent<float> onValueChanged;

  Direction direction() const { return direction_; }
  void SetDirection(Direction direction);
  float minValue() const { return minValue_; }
  float maxValue() const { return maxValue_; }
  bool wholeNumbers() const { return wholeNumbers_; }
  // Changing the range or wholeNumbers brings the value into line (and
  // notifies when that changes it).
  void SetMinValue(float value);
  void SetMaxValue(float value);
  void SetWholeNumbers(bool whole);

  float value() const { return value_; }
  void SetValue(float value) { Set(value, true); }
  void SetValueWithoutNotify(float value) { Set(value, false); }
  // The value as a fraction of the range (0 when the range is empty).
  float normalizedValue() const;
  void SetNormalizedValue(float fraction);

  void OnEnable() override;
  void OnPointerDown(PointerEventData& event) override;
  void OnDrag(PointerEventData& event) override;
  void OnInitializePotentialDrag(PointerEventData& event) override { event.useDragThreshold = false; }

 private:
  float Clamp(float value) const;
  void Set(float value, bool notify);
  void UpdateVisuals();
  void UpdateDrag(Vector2 screenPoint);
  RectTransform* ClickRect() const;
  int Axis() const;
  bool Reversed() const;

  Direction direction_ = Direction::LeftToRight;
  float minValue_ = 0;
  float maxValue_ = 1;
  bool wholeNumbers_ = false;
  float value_ = 0;
  float grabOffset_ = 0;  // pixels between the press and the handle's centre
};

}  // namespace engine
