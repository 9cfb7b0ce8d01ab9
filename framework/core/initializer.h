#pragma once
// Initializer: initialises a set of other components at a chosen moment
// (creation, first frame, each enable, or only when called).
#include <vector>

#include "engine/world/world.h"

namespace Quillon {

class IInitializable {
 public:
  virtual ~IInitializable() = default;
  virtual bool Initialized() const = 0;
  virtual void Initialize() = 0;
};

enum class InitializeMethod { Create = 0, Start = 1, Enable = 2, None = 3 };

class Initializer : public engine::ComponentOf<Initializer>, public IInitializable {
 public:
  bool forceReceiverInitialization = false;
  bool findReceiversOnInitialize = false;
  InitializeMethod initializeMethod = InitializeMethod::Start;
  // Scene objects or components chosen in the editor (or in code).
  std::vector<engine::Ref<engine::Object>> receiverObjects;
  // The resolved receivers; an entry that did not convert is an empty slot.
  std::vector<IInitializable*> receivers;

  bool Initialized() const override { return false; }
  void Initialize() override;

  void Awake() override;
  void Start() override;
  void OnEnable() override;

 private:
  IInitializable* Convert(engine::Object& entry) const;
};

}  // namespace Quillon
