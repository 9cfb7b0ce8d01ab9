/*
 * Checks the order in which a renderer looks up a shader property: its own property block first,
 * then its material, then the world's globals, and zero if none has it. The fixture gives the
 * renderers one shared red material with a skin texture, so a change that leaks from one renderer
 * shows up in another or in the shared material. The last tests cover globals ending with their
 * world and what copies of a template share.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/render/builtin_meshes.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"
#include "engine/testing/headless_world.h"

namespace engine {
namespace {

class MaterialProperties : public ::testing::Test {
 protected:
  // Declared first, so the world is built before the material and textures below and destroyed
  // after the fixture has released them.
  HeadlessWorld h;
  std::shared_ptr<Material> shared = std::make_shared<Material>();
  std::shared_ptr<Texture2D> skin = std::make_shared<Texture2D>(1, 1);
  std::shared_ptr<Texture2D> eyes = std::make_shared<Texture2D>(1, 1);
  const int mainTex = Shader::PropertyToID("_MainTex");
  const int color = Shader::PropertyToID("_Color");

  MeshRenderer& Make(const char* name) {
    MeshRenderer& r = h.CreateObject(name).AddComponent<MeshRenderer>();
    r.SetSharedMaterial(shared);
    return r;
  }
  void SetUp() override {
    shared->SetName("Body");
    shared->SetTexture("_MainTex", skin);
    shared->SetColor("_Color", {1, 0, 0, 1});
  }
};

TEST_F(MaterialProperties, PropertyIdsAreStablePerName) {
  EXPECT_EQ(Shader::PropertyToID("_MainTex"), mainTex);
  EXPECT_EQ(ShaderIds::MainTex(), mainTex);
  EXPECT_NE(Shader::PropertyToID("_ReflectionTex"), mainTex);
  EXPECT_NE(mainTex, 0);
  EXPECT_EQ(Shader::PropertyName(color), "_Color");
  // An id that was never handed out gives an empty name instead of failing.
  EXPECT_EQ(Shader::PropertyName(-4), "");
}

TEST_F(MaterialProperties, BlockOverridesOneObjectAndLeavesTheSharedMaterial) {
  MeshRenderer& a = Make("A");
  MeshRenderer& b = Make("B");
  MaterialPropertyBlock block;
  a.GetPropertyBlock(block);
  EXPECT_TRUE(block.isEmpty());
  block.SetTexture("_MainTex", eyes);
  a.SetPropertyBlock(block);
  // If the renderer kept a reference to the block, the colour would resolve to this blue below
  // instead of the material's red.
  block.SetColor(color, {0, 0, 1, 1});  // the renderer took a copy

  EXPECT_EQ(a.ResolveTexture(mainTex), eyes);
  EXPECT_EQ(b.ResolveTexture(mainTex), skin);
  EXPECT_EQ(shared->GetTexture(mainTex), skin);
  EXPECT_EQ(a.ResolveColor(color), (Color{1, 0, 0, 1}));  // not overridden: the material's

  // Setting an empty block is how overrides are removed; the renderer then reports no block at all
  // and falls back to the material's texture.
  a.SetPropertyBlock(MaterialPropertyBlock{});
  EXPECT_FALSE(a.HasPropertyBlock());
  EXPECT_EQ(a.ResolveTexture(mainTex), skin);
}

TEST_F(MaterialProperties, OwnMaterialCopiesOnFirstUse) {
  MeshRenderer& a = Make("A");
  MeshRenderer& b = Make("B");
  // The first call clones the shared material for this renderer alone, and later calls return that
  // same clone. Reading through sharedMaterial() in the template test below makes no such copy.
  Material& own = a.material();
  EXPECT_EQ(&own, &a.material());  // made once
  EXPECT_EQ(own.GetName(), "Body (Instance)");
  own.SetColor({0, 1, 0, 1});
  EXPECT_EQ(a.ResolveColor(color), (Color{0, 1, 0, 1}));
  EXPECT_EQ(b.ResolveColor(color), (Color{1, 0, 0, 1}));
  EXPECT_EQ(shared->color(), (Color{1, 0, 0, 1}));
  EXPECT_EQ(own.mainTexture(), skin);  // the other values came along
}

TEST_F(MaterialProperties, GlobalsFillWhatMaterialsLeaveOutAndBelongToTheirWorld) {
  MeshRenderer& a = Make("A");
  const int shininess = Shader::PropertyToID("_Shininess");
  // With no block, material or global value, a float resolves to 0.
  EXPECT_EQ(a.ResolveFloat(shininess), 0);
  Shader::SetGlobalFloat("_Shininess", 0.3f);
  Shader::SetGlobalColor("_Color", {0, 0, 0, 1});
  EXPECT_FLOAT_EQ(a.ResolveFloat(shininess), 0.3f);
  EXPECT_EQ(a.ResolveColor(color), (Color{1, 0, 0, 1}));  // the material's wins
  Shader::SetGlobalVector("_Wind", {1, 2, 3, 4});
  EXPECT_EQ(Shader::GetGlobalVector(Shader::PropertyToID("_Wind")), Vector4(1, 2, 3, 4));
  Shader::SetGlobalTexture("_Reflection", eyes);
  EXPECT_EQ(Shader::GetGlobalTexture(Shader::PropertyToID("_Reflection")), eyes);
  // Setting a name again with another kind replaces it.
  Shader::SetGlobalFloat("_Wind", 2);
  // A name holds one kind of value at a time, so after the float is set the old vector reads as
  // zero instead of (1, 2, 3, 4).
  EXPECT_EQ(Shader::GetGlobalVector(Shader::PropertyToID("_Wind")), Vector4(0));
  EXPECT_FLOAT_EQ(Shader::GetGlobalFloat(Shader::PropertyToID("_Wind")), 2);
  {
    HeadlessWorld next;
    // The id from the outer world is used unchanged here, while the value 0.3 stored under it is
    // not carried over.
    EXPECT_EQ(Shader::GetGlobalFloat(shininess), 0);
    EXPECT_TRUE(Shader::Globals().empty());
  }
}

TEST_F(MaterialProperties, CopiesOfATemplateShareMaterialsButNotOwnCopies) {
  SceneObject& tmpl = h->objects().CreateTemplate("Tile");
  MeshRenderer& r = tmpl.AddComponent<MeshRenderer>();
  r.SetSharedMaterial(shared);
  tmpl.AddComponent<MeshFilter>().sharedMesh = CreatePrimitiveMesh(PrimitiveType::Cube);
  MaterialPropertyBlock block;
  block.SetColor(color, {0, 0, 1, 1});
  r.SetPropertyBlock(block);

  SceneObject& plain = h->objects().Instantiate(tmpl);
  EXPECT_EQ(plain.GetComponent<MeshRenderer>()->sharedMaterial(), shared);
  // The property block is copied along with the renderer, so the instance is blue although its
  // shared material is red.
  EXPECT_EQ(plain.GetComponent<MeshRenderer>()->ResolveColor(color), (Color{0, 0, 1, 1}));
  EXPECT_EQ(plain.GetComponent<MeshFilter>()->sharedMesh, tmpl.GetComponent<MeshFilter>()->sharedMesh);

  // From here on the template's renderer has a material of its own, which puts the next instance
  // in a different position from the plain one above.
  r.material().SetFloat("_Glow", 1);
  SceneObject& copy = h->objects().Instantiate(tmpl);
  Material& copied = copy.GetComponent<MeshRenderer>()->material();
  EXPECT_NE(&copied, &r.material());
  copied.SetFloat("_Glow", 2);
  // Writing 2 through the instance must leave the template's value at 1, or every later copy would
  // inherit the change.
  EXPECT_FLOAT_EQ(r.material().GetFloat(Shader::PropertyToID("_Glow")), 1);
}

}  // namespace
}  // namespace engine
