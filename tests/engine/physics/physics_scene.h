/*
 * Places collider objects in a world and advances it by whole steps, so that tests can speak in
 * metres and seconds. Box and Sphere make objects without a Rigidbody, which stay static unless
 * the test adds one, while Ball builds on Sphere and adds it. A ContactLog writes to a journal
 * owned by the test, and several logs can share one, which then shows the order of calls across
 * objects.
 */
#pragma once
// Small scenes for the physics tests: a headless world stepping at the
// physics rate (one fixed step per frame), and helpers that make collider
// objects. ContactLog records contact callbacks as "<object>.<Event>:<other>".
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/collider.h"
#include "engine/physics/physics.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/testing/headless_world.h"

namespace engine::testing {

constexpr float kStep = 0.02f;

struct PhysicsScene {
  HeadlessWorld h{kStep};

  SceneObject& Box(const std::string& name, Vector3 position, Vector3 size, bool trigger = false) {
    SceneObject& o = h.CreateObject(name);
    o.transform().SetPosition(position);
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return o;
  }
  SceneObject& Sphere(const std::string& name, Vector3 position, float radius, bool trigger = false) {
    SceneObject& o = h.CreateObject(name);
    o.transform().SetPosition(position);
    auto& sphere = o.AddComponent<SphereCollider>();
    sphere.radius = radius;
    sphere.isTrigger = trigger;
    return o;
  }
  // A dynamic (or kinematic) ball.
  SceneObject& Ball(const std::string& name, Vector3 position, float radius, bool kinematic = false) {
    SceneObject& o = Sphere(name, position, radius);
    o.AddComponent<Rigidbody>().SetIsKinematic(kinematic);
    return o;
  }
  // Adding 0.5 rounds to the nearest step count. Plain truncation could lose a step when a
  // quotient such as 0.3 / 0.02 comes out just under 15.
  void Seconds(float seconds) { h.Step(static_cast<int>(seconds / kStep + 0.5f)); }
};

using ContactJournal = std::vector<std::string>;

class ContactLog : public ComponentOf<ContactLog> {
 public:
  explicit ContactLog(ContactJournal* journal = nullptr) : journal(journal) {}
  // Not owned, and may be null, in which case nothing is recorded but the hooks still run.
  ContactJournal* journal;
  bool logStays = true;
  std::function<void(ContactLog&, Collider&)> onTriggerEnter, onTriggerExit;
  std::function<void(ContactLog&, const Collision&)> onCollisionEnter;
  // Copied on enter and stay, even with logStays off, but not on exit, so it keeps the last
  // contact seen while touching.
  Collision lastCollision;

  void OnTriggerEnter(Collider& other) override {
    // Noted before the hook runs, as the hook may destroy or deactivate either object.
    Note("TriggerEnter", other);
    if (onTriggerEnter) onTriggerEnter(*this, other);
  }
  void OnTriggerStay(Collider& other) override {
    if (logStays) Note("TriggerStay", other);
  }
  void OnTriggerExit(Collider& other) override {
    Note("TriggerExit", other);
    if (onTriggerExit) onTriggerExit(*this, other);
  }
  void OnCollisionEnter(const Collision& c) override {
    lastCollision = c;
    Note("CollisionEnter", *c.collider);
    if (onCollisionEnter) onCollisionEnter(*this, c);
  }
  void OnCollisionStay(const Collision& c) override {
    lastCollision = c;
    if (logStays) Note("CollisionStay", *c.collider);
  }
  void OnCollisionExit(const Collision& c) override { Note("CollisionExit", *c.collider); }

 private:
  void Note(const char* event, Collider& other) {
    if (journal)
      journal->push_back(gameObject().GetName() + "." + event + ":" + other.gameObject().GetName());
  }
};

}  // namespace engine::testing
