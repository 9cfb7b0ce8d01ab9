#pragma once
// Scene components around a context manager: reactions on entering and
// leaving the context (ContextEvents), an identification that follows the
// context (ContextIdentification) and a world-space picker whose trigger
// volume chooses the node it touches (NodeSelector).
#include <string>

#include "engine/reflect/reaction_list.h"
#include "engine/scene/component.h"
#include "framework/core/context_manager.h"
#include "framework/core/identification.h"

namespace Quillon::Context {

class ContextEvents : public engine::ComponentOf<ContextEvents> {
 public:
  engine::Ref<ContextManager> contextManager;
  DynamicValue contextObject;  // what this component stands for
  bool debug = false;
  engine::ReactionList onSelected;
  engine::ReactionList onDeselected;

  ContextEvents() = default;
  ContextEvents(const ContextEvents& other)
      : ComponentOf(other),
        contextManager(other.contextManager),
        contextObject(other.contextObject),
        debug(other.debug),
        onSelected(other.onSelected),
        onDeselected(other.onDeselected) {}

  bool InContext() const { return inContext_; }
  // Selects or deselects on a change of whether the context is this
  // component's object (while enabled).
  void CheckContext();

  void Start() override;
  void OnDestroy() override;

 private:
  bool inContext_ = false;
  engine::CallbackToken token_ = 0;
  bool subscribed_ = false;
};

class ContextIdentification : public engine::ComponentOf<ContextIdentification, Identification> {
 public:
  bool initializeOnEnable = true;
  engine::Ref<ContextManager> context;

  ContextIdentification() = default;
  ContextIdentification(const ContextIdentification& other)
      : ComponentOf(other), initializeOnEnable(other.initializeOnEnable), context(other.context) {}

  // While active with a context: the entity becomes the context's entity,
  // then every initialisable component of the object and below rebuilds.
  void UpdateID();

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  engine::CallbackToken token_ = 0;
  bool subscribed_ = false;
};

class NodeSelector : public engine::ComponentOf<NodeSelector> {
 public:
  engine::Ref<ContextManager> displayContext;
  engine::Ref<ContextManager> selectionContext;
  float snapSpeed = 5;
  float contextDelay = 1;
  std::string nodeTag = "Node";
  float timer = 0;
  engine::Ref<Identification> targetingNode;

  Identification* CurrentNode() const { return currentNode_.get(); }
  // Commits what is displayed as the chosen context.
  void SelectCurrent();

  void Update() override;
  void OnTriggerEnter(engine::Collider& other) override;

 private:
  engine::Ref<Identification> currentNode_;
};

}  // namespace Quillon::Context
