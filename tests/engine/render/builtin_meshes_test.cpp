/*
 * Builds the primitive meshes and checks them against a table of expected counts, bounds and
 * enclosed volumes. Two geometric checks work together: winding is compared with the stored
 * normals triangle by triangle, and the signed volume then shows that the closed shapes face
 * outwards. Further tests recompute normals, give the validator broken meshes, and create complete
 * scene objects inside a headless world.
 */
#include "engine/render/builtin_meshes.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/renderer.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {

// Signed volume enclosed by the triangles: positive when they all face out.
double EnclosedVolume(const Mesh& m) {
  double volume = 0;
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    const Vector3 a = m.vertices[m.indices[t]], b = m.vertices[m.indices[t + 1]],
                  c = m.vertices[m.indices[t + 2]];
    // Each triangle spans a tetrahedron with the origin, whose signed volume is a sixth of the
    // triple product. Parts outside the solid cancel, so for a closed mesh the sum doesn't depend
    // on where the origin lies.
    volume += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return volume;
}

TEST(BuiltinMeshes, EachPrimitiveHasItsShapeAndSoundData) {
  struct Case {
    PrimitiveType type;
    size_t vertices;
    size_t triangles;
    Vector3 min, max;
    double volume;  // 0 for open meshes
  };
  // The counts follow from the tessellation. The sphere has 17 rows of 25 points and loses 24
  // triangles at each pole, giving 720; the plane's 121 points fit an 11 by 11 grid with two
  // triangles in each of its 100 cells. The cylinder's volume is that of a 24-sided prism: 3 × sin
  // 15° × 2 = 1.5529.
  const Case cases[] = {
      {PrimitiveType::Cube, 24, 12, Vector3(-0.5f), Vector3(0.5f), 1.0},
      // 24-sided: a little less than the round solids' 0.5236 and 1.5708.
      {PrimitiveType::Sphere, 17 * 25, 16 * 24 * 2 - 2 * 24, Vector3(-0.5f), Vector3(0.5f), 0.5122},
      {PrimitiveType::Cylinder, 2 * 25 + 2 * 25, 24 * 4, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, 1.5529},
      {PrimitiveType::Plane, 121, 200, {-5, 0, -5}, {5, 0, 5}, 0},
      {PrimitiveType::Quad, 4, 2, {-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(PrimitiveName(c.type)));
    auto mesh = CreatePrimitiveMesh(c.type);
    EXPECT_EQ(mesh->GetName(), PrimitiveName(c.type));
    std::string error;
    EXPECT_TRUE(mesh->Validate(error)) << error;
    EXPECT_EQ(mesh->vertices.size(), c.vertices);
    EXPECT_EQ(mesh->normals.size(), c.vertices);
    EXPECT_EQ(mesh->uv.size(), c.vertices);
    EXPECT_EQ(mesh->triangleCount(), c.triangles);
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_NEAR(mesh->boundsMin[axis], c.min[axis], 1e-5);
      EXPECT_NEAR(mesh->boundsMax[axis], c.max[axis], 1e-5);
    }
    for (size_t i = 0; i < mesh->vertices.size(); ++i) {
      EXPECT_NEAR(glm::length(mesh->normals[i]), 1, 1e-5);
      EXPECT_TRUE(mesh->uv[i].x >= 0 && mesh->uv[i].x <= 1 && mesh->uv[i].y >= 0 && mesh->uv[i].y <= 1);
    }
    // Every triangle has an area and winds counter-clockwise seen from the
    // side its vertex normals point to.
    for (size_t t = 0; t < mesh->indices.size(); t += 3) {
      const uint32_t a = mesh->indices[t], b = mesh->indices[t + 1], d = mesh->indices[t + 2];
      const Vector3 face =
          glm::cross(mesh->vertices[b] - mesh->vertices[a], mesh->vertices[d] - mesh->vertices[a]);
      ASSERT_GT(glm::length(face), 1e-7) << "triangle " << t / 3;
      const Vector3 normals = mesh->normals[a] + mesh->normals[b] + mesh->normals[d];
      ASSERT_GT(glm::dot(face, normals), 0) << "triangle " << t / 3;
    }
    if (c.volume > 0) {
      EXPECT_NEAR(EnclosedVolume(*mesh), c.volume, 1e-3);
    }
  }
  // The winding check would still pass if normals and triangles were flipped together, and open
  // meshes have no volume to reveal that, so the facing side of these two is pinned here.
  EXPECT_EQ(CreatePrimitiveMesh(PrimitiveType::Quad)->normals[0], Vector3(0, 0, -1));
  EXPECT_EQ(CreatePrimitiveMesh(PrimitiveType::Plane)->normals[0], Vector3(0, 1, 0));
}

TEST(BuiltinMeshes, RecalculatedNormalsOfFlatFacesMatchTheBuiltOnes) {
  auto cube = CreatePrimitiveMesh(PrimitiveType::Cube);
  const auto built = cube->normals;
  const uint64_t version = cube->version();
  cube->RecalculateNormals();
  EXPECT_GT(cube->version(), version);
  // With 24 vertices the cube has four per face, so no vertex is shared between faces and
  // averaging can't tilt a normal.
  for (size_t i = 0; i < built.size(); ++i) EXPECT_NEAR(glm::distance(cube->normals[i], built[i]), 0, 1e-6);
}

TEST(BuiltinMeshes, ValidateNamesWhatIsWrong) {
  Mesh m;
  m.SetName("Broken");
  m.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::string error;
  m.indices = {0, 1, 3};
  EXPECT_FALSE(m.Validate(error));
  EXPECT_EQ(error, "mesh 'Broken' refers to vertex 3 of 3");
  m.indices = {0, 1};
  EXPECT_FALSE(m.Validate(error));
  EXPECT_EQ(error, "mesh 'Broken' has 2 indices, not a multiple of 3");
  // The indices are made valid again so that the normal count is the one thing left to reject.
  m.indices = {0, 1, 2};
  m.normals = {{0, 0, 1}};
  EXPECT_FALSE(m.Validate(error));
  EXPECT_EQ(error, "mesh 'Broken' has 1 normals for 3 vertices");
}

TEST(BuiltinMeshes, CreatePrimitiveMakesADrawableObject) {
  HeadlessWorld h;
  SceneObject& cube = CreatePrimitive(PrimitiveType::Cube);
  SceneObject& ball = CreatePrimitive(PrimitiveType::Sphere);
  EXPECT_EQ(cube.GetName(), "Cube");
  ASSERT_NE(cube.GetComponent<MeshFilter>(), nullptr);
  EXPECT_EQ(cube.GetComponent<MeshFilter>()->sharedMesh->vertices.size(), 24u);
  MeshRenderer* renderer = cube.GetComponent<MeshRenderer>();
  ASSERT_NE(renderer, nullptr);
  // Compares pointers: both objects must hold the very same material, not equal copies.
  EXPECT_EQ(renderer->sharedMaterial(), ball.GetComponent<MeshRenderer>()->sharedMaterial());
  EXPECT_EQ(renderer->ResolveColor(ShaderIds::Color()), Color::White());
}

}  // namespace
}  // namespace engine
