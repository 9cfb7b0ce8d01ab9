// Scene queries: rays, sphere casts and overlaps (3D), circle overlaps (2D):
// nearest first, layer masks, triggers, buffers, and placements that moved
// since the last step.
#include <gtest/gtest.h>

#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/renderer.h"
#include "tests/engine/physics/physics_scene.h"

namespace engine::testing {
namespace {

// Three unit boxes on the z axis at 3, 6 and 9 (faces at 2.5, 5.5, 8.5),
// the middle one on layer 8, and a trigger at 4.
struct Row {
  // The fields initialise in declaration order, and the four object references are built by
  // calling s, so s has to stay the first member.
  PhysicsScene s;
  SceneObject& near = s.Box("Near", {0, 0, 9}, {1, 1, 1});  // made first, found last
  SceneObject& middle = s.Box("Middle", {0, 0, 6}, {1, 1, 1});
  SceneObject& far = s.Box("Far", {0, 0, 3}, {1, 1, 1});
  SceneObject& zone = s.Box("Zone", {0, 0, 4}, {1, 1, 0.2f}, true);
  // The constructor swaps two boxes: Near goes from z 9 to 3 and Far from 3 to 9. A query that
  // still used the starting placements would meet Far first and fail the order checks, so the swap
  // tests current positions, not just sorting.
  Row() {
    near.transform().SetPosition({0, 0, 3});
    far.transform().SetPosition({0, 0, 9});
    middle.SetLayer(8);
    // The step comes after the moves and the layer change, so the tests start from a world that
    // has already simulated with them.
    s.h.Step();
  }
  // Keeps the order and the duplicates of the hits, so comparing the result with a list of names
  // checks order, count and identity at once.
  static std::vector<std::string> Names(const std::vector<RaycastHit>& hits) {
    std::vector<std::string> names;
    for (const RaycastHit& h : hits) names.push_back(h.collider->gameObject().GetName());
    return names;
  }
};

// Distances follow from the unit size: a box centred at z 3 has its front face at 3 - 0.5 = 2.5,
// which is where a ray from the origin must stop.
TEST(Queries, RaysAndSphereCastsAnswerNearestFirstWithDistances) {
  Row row;
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast(ray, hit, 100, LayerMask::Everything(), QueryTriggerInteraction::Ignore));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Near");
  EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
  EXPECT_NEAR(hit.point.z, 2.5f, 1e-4f);
  // The normal belongs to the face the ray enters, so it points back at the origin, against the
  // ray's +z direction.
  EXPECT_NEAR(hit.normal.z, -1, 1e-4f);

  const auto rays = Physics::RaycastAll(ray, 100, LayerMask::Everything(), QueryTriggerInteraction::Collide);
  // With triggers included, Zone falls between Near and Middle: it is 0.2 deep around 4, so its
  // front face is at 3.9.
  EXPECT_EQ(Row::Names(rays), (std::vector<std::string>{"Near", "Zone", "Middle", "Far"}));
  // A sphere of radius 0.25 stops 0.25 short of each face.
  const auto sweeps = Physics::SphereCastAll({0, 0, 0}, 0.25f, {0, 0, 1}, 100, LayerMask::Everything(),
                                             QueryTriggerInteraction::Ignore);
  // An ASSERT, because the loop below indexes three entries and would read past the end of a
  // shorter result.
  ASSERT_EQ(Row::Names(sweeps), (std::vector<std::string>{"Near", "Middle", "Far"}));
  const float faces[] = {2.5f, 5.5f, 8.5f};
  for (size_t i = 0; i < 3; ++i) {
    // The distance is how far the sphere's centre travels, while the point lies on the face it
    // touches: for Near that is 2.5 - 0.25 = 2.25 travelled, with contact at 2.5.
    EXPECT_NEAR(sweeps[i].distance, faces[i] - 0.25f, 2e-3f) << i;
    EXPECT_NEAR(sweeps[i].point.z, faces[i], 2e-3f) << i;
  }
  RaycastHit first;
  ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 0.25f, {0, 0, 1}, first, 100));
  // Comparing collider pointers ties the single form to the first entry of the "all" form, even
  // though this call leaves the mask and trigger rule at their defaults.
  EXPECT_EQ(first.collider, sweeps[0].collider);
}

TEST(Queries, MasksTriggersAndLengthLimitWhatIsFound) {
  Row row;
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  // Inverting the mask of layer 8 gives a mask of the other layers, which lets Near and Far
  // through and stops Middle.
  const LayerMask notMiddle = {~LayerMask::Of(8).value};
  // Each row varies the mask, the trigger rule or the length. Length 100 passes Far's face at 8.5,
  // length 6 reaches Middle at 5.5 but not Far, and 2.4 ends just before Near at 2.5.
  struct Case {
    const char* label;
    LayerMask mask;
    QueryTriggerInteraction triggers;
    float length;
    std::vector<std::string> found;
  } cases[] = {
      {"layer 8 only", LayerMask::Of(8), QueryTriggerInteraction::Collide, 100, {"Middle"}},
      {"all but 8", notMiddle, QueryTriggerInteraction::Ignore, 100, {"Near", "Far"}},
      {"triggers by the world's default",
       LayerMask::Everything(),
       QueryTriggerInteraction::UseGlobal,
       100,
       {"Near", "Zone", "Middle", "Far"}},
      {"short ray", LayerMask::Everything(), QueryTriggerInteraction::Ignore, 6, {"Near", "Middle"}},
      {"too short", LayerMask::Everything(), QueryTriggerInteraction::Ignore, 2.4f, {}},
  };
  // The table has to run before the setting is changed below, because its UseGlobal row expects
  // Zone to be found.
  for (const Case& c : cases)
    EXPECT_EQ(Row::Names(Physics::RaycastAll(ray, c.length, c.mask, c.triggers)), c.found) << c.label;
  Physics::SetQueriesHitTriggers(false);
  // No trigger rule is passed here, so the call follows the setting just switched off and Zone
  // drops out.
  EXPECT_EQ(Row::Names(Physics::RaycastAll(ray, 100, LayerMask::Everything())),
            (std::vector<std::string>{"Near", "Middle", "Far"}));
  // The default mask leaves out "Ignore Raycast".
  row.near.SetLayer(Layers::IgnoreRaycast);
  row.s.h.Step();
  RaycastHit hit;
  // Near is skipped for its layer. Zone, at 3.9, is also closer than Middle but stays hidden by
  // the trigger setting turned off earlier in this test, which leaves Middle as the nearest hit.
  ASSERT_TRUE(Physics::Raycast(ray, hit));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Middle");
}

TEST(Queries, NonAllocFormsFillTheBufferWithTheNearest) {
  Row row;
  RaycastHit hits[2];
  // Three solid boxes lie on the ray but the buffer holds two. The result counts the entries
  // written, not the matches, and the one left out is Far, the most distant.
  EXPECT_EQ(Physics::RaycastNonAlloc({{0, 0, 0}, {0, 0, 1}}, hits, 100, LayerMask::Everything(),
                                     QueryTriggerInteraction::Ignore),
            2);
  EXPECT_EQ(hits[0].collider->gameObject().GetName(), "Near");
  EXPECT_EQ(hits[1].collider->gameObject().GetName(), "Middle");
  RaycastHit sweeps[8];
  // The four hits are the three boxes and Zone, so the world's trigger setting must be on at this
  // point, whatever an earlier test did with it.
  EXPECT_EQ(Physics::SphereCastNonAlloc({0, 0, 0}, 0.1f, {0, 0, 1}, sweeps, 100), 4);
  // A sphere between the trigger (face at 4.1) and the middle box (face at 5.5).
  Collider* found[8];
  // The sphere covers z 3.6 to 5.6. Zone is 0.5 from its centre and Middle 0.9, so they arrive in
  // that order, while Near's back face at 3.5 is 1.1 away and stays out.
  ASSERT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 4.6f}, 1, found), 2);
  EXPECT_EQ(found[0]->gameObject().GetName(), "Zone");
  EXPECT_EQ(found[1]->gameObject().GetName(), "Middle");
  // The span shrinks the buffer to one entry, and the nearer Zone must be the one that is kept.
  ASSERT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 4.6f}, 1, std::span<Collider*>(found, 1)), 1);
  EXPECT_EQ(found[0]->gameObject().GetName(), "Zone");
  // Without triggers Middle moves up into slot 0, since ignored colliders leave no gap in the
  // buffer.
  ASSERT_EQ(Physics::OverlapSphereNonAlloc({0, 0, 4.6f}, 1, found, LayerMask::Everything(),
                                           QueryTriggerInteraction::Ignore),
            1);
  EXPECT_EQ(found[0]->gameObject().GetName(), "Middle");
}

TEST(Queries, OverlapsFindCollidersBodiesAndNothingElse) {
  PhysicsScene s;
  s.Box("Wall", {0, 0, 0}, {1, 4, 4});
  SceneObject& ball = s.Ball("Ball", {3, 0, 0}, 0.5f);
  // Without gravity the step leaves the ball at x 3, which the distances below depend on.
  ball.GetComponent<Rigidbody>()->SetUseGravity(false);
  // Its surface starts at x 9, out of reach of the probes around x 2, so it would show up only if
  // a query ignored distance.
  s.Sphere("Far", {10, 0, 0}, 1);
  s.h.Step();
  auto names = [](const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (Collider* c : found) out.push_back(c->gameObject().GetName());
    return out;
  };
  // The ball's surface is 0.5 from the centre, the wall's 1.5.
  EXPECT_EQ(names(Physics::OverlapSphere({2, 0, 0}, 1.6f)), (std::vector<std::string>{"Ball", "Wall"}));
  // The probe fits in the gap: 0.4 is less than the 0.5 to the ball. An empty result is an empty
  // vector.
  EXPECT_EQ(names(Physics::OverlapSphere({2, 0, 0}, 0.4f)), std::vector<std::string>{});
  // A box turned 45° about z reaches further along x: to the wall at 0.5.
  const Quaternion turned = glm::angleAxis(glm::radians(45.0f), Vector3(0, 0, 1));
  // The second argument holds half extents, so this box spans x 1.6 to 2.2, between the wall's
  // face at 0.5 and the ball's surface at 2.5.
  EXPECT_EQ(names(Physics::OverlapBox({1.9f, 0, 0}, {0.3f, 0.3f, 0.3f})), std::vector<std::string>{});
  // Now the box spans x 0.8 to 3.0, which reaches the ball but not the wall.
  EXPECT_EQ(names(Physics::OverlapBox({1.9f, 0, 0}, {1.1f, 1.1f, 0.3f})), std::vector<std::string>{"Ball"});
  // Turned, its corner reaches 1.1 × √2 ≈ 1.56 along x, down to about 0.34 and so into the wall.
  // The ball still comes first, being 0.6 from the box's centre against 1.4 for the wall.
  EXPECT_EQ(names(Physics::OverlapBox({1.9f, 0, 0}, {1.1f, 1.1f, 0.3f}, turned)),
            (std::vector<std::string>{"Ball", "Wall"}));
}

TEST(Queries, QueriesSeeTransformsMovedSinceTheLastStep) {
  PhysicsScene s;
  SceneObject& box = s.Box("Box", {0, 0, 5}, {1, 1, 1});
  s.h.Step();
  // No step follows this move, so the query itself has to pick up the new transform. The old
  // placement would answer 4.5 instead of 20 - 0.5 = 19.5.
  box.transform().SetPosition({0, 0, 20});
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
  EXPECT_NEAR(hit.distance, 19.5f, 1e-3f);
  // Switching the object off and on must also show in the next query without a step between.
  box.SetActive(false);
  EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
  box.SetActive(true);
  EXPECT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}));
}

TEST(Queries, MeshCollidersTakeTheirTrianglesFromTheMeshFilter) {
  // A tilted plane (10 × 10) as static scenery, and a convex cylinder hull.
  PhysicsScene s;
  SceneObject& ramp = s.h.CreateObject("Ramp");
  // The ramp's collider is given no mesh of its own and has to find the one set on the MeshFilter
  // beside it.
  ramp.AddComponent<MeshFilter>().sharedMesh = CreatePrimitiveMesh(PrimitiveType::Plane);
  ramp.AddComponent<MeshCollider>();
  ramp.transform().SetEulerAngles({0, 0, 30});
  ramp.transform().SetLocalScale({2, 1, 2});
  SceneObject& post = s.h.CreateObject("Post");
  post.transform().SetPosition({30, 0, 0});
  auto& hull = post.AddComponent<MeshCollider>();
  // The post has no MeshFilter, so here the mesh is set on the collider directly.
  hull.sharedMesh = CreatePrimitiveMesh(PrimitiveType::Cylinder);
  hull.convex = true;
  s.h.Step();
  RaycastHit hit;
  ASSERT_TRUE(Physics::Raycast({4, 10, 0}, {0, -1, 0}, hit));
  EXPECT_EQ(hit.collider->gameObject().GetName(), "Ramp");
  // The plane turns about the origin, so its height at x is x · tan 30°, about 2.31 at x 4. Its
  // normal leans to -sin 30° = -0.5 along x.
  EXPECT_NEAR(hit.point.y, 4 * std::tan(glm::radians(30.0f)), 1e-3f);
  EXPECT_NEAR(hit.normal.x, -0.5f, 1e-3f);
  ASSERT_TRUE(Physics::Raycast({30, 10, 0}, {0, -1, 0}, hit));
  EXPECT_NEAR(hit.point.y, 1, 0.05f) << "the cylinder's top";
  // A ball rolls down the ramp (to the left, the low side).
  SceneObject& ball = s.Ball("Ball", {4, 4, 0}, 0.5f);
  s.Seconds(1);
  // A ball that only fell would keep x at 4, so passing 3 shows that the slope pushed it sideways.
  EXPECT_LT(ball.transform().position().x, 3);
  EXPECT_GT(ball.transform().position().y, -6) << "it does not fall through";
}

TEST(Queries, CircleOverlapIn2D) {
  PhysicsScene s;
  // Makes a circle of radius 0.5 or a box 2 wide and 1 tall, and returns the object so a test can
  // change its layer, angle or active state later.
  auto make = [&](const std::string& name, Vector3 position, bool circle) -> SceneObject& {
    SceneObject& o = s.h.CreateObject(name);
    o.transform().SetPosition(position);
    if (circle) o.AddComponent<CircleCollider2D>().radius = 0.5f;
    else o.AddComponent<BoxCollider2D>().size = {2, 1};
    return o;
  };
  make("Coin", {1, 0, 0}, true);
  SceneObject& plank = make("Plank", {0, 3, 7}, false);  // z plays no part
  make("Other", {0, -1.2f, 0}, true).SetLayer(8);
  s.h.Step();
  auto names = [](const std::vector<Collider2D*>& found) {
    std::vector<std::string> out;
    for (Collider2D* c : found) out.push_back(c->gameObject().GetName());
    return out;
  };
  // Coin's edge is 0.5 from the origin and Other's is 1.2 - 0.5 = 0.7, so both lie within 0.75 and
  // Coin comes first.
  EXPECT_EQ(names(Physics2D::OverlapCircleAll({0, 0}, 0.75f)), (std::vector<std::string>{"Coin", "Other"}));
  EXPECT_EQ(names(Physics2D::OverlapCircleAll({0, 0}, 0.75f, {~LayerMask::Of(8).value})),
            std::vector<std::string>{"Coin"});
  // The circle reaches up to 2.2 + 0.25 = 2.45, just short of the plank.
  EXPECT_EQ(Physics2D::OverlapCircle({0, 2.2f}, 0.25f), nullptr) << "the plank's edge is at 2.5";
  plank.transform().SetEulerAngles({0, 0, 90});  // now 2 tall: its edge is at 2
  ASSERT_NE(Physics2D::OverlapCircle({0, 2.2f}, 0.25f), nullptr);
  plank.SetActive(false);
  EXPECT_EQ(Physics2D::OverlapCircle({0, 2.2f}, 0.25f), nullptr);
  Collider2D* buffer[1];
  // The circle spans x 0.4 to 0.8 and so overlaps Coin, whose left edge is at 0.5.
  EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({0.6f, 0}, 0.2f, buffer), 1);
  EXPECT_EQ(buffer[0]->gameObject().GetName(), "Coin");
  // Triggers are seen by the world's setting unless the call chooses.
  make("Sensor", {3, 0, 0}, true).GetComponent<CircleCollider2D>()->isTrigger = true;
  using Triggers = QueryTriggerInteraction;
  const LayerMask all = LayerMask::Everything();
  const std::vector<std::string> sensor = {"Sensor"}, none = {};
  // Sensor was added after the last step and is still expected, so a new collider needs no step to
  // be found.
  EXPECT_EQ(names(Physics2D::OverlapCircleAll({3, 0}, 0.1f)), sensor);
  EXPECT_EQ(names(Physics2D::OverlapCircleAll({3, 0}, 0.1f, all, Triggers::Ignore)), none);
  Physics2D::SetQueriesHitTriggers(false);
  EXPECT_EQ(names(Physics2D::OverlapCircleAll({3, 0}, 0.1f)), none);
  // An explicit Collide wins over the world's setting, which is off by now. The next check
  // compares against the buffer entry this call writes, so the two must stay in this order.
  EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({3, 0}, 0.1f, buffer, all, Triggers::Collide), 1);
  EXPECT_EQ(Physics2D::OverlapCircle({3, 0}, 0.1f, all, Triggers::Collide), buffer[0]);
}

}  // namespace
}  // namespace engine::testing
