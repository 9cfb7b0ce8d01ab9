#include "engine/render/scene_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.h"
#include "engine/particles/particle_system.h"
#include "engine/render/builtin_meshes.h"
#include "engine/render/camera.h"
#include "engine/render/gl_driver.h"
#include "engine/render/gl_program.h"
#include "engine/render/gpu_cache.h"
#include "engine/render/light.h"
#include "engine/render/material.h"
#include "engine/render/mesh_detail.h"
#include "engine/render/particle_renderer.h"
#include "engine/render/ray_cast.h"
#include "engine/render/render_state.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/render/shader_sources.h"
#include "engine/render/surface.h"
#include "engine/scene/scene_object.h"
#include "engine/time/thread_cpu_time.h"
#include "engine/world/world.h"

namespace engine {
namespace {

constexpr int kShadowMapSize = 2048;
constexpr float kShadowCasterReach = 60;  // world units behind the shadowed slice that still cast
constexpr const char* kRayCastDefine = "#define RAY_CAST\n";  // the scene and shadow programs' variant

// What one instance of a draw carries (attributes 3 to 9 of the scene programs).
struct Instance {
  glm::mat4 model;
  Vector4 color;
  Vector4 emission;  // w: receives shadows
  Vector4 uvRect;    // xy scale, zw offset
};
static_assert(sizeof(Instance) == 28 * sizeof(float));

struct DrawItem {
  const GpuMesh* mesh;
  const Material* material;
  uint32_t texture;
  Surface surface;
  float distance;  // from the camera, for blended draws
  uint32_t first;  // first instance in the gathered instances
  uint32_t count;  // instances
  int sortingOrder;
  bool castShadows;
  int8_t rayShape;  // a RayShape drawn by ray casting inside its box, -1 a mesh
};

bool SameBatch(const DrawItem& a, const DrawItem& b) {
  return a.mesh == b.mesh && a.material == b.material && a.texture == b.texture &&
         a.surface.alpha == b.surface.alpha && a.surface.lit == b.surface.lit;
}

struct Frustum {
  Vector4 planes[6];
  explicit Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    planes[0] = t[3] + t[0];
    planes[1] = t[3] - t[0];
    planes[2] = t[3] + t[1];
    planes[3] = t[3] - t[1];
    planes[4] = t[3] + t[2];
    planes[5] = t[3] - t[2];
    for (Vector4& p : planes) p /= glm::length(Vector3(p));
  }
  bool SphereVisible(const Vector3& c, float r) const {
    for (const Vector4& p : planes)
      if (glm::dot(Vector3(p), c) + p.w < -r) return false;
    return true;
  }
};

struct SceneProgram {
  GlProgram program;
  int viewProjection, shadowMatrix, shadowNormalOffset, lit, alphaMode, cutoff, glossiness, ambient,
      cameraPosition;
  int lightCount, lightPosition, lightColor, lightSpot, shadowLight, shadowStrength, shadowTexel;
  int fogMode, fogParams, fogColor;
  int eye, minCoverage, rayShape;  // the ray-cast shapes
  // `defines` go in front of both stages' sources (the variant's switches).
  bool Build(const char* name, const std::string& defines, std::string& error) {
    if (!program.Build(name, defines + shaders::kSceneVertex,
                       defines + shaders::kRayCastFunctions + shaders::kSceneFragment, error))
      return false;
    viewProjection = program.Uniform("u_viewProjection");
    shadowMatrix = program.Uniform("u_shadowMatrix");
    shadowNormalOffset = program.Uniform("u_shadowNormalOffset");
    lit = program.Uniform("u_lit");
    alphaMode = program.Uniform("u_alphaMode");
    cutoff = program.Uniform("u_cutoff");
    glossiness = program.Uniform("u_glossiness");
    ambient = program.Uniform("u_ambient");
    cameraPosition = program.Uniform("u_cameraPosition");
    lightCount = program.Uniform("u_lightCount");
    lightPosition = program.Uniform("u_lightPosition");
    lightColor = program.Uniform("u_lightColor");
    lightSpot = program.Uniform("u_lightSpot");
    shadowLight = program.Uniform("u_shadowLight");
    shadowStrength = program.Uniform("u_shadowStrength");
    shadowTexel = program.Uniform("u_shadowTexel");
    fogMode = program.Uniform("u_fogMode");
    fogParams = program.Uniform("u_fogParams");
    fogColor = program.Uniform("u_fogColor");
    eye = program.Uniform("u_eye");
    minCoverage = program.Uniform("u_minCoverage");
    rayShape = program.Uniform("u_rayShape");
    glUseProgram(program.id());
    program.SetSampler("u_mainTex", 0);
    program.SetSampler("u_shadowMap", 1);
    return true;
  }
};

// A soft round spot: the default particle texture.
std::shared_ptr<Texture2D> MakeParticleTexture() {
  constexpr int kSize = 64;
  auto texture = std::make_shared<Texture2D>(kSize, kSize);
  texture->SetName("Default-Particle");
  texture->wrapMode = TextureWrapMode::Clamp;
  std::vector<uint8_t> rgba(kSize * kSize * 4);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float dx = (x + 0.5f) / kSize * 2 - 1, dy = (y + 0.5f) / kSize * 2 - 1;
      const float d = std::min(std::sqrt(dx * dx + dy * dy), 1.0f);
      const float a = (1 - d) * (1 - d) * (3 - 2 * (1 - d)) * (1 - d) + 0 * d;
      uint8_t* p = &rgba[(y * kSize + x) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 255 + 0.5f);
    }
  texture->SetPixels(rgba);
  return texture;
}

}  // namespace

struct SceneRenderer::Gpu {
  bool ready = false;
  bool failed = false;
  SceneProgram scene;
  SceneProgram rayCast;  // the world's sphere and cylinder, ray cast (engine/render/ray_cast.h)
  GlProgram shadowProgram;
  int shadowViewProjection = -1;
  GlProgram shadowRayProgram;  // the ray-cast shapes in the shadow map
  int shadowRayViewProjection = -1, shadowRayLightDirection = -1, shadowRayShape = -1;
  GlProgram skyProgram;
  int skyInverseViewProjection = -1, skyTop = -1, skyHorizon = -1, skyBottom = -1;
  uint32_t emptyVao = 0;
  uint32_t instanceBuffer = 0;
  size_t instanceBytes = 0;  // the instance buffer's store
  uint32_t shadowFbo = 0, shadowTexture = 0;
  GpuCache cache;
  MeshDetail detail;

  std::shared_ptr<Mesh> quad = CreatePrimitiveMesh(PrimitiveType::Quad);
  std::shared_ptr<Mesh> rayHulls[2] = {CreateRayHull(RayShape::Sphere), CreateRayHull(RayShape::Cylinder)};
  std::shared_ptr<Material> spriteMaterial;
  std::shared_ptr<Material> particleMaterial;
  std::shared_ptr<Texture2D> particleTexture;

  // Per-frame buffers, kept between frames so that a frame allocates nothing.
  // The whole frame is gathered before its first draw (the shadow casters
  // first, then each camera's draws in camera order) and its instances go
  // to the GPU in one upload.
  std::vector<Instance> gathered;  // one gathering's, in scene order
  std::vector<Instance> upload;    // the frame's, in draw order
  std::vector<DrawItem> items;
  std::vector<CameraView> views;      // by camera
  std::vector<size_t> cameraItemEnd;  // where each camera's items end
  std::vector<Camera*> cameras;
  std::vector<Particle> particles;
  std::vector<Light*> lights;
  glm::mat4 shadowMatrix{0};
  float shadowTexelWorld = 0;  // one shadow-map texel in world units
  bool shadowValid = false;

  ~Gpu() {
    if (!ready) return;
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteBuffers(1, &instanceBuffer);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTexture) glDeleteTextures(1, &shadowTexture);
  }

  bool Init() {
    if (ready || failed) return ready;
    std::string error;
    if (!scene.Build("scene", "", error) || !rayCast.Build("ray-cast shapes", kRayCastDefine, error) ||
        !shadowProgram.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error) ||
        !shadowRayProgram.Build(
            "ray-cast shadow", std::string(kRayCastDefine) + shaders::kShadowVertex,
            std::string(kRayCastDefine) + shaders::kRayCastFunctions + shaders::kShadowFragment, error) ||
        !skyProgram.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error)) {
      Log::Error("Renderer: " + error);
      failed = true;
      return false;
    }
    shadowViewProjection = shadowProgram.Uniform("u_viewProjection");
    shadowRayViewProjection = shadowRayProgram.Uniform("u_viewProjection");
    shadowRayLightDirection = shadowRayProgram.Uniform("u_lightDirection");
    shadowRayShape = shadowRayProgram.Uniform("u_rayShape");
    skyInverseViewProjection = skyProgram.Uniform("u_inverseViewProjection");
    skyTop = skyProgram.Uniform("u_skyTop");
    skyHorizon = skyProgram.Uniform("u_skyHorizon");
    skyBottom = skyProgram.Uniform("u_skyBottom");
    glGenVertexArrays(1, &emptyVao);
    glGenBuffers(1, &instanceBuffer);

    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowMapSize, kShadowMapSize, 0,
                 GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTexture, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    spriteMaterial = std::make_shared<Material>("Sprites/Default");
    spriteMaterial->SetName("Sprites-Default");
    spriteMaterial->SetColor(Color::White());
    particleTexture = MakeParticleTexture();
    particleMaterial = std::make_shared<Material>("Particles/Standard Unlit");
    particleMaterial->SetName("Default-Particle");
    particleMaterial->SetColor(Color::White());
    particleMaterial->SetMainTexture(particleTexture);
    ready = true;
    return true;
  }

  void UploadInstances() {
    const size_t bytes = upload.size() * sizeof(Instance);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    StreamBufferData(GL_ARRAY_BUFFER, instanceBytes, upload.data(), bytes);
  }

  // Points the mesh's instance attributes at `first` in the instance buffer.
  void BindInstances(const GpuMesh& mesh, size_t first) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const size_t base = first * sizeof(Instance);
    for (int i = 0; i < 7; ++i) {
      const GLuint location = static_cast<GLuint>(3 + i);
      glEnableVertexAttribArray(location);
      glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                            reinterpret_cast<void*>(base + static_cast<size_t>(i) * 4 * sizeof(float)));
      glVertexAttribDivisor(location, 1);
    }
  }
};

SceneRenderer::SceneRenderer(World& world) : world_(world) {}
SceneRenderer::~SceneRenderer() = default;

GpuCache& SceneRenderer::cache() {
  if (!gpu_) gpu_ = std::make_unique<Gpu>();
  return gpu_->cache;
}

namespace {

Vector4 ColorVector(const Color& c) { return {c.r, c.g, c.b, c.a}; }

Color FindColor(const Renderer& r, int id, Color fallback) {
  const ShaderValue* v = r.FindProperty(id);
  return v && v->kind == ShaderValueKind::Color ? v->color() : fallback;
}

struct Gatherer {
  SceneRenderer::Gpu& gpu;
  const RenderState& state;
  const CameraView* view;  // null: gathering shadow casters
  const Frustum& frustum;
  const Quaternion cameraRotation;
  // Pixels (texels of the shadow map) per world unit; for a perspective
  // view at a depth of one unit.
  float pixelsPerUnit;
  bool perspective;

  void Add(const DrawItem& item) { gpu.items.push_back(item); }

  float PixelsPerUnitAt(const Vector3& center) const {
    if (!perspective) return pixelsPerUnit;
    const float depth = -(view->view * Vector4(center, 1)).z;
    return pixelsPerUnit / std::max(depth, view->camera->nearClipPlane);
  }

  void Mesh(MeshRenderer& renderer) {
    MeshFilter* filter = renderer.GetComponent<MeshFilter>();
    if (!filter || !filter->sharedMesh) return;
    const std::shared_ptr<engine::Mesh>& mesh = filter->sharedMesh;
    const glm::mat4 model = renderer.transform().localToWorldMatrix();
    const Vector3 center = Vector3(model * Vector4(mesh->boundsCenter(), 1));
    const Vector3 scale = renderer.transform().lossyScale();
    const float largestScale = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    const float radius = glm::length(mesh->boundsSize() * 0.5f) * largestScale;
    if (!frustum.SphereVisible(center, radius)) return;
    const Material* material = renderer.sharedMaterial().get();
    if (!material) material = DefaultMaterial().get();
    const Surface surface = DescribeSurface(material);
    const float scalePixels = largestScale * PixelsPerUnitAt(center);
    if (const int shape = RayCast(renderer, *mesh, surface, model, center, radius, scalePixels); shape >= 0) {
      if (const GpuMesh* hull = gpu.cache.Mesh(gpu.rayHulls[shape])) {
        Emit(renderer, *hull, material, surface, model, center, Vector4(1, 1, 0, 0), Color::White(), nullptr,
             shape);
        return;
      }
    }
    const GpuMesh* gpuMesh = gpu.cache.Mesh(gpu.detail.Select(
        state, mesh, scalePixels, view ? kMeshDetailErrorPixels : kShadowDetailErrorTexels));
    if (!gpuMesh) return;
    Emit(renderer, *gpuMesh, material, surface, model, center, Vector4(1, 1, 0, 0), Color::White());
  }

  // The RayShape a camera or the shadow map draws this mesh as by ray
  // casting (ray_cast.h), -1 when it draws the mesh.
  int RayCast(const Renderer& renderer, const engine::Mesh& mesh, const Surface& surface,
              const glm::mat4& model, const Vector3& center, float radius, float scalePixels) const {
    const std::optional<PrimitiveType> round = SharedRoundPrimitive(state, &mesh);
    if (!round) return -1;
    const RayShape shape = *round == PrimitiveType::Sphere ? RayShape::Sphere : RayShape::Cylinder;
    if (surface.alpha != AlphaMode::Opaque || surface.twoSided) return -1;
    if (!view) {
      // The sun's rays are parallel: only the map's near plane may cut the box.
      const Vector4& nearPlane = frustum.planes[4];
      if (0.5f * scalePixels < kShadowRayCastMinRadiusTexels ||
          glm::dot(Vector3(nearPlane), center) + nearPlane.w <= radius)
        return -1;
      return RayCastVisibleFromOutside(shape, model, Vector3(0), false) ? static_cast<int>(shape) : -1;
    }
    if (0.5f * scalePixels < kRayCastMinRadiusPixels) return -1;
    if (renderer.ResolveTexture(ShaderIds::MainTex())) return -1;
    const float depth = -(view->view * Vector4(center, 1)).z;
    if (depth - radius <= view->camera->nearClipPlane) return -1;
    return RayCastVisibleFromOutside(shape, model, view->position, perspective) ? static_cast<int>(shape)
                                                                                : -1;
  }

  void Sprite(SpriteRenderer& renderer) {
    if (!renderer.sprite || !renderer.sprite->texture()) return;
    const engine::Sprite& sprite = *renderer.sprite;
    const Vector2 size = sprite.size();
    const Vector2 pivot = sprite.pivot();
    // The quad is 1×1 around its centre: scale it to the sprite, move the pivot to the origin.
    glm::mat4 local = glm::translate(glm::mat4(1), Vector3((Vector2(0.5f) - pivot) * size, 0));
    local = glm::scale(
        local, Vector3(size.x * (renderer.flipX ? -1.f : 1.f), size.y * (renderer.flipY ? -1.f : 1.f), 1));
    const glm::mat4 model = renderer.transform().localToWorldMatrix() * local;
    const Vector3 center = Vector3(model * Vector4(0, 0, 0, 1));
    const Vector3 scale = renderer.transform().lossyScale();
    const float radius = glm::length(size) * std::max({std::fabs(scale.x), std::fabs(scale.y), 1e-3f});
    if (!frustum.SphereVisible(center, radius)) return;
    const GpuMesh* quad = gpu.cache.Mesh(gpu.quad);
    if (!quad) return;
    const Material* material = renderer.sharedMaterial().get();
    if (!material) material = gpu.spriteMaterial.get();
    const Vector2 uvMin = sprite.uvMin(), uvMax = sprite.uvMax();
    // The quad's texture coordinates run 0..1 with u growing to the right as seen by the camera.
    const Vector4 uvRect(uvMax.x - uvMin.x, uvMax.y - uvMin.y, uvMin.x, uvMin.y);
    Emit(renderer, *quad, material, DescribeSurface(material), model, center, uvRect, renderer.color,
         &sprite.texture());
  }

  void Particles(ParticleSystemRenderer& renderer) {
    if (!view) return;  // particles cast no shadows
    ParticleSystem* system = renderer.GetComponent<ParticleSystem>();
    if (!system || system->particleCount() == 0) return;
    const GpuMesh* quad = gpu.cache.Mesh(gpu.quad);
    if (!quad) return;
    if (gpu.particles.size() < static_cast<size_t>(system->maxParticles()))
      gpu.particles.resize(static_cast<size_t>(system->maxParticles()));
    const int count = system->GetParticles(gpu.particles);
    const Material* material = renderer.sharedMaterial().get();
    if (!material) material = gpu.particleMaterial.get();
    const Surface surface = DescribeSurface(material);
    const std::shared_ptr<Texture2D> texture = material->mainTexture();
    const Color tint = LinearColor(FindColor(renderer, ShaderIds::Color(), Color::White()));
    const bool local = system->simulationSpace == ParticleSimulationSpace::Local;
    const glm::mat4 toWorld = renderer.transform().localToWorldMatrix();
    const glm::mat4 facing = glm::mat4_cast(cameraRotation);
    const uint32_t first = static_cast<uint32_t>(gpu.gathered.size());
    for (int i = 0; i < count; ++i) {
      const Particle& p = gpu.particles[static_cast<size_t>(i)];
      const Vector3 position = local ? Vector3(toWorld * Vector4(p.position, 1)) : p.position;
      glm::mat4 model = glm::translate(glm::mat4(1), position) * facing;
      model = glm::rotate(model, glm::radians(p.rotation), Vector3(0, 0, 1));
      const float size = p.size * renderer.sizeScale;
      model = glm::scale(model, Vector3(size, size, size));
      const Color c = LinearColor(p.color);
      gpu.gathered.push_back({model, Vector4(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a),
                              Vector4(0), Vector4(1, 1, 0, 0)});
    }
    const Vector3 center = renderer.transform().position();
    Add({quad, material, gpu.cache.Texture(texture), surface, glm::distance(center, view->position), first,
         static_cast<uint32_t>(count), renderer.sortingOrder, false, -1});
  }

  // `surface` describes `material`.
  void Emit(Renderer& renderer, const GpuMesh& mesh, const Material* material, const Surface& surface,
            const glm::mat4& model, const Vector3& center, const Vector4& uvRect, const Color& tint,
            const std::shared_ptr<Texture2D>* textureOverride = nullptr, int rayShape = -1) {
    if (!view && (!renderer.castShadows || surface.transparent())) return;
    static const int kEmission = Shader::PropertyToID("_EmissionColor");
    const Color base = FindColor(renderer, ShaderIds::Color(), Color::White());
    const Color color = LinearColor({base.r * tint.r, base.g * tint.g, base.b * tint.b, base.a * tint.a});
    const Color emission = LinearColor(FindColor(renderer, kEmission, Color::Black()));
    std::shared_ptr<Texture2D> texture =
        textureOverride ? *textureOverride : renderer.ResolveTexture(ShaderIds::MainTex());
    const uint32_t first = static_cast<uint32_t>(gpu.gathered.size());
    gpu.gathered.push_back({model, ColorVector(color),
                            Vector4(emission.r, emission.g, emission.b, renderer.receiveShadows ? 1.f : 0.f),
                            uvRect});
    Add({&mesh, material, view ? gpu.cache.Texture(texture) : 0u, surface,
         view ? glm::distance(center, view->position) : 0.f, first, 1, renderer.sortingOrder,
         renderer.castShadows, static_cast<int8_t>(rayShape)});
  }
};

// Appends the draws of one view (a camera's, or with no view the shadow
// casters seen by `frustum`) to the frame's items, sorted, and their
// instances to the frame's upload. `pixelsPerUnit` as the gatherer's.
void Gather(SceneRenderer::Gpu& gpu, const RenderState& state, const CameraView* view, const Frustum& frustum,
            int cullingMask, float pixelsPerUnit) {
  const size_t begin = gpu.items.size();
  gpu.gathered.clear();
  const bool perspective = view && view->projection[3][3] == 0;
  Gatherer g{gpu,
             state,
             view,
             frustum,
             view ? view->camera->transform().rotation() : Quaternion(1, 0, 0, 0),
             pixelsPerUnit,
             perspective};
  for (Renderer* r : state.renderers.items()) {
    if (!r->isActiveAndEnabled()) continue;
    if (!(cullingMask & (1 << r->gameObject().layer()))) continue;
    if (auto* mesh = dynamic_cast<MeshRenderer*>(r)) g.Mesh(*mesh);
    else if (auto* sprite = dynamic_cast<SpriteRenderer*>(r)) g.Sprite(*sprite);
    else if (auto* particles = dynamic_cast<ParticleSystemRenderer*>(r)) g.Particles(*particles);
  }
  // Opaque first (by queue, then grouped into batches), blended after, far to near.
  const auto first = gpu.items.begin() + static_cast<std::ptrdiff_t>(begin);
  std::sort(first, gpu.items.end(), [](const DrawItem& a, const DrawItem& b) {
    if (a.surface.queue != b.surface.queue) return a.surface.queue < b.surface.queue;
    if (a.surface.transparent()) {
      if (a.sortingOrder != b.sortingOrder) return a.sortingOrder < b.sortingOrder;
      if (a.distance != b.distance) return a.distance > b.distance;
      return a.first < b.first;
    }
    if (a.surface.alpha != b.surface.alpha) return a.surface.alpha < b.surface.alpha;
    // The ray-cast shapes together: a change of program costs a software
    // renderer more than the order of materials saves.
    if (a.rayShape != b.rayShape) return a.rayShape < b.rayShape;
    if (a.material != b.material) return a.material < b.material;
    if (a.mesh != b.mesh) return a.mesh < b.mesh;
    if (a.texture != b.texture) return a.texture < b.texture;
    return a.first < b.first;
  });
  // Instances in draw order, so each batch is one contiguous range.
  for (auto item = first; item != gpu.items.end(); ++item) {
    const uint32_t at = static_cast<uint32_t>(gpu.upload.size());
    gpu.upload.insert(gpu.upload.end(), gpu.gathered.begin() + item->first,
                      gpu.gathered.begin() + item->first + item->count);
    item->first = at;
  }
}

// Back faces culled unless the surface is two-sided; `bound` holds the
// setting in force (-1: none yet), so a run of like items sets it once.
void SetCulling(bool twoSided, int& bound) {
  if (static_cast<int>(twoSided) == bound) return;
  if (twoSided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  bound = twoSided;
}

void SetBlend(AlphaMode mode) {
  switch (mode) {
    case AlphaMode::Opaque:
    case AlphaMode::Cutout:
      glDisable(GL_BLEND);
      glDepthMask(GL_TRUE);
      break;
    case AlphaMode::Blend:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      glDepthMask(GL_FALSE);
      break;
    case AlphaMode::Additive:
      glEnable(GL_BLEND);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
      glDepthMask(GL_FALSE);
      break;
  }
}

// Binds the whole target and clears it to black, sRGB writes on.
void ClearTarget(RenderTarget& target) {
  target.Bind();
  glEnable(GL_FRAMEBUFFER_SRGB);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

CameraView MakeView(Camera& camera, int targetWidth, int targetHeight) {
  CameraView v;
  v.camera = &camera;
  const Vector4 r = glm::clamp(camera.rect, Vector4(0), Vector4(1));
  v.x = static_cast<int>(std::lround(r.x * targetWidth));
  v.y = static_cast<int>(std::lround(r.y * targetHeight));
  v.width = std::max(1, static_cast<int>(std::lround(std::min(r.z, 1 - r.x) * targetWidth)));
  v.height = std::max(1, static_cast<int>(std::lround(std::min(r.w, 1 - r.y) * targetHeight)));
  v.view = camera.worldToCameraMatrix();
  v.projection = camera.projectionMatrix(static_cast<float>(v.width) / static_cast<float>(v.height));
  v.viewProjection = v.projection * v.view;
  v.position = camera.transform().position();
  return v;
}

// The sun's light-space matrix, fitted around the slice of the main camera's
// view that shadows reach, snapped to shadow-map texels so that shadows do
// not shimmer as the camera moves.
glm::mat4 FitShadow(const Light& sun, const CameraView& main, float distance, float& texelWorld) {
  const Camera& cam = *main.camera;
  const float nearZ = cam.nearClipPlane, farZ = std::min(cam.farClipPlane, std::max(distance, nearZ + 0.1f));
  const glm::mat4 inverse = glm::inverse(cam.projectionMatrix(float(main.width) / float(main.height)));
  const glm::mat4 toWorld = glm::inverse(main.view);
  Vector3 corners[8];
  int n = 0;
  for (float z : {nearZ, farZ})
    for (float y : {-1.f, 1.f})
      for (float x : {-1.f, 1.f}) {
        // A point of the view at camera-space depth z (OpenGL cameras look down −z).
        const Vector4 clip =
            cam.projectionMatrix(float(main.width) / float(main.height)) * Vector4(0, 0, -z, 1);
        Vector4 p = inverse * Vector4(x, y, clip.z / clip.w, 1);
        p /= p.w;
        corners[n++] = Vector3(toWorld * p);
      }
  Vector3 center(0);
  for (const Vector3& c : corners) center += c / 8.f;
  float radius = 0;
  for (const Vector3& c : corners) radius = std::max(radius, glm::distance(c, center));
  radius = std::ceil(radius * 16) / 16;
  const Vector3 dir = glm::normalize(sun.transform().forward());
  const Vector3 up = std::fabs(dir.y) > 0.99f ? Vector3(0, 0, 1) : Vector3(0, 1, 0);
  glm::mat4 view = glm::lookAt(Vector3(0), dir, up);
  // Snap the centre to whole texels in light space.
  const float texel = 2 * radius / kShadowMapSize;
  texelWorld = texel;
  Vector3 lc = Vector3(view * Vector4(center, 1));
  lc.x = std::floor(lc.x / texel) * texel;
  lc.y = std::floor(lc.y / texel) * texel;
  const glm::mat4 projection = glm::ortho(lc.x - radius, lc.x + radius, lc.y - radius, lc.y + radius,
                                          -lc.z - radius - kShadowCasterReach, -lc.z + radius);
  return projection * view;
}

}  // namespace

void SceneRenderer::Render(RenderTarget& target, CameraPassListener* listener) {
  if (!gpu_) gpu_ = std::make_unique<Gpu>();
  Gpu& gpu = *gpu_;
  stats_ = SceneRenderStats{};
  const bool ready = gpu.Init();  // binds objects of its own: before the target
  if (!ready) {
    target.Bind();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    return;
  }
  RenderState& state = world_.Service<RenderState>();
  const RenderSettingsData& settings = state.settings;

  gpu.cameras.clear();
  for (const Ref<Camera>& ref : state.cameras)
    if (Camera* c = ref.get(); c && c->isActiveAndEnabled()) gpu.cameras.push_back(c);
  // By depth, keeping the enabling order of equals (an insertion sort: a
  // stable sort would take a buffer from the heap every frame).
  for (size_t i = 1; i < gpu.cameras.size(); ++i)
    for (size_t j = i; j > 0 && gpu.cameras[j]->depth < gpu.cameras[j - 1]->depth; --j)
      std::swap(gpu.cameras[j], gpu.cameras[j - 1]);
  stats_.cameras = static_cast<int>(gpu.cameras.size());
  glDisable(GL_SCISSOR_TEST);
  if (gpu.cameras.empty()) {
    ClearTarget(target);
    return;
  }

  // Lights: the sun first, then the other enabled lights, up to the limit.
  Light* sun = RenderSettings::Sun();
  gpu.lights.clear();
  if (sun && sun->isActiveAndEnabled()) gpu.lights.push_back(sun);
  for (Light* l : state.lights.items())
    if (l != sun && l->isActiveAndEnabled() && static_cast<int>(gpu.lights.size()) < shaders::kMaxLights)
      gpu.lights.push_back(l);

  // The whole frame is gathered first: the shadow casters, fitted to the
  // main camera (else the first), then each camera's draws. One walk over
  // the scene right after the update finds it still in the caches (after a
  // software renderer's binning it would not be), and one upload serves
  // every pass.
  const double gatherStart = ThreadCpuSeconds();
  gpu.items.clear();
  gpu.upload.clear();
  gpu.views.clear();
  gpu.cameraItemEnd.clear();
  const bool shadows =
      sun && sun->isActiveAndEnabled() && sun->shadows != LightShadows::None && sun->shadowStrength > 0;
  glm::mat4 lightMatrix{1};
  float texelWorld = 0;
  if (shadows) {
    Camera* main = Camera::main();
    if (!main) main = gpu.cameras.front();
    const CameraView mainView = MakeView(*main, target.width(), target.height());
    lightMatrix = FitShadow(*sun, mainView, settings.shadowDistance, texelWorld);
    Gather(gpu, state, nullptr, Frustum(lightMatrix), main->cullingMask, texelWorld > 0 ? 1 / texelWorld : 0);
  }
  const size_t shadowItemEnd = gpu.items.size();
  for (Camera* camera : gpu.cameras) {
    gpu.views.push_back(MakeView(*camera, target.width(), target.height()));
    const CameraView& view = gpu.views.back();
    Gather(gpu, state, &view, Frustum(view.viewProjection), camera->cullingMask,
           view.projection[1][1] * static_cast<float>(view.height) * 0.5f);
    gpu.cameraItemEnd.push_back(gpu.items.size());
  }
  gpu.UploadInstances();
  const double shadowStart = ThreadCpuSeconds();
  stats_.gatherMs = (shadowStart - gatherStart) * 1000;

  gpu.shadowValid = false;
  if (shadows) {
    glBindFramebuffer(GL_FRAMEBUFFER, gpu.shadowFbo);
    glViewport(0, 0, kShadowMapSize, kShadowMapSize);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(2.0f, 4.0f);
    // A closed mesh's surface nearest the light faces it, so the faces
    // turned away from the light leave the map as it is: they are culled,
    // as in the camera passes, for single-sided surfaces (a software
    // renderer then bins about half the triangles). The light's view does
    // not mirror the world as a camera's does: front faces reach the map
    // counter-clockwise.
    glFrontFace(GL_CCW);
    const Vector3 lightDirection = glm::normalize(sun->transform().forward());
    glUseProgram(gpu.shadowRayProgram.id());
    glUniformMatrix4fv(gpu.shadowRayViewProjection, 1, GL_FALSE, glm::value_ptr(lightMatrix));
    glUniform3f(gpu.shadowRayLightDirection, lightDirection.x, lightDirection.y, lightDirection.z);
    glUseProgram(gpu.shadowProgram.id());
    glUniformMatrix4fv(gpu.shadowViewProjection, 1, GL_FALSE, glm::value_ptr(lightMatrix));
    int boundTwoSided = -1, boundShape = -1;
    for (size_t i = 0; i < shadowItemEnd;) {
      const DrawItem& item = gpu.items[i];
      size_t j = i + 1;
      while (j < shadowItemEnd && gpu.items[j].mesh == item.mesh &&
             gpu.items[j].surface.twoSided == item.surface.twoSided &&
             gpu.items[j].first == gpu.items[j - 1].first + gpu.items[j - 1].count)
        ++j;
      uint32_t count = 0;
      for (size_t k = i; k < j; ++k) count += gpu.items[k].count;
      SetCulling(item.surface.twoSided, boundTwoSided);
      if (item.rayShape != boundShape) {
        glUseProgram(item.rayShape >= 0 ? gpu.shadowRayProgram.id() : gpu.shadowProgram.id());
        if (item.rayShape >= 0) glUniform1i(gpu.shadowRayShape, item.rayShape);
        boundShape = item.rayShape;
      }
      gpu.BindInstances(*item.mesh, item.first);
      glDrawElementsInstanced(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(count));
      ++stats_.drawCalls;
      stats_.shadowTriangles += static_cast<int>(count) * item.mesh->indexCount / 3;
      i = j;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    const glm::mat4 bias =
        glm::translate(glm::mat4(1), Vector3(0.5f)) * glm::scale(glm::mat4(1), Vector3(0.5f));
    gpu.shadowMatrix = bias * lightMatrix;
    gpu.shadowTexelWorld = texelWorld;
    gpu.shadowValid = true;
    stats_.shadowMap = true;
  }
  // The target is cleared and drawn after the shadow map, in one stretch: a
  // switch of framebuffer between its clear and its draws would make the
  // driver run the clear on its own (a software renderer wakes its threads
  // for it; a tiling GPU stores the cleared target and loads it again).
  const double camerasStart = ThreadCpuSeconds();
  stats_.shadowMs = (camerasStart - shadowStart) * 1000;
  ClearTarget(target);

  const Color ambient = LinearColor(settings.ambientLight);
  const Color fog = LinearColor(settings.fogColor);
  for (size_t c = 0; c < gpu.cameras.size(); ++c) {
    Camera* camera = gpu.cameras[c];
    const CameraView& view = gpu.views[c];
    const size_t itemBegin = c == 0 ? shadowItemEnd : gpu.cameraItemEnd[c - 1];
    const size_t itemEnd = gpu.cameraItemEnd[c];
    glViewport(view.x, view.y, view.width, view.height);
    glScissor(view.x, view.y, view.width, view.height);
    glEnable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    switch (camera->clearFlags) {
      case CameraClearFlags::SolidColor: {
        const Color c = LinearColor(camera->backgroundColor);
        glClearColor(c.r, c.g, c.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      }
      case CameraClearFlags::Skybox:
      case CameraClearFlags::Depth:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
      case CameraClearFlags::Nothing:
        break;
    }
    if (camera->clearFlags == CameraClearFlags::Skybox) {
      glDisable(GL_DEPTH_TEST);
      glDisable(GL_BLEND);
      glUseProgram(gpu.skyProgram.id());
      const glm::mat4 inverse = glm::inverse(view.viewProjection);
      glUniformMatrix4fv(gpu.skyInverseViewProjection, 1, GL_FALSE, glm::value_ptr(inverse));
      const Color top = LinearColor(settings.skyTopColor), horizon = LinearColor(settings.skyHorizonColor),
                  bottom = LinearColor(settings.skyBottomColor);
      glUniform3f(gpu.skyTop, top.r, top.g, top.b);
      glUniform3f(gpu.skyHorizon, horizon.r, horizon.g, horizon.b);
      glUniform3f(gpu.skyBottom, bottom.r, bottom.g, bottom.b);
      glBindVertexArray(gpu.emptyVao);
      glDrawArrays(GL_TRIANGLES, 0, 3);
      ++stats_.drawCalls;
      ++stats_.triangles;
    }

    Vector4 positions[shaders::kMaxLights], colors[shaders::kMaxLights], spots[shaders::kMaxLights];
    int shadowLight = -1;
    for (size_t i = 0; i < gpu.lights.size(); ++i) {
      const Light& l = *gpu.lights[i];
      const Color c = LinearColor(l.color);
      colors[i] = Vector4(Vector3(c.r, c.g, c.b) * l.intensity, l.range);
      const Vector3 forward = glm::normalize(l.transform().forward());
      if (l.type == LightType::Directional) positions[i] = Vector4(-forward, 0);
      else positions[i] = Vector4(l.transform().position(), 1);
      spots[i] =
          Vector4(forward, l.type == LightType::Spot ? std::cos(glm::radians(l.spotAngle * 0.5f)) : -2.f);
      if (gpu.shadowValid && &l == sun) shadowLight = static_cast<int>(i);
    }
    const int fogMode = !settings.fog                              ? 0
                        : settings.fogMode == FogMode::Linear      ? 1
                        : settings.fogMode == FogMode::Exponential ? 2
                                                                   : 3;
    // Rays start at the camera, or run along its view when it is orthographic.
    const Vector4 eye = view.projection[3][3] == 0
                            ? Vector4(view.position, 1)
                            : Vector4(glm::normalize(camera->transform().forward()), 0);
    for (SceneProgram* program : {&gpu.scene, &gpu.rayCast}) {
      SceneProgram& p = *program;
      glUseProgram(p.program.id());
      glUniformMatrix4fv(p.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
      glUniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(gpu.shadowMatrix));
      glUniform1f(p.shadowNormalOffset, gpu.shadowTexelWorld * 1.5f);
      glUniform3f(p.ambient, ambient.r, ambient.g, ambient.b);
      glUniform3f(p.cameraPosition, view.position.x, view.position.y, view.position.z);
      glUniform1i(p.lightCount, static_cast<GLint>(gpu.lights.size()));
      glUniform4fv(p.lightPosition, shaders::kMaxLights, glm::value_ptr(positions[0]));
      glUniform4fv(p.lightColor, shaders::kMaxLights, glm::value_ptr(colors[0]));
      glUniform4fv(p.lightSpot, shaders::kMaxLights, glm::value_ptr(spots[0]));
      glUniform1i(p.shadowLight, shadowLight);
      glUniform1f(p.shadowStrength, sun ? std::clamp(sun->shadowStrength, 0.f, 1.f) : 0.f);
      glUniform2f(p.shadowTexel, 1.f / kShadowMapSize, 1.f / kShadowMapSize);
      glUniform1i(p.fogMode, fogMode);
      glUniform3f(p.fogParams, settings.fogStartDistance, settings.fogEndDistance, settings.fogDensity);
      glUniform3f(p.fogColor, fog.r, fog.g, fog.b);
      glUniform4f(p.eye, eye.x, eye.y, eye.z, eye.w);
      // Without samples to keep, a rim pixel is drawn when its centre is covered.
      glUniform1f(p.minCoverage, target.samples() > 1 ? 0.f : 0.5f);
    }
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, gpu.shadowTexture);
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Meshes wind counter-clockwise seen from the front in the engine's
    // left-handed world; the camera's flip of z to OpenGL's right-handed
    // view space mirrors that, so front faces reach the screen clockwise.
    glFrontFace(GL_CW);
    const Material* boundMaterial = nullptr;
    int boundAlpha = -1, boundTwoSided = -1;
    uint32_t boundTexture = ~0u;
    const SceneProgram* bound = nullptr;
    int boundShape = -1;
    for (size_t i = itemBegin; i < itemEnd;) {
      const DrawItem& item = gpu.items[i];
      size_t j = i + 1;
      uint32_t count = item.count;
      while (j < itemEnd && SameBatch(gpu.items[j], item)) count += gpu.items[j++].count;
      const SceneProgram& p = item.rayShape >= 0 ? gpu.rayCast : gpu.scene;
      if (&p != bound) {
        glUseProgram(p.program.id());
        // A ray-cast shape's coverage of its outline's pixels keeps their
        // samples; the target's alpha stays as it was.
        if (item.rayShape >= 0) {
          glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
          glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        } else {
          glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
          glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        }
        bound = &p;
        boundMaterial = nullptr;
      }
      if (item.material != boundMaterial) {
        glUniform1i(p.lit, item.surface.lit ? 1 : 0);
        glUniform1i(p.alphaMode, item.surface.alpha == AlphaMode::Cutout   ? 1
                                 : item.surface.alpha == AlphaMode::Opaque ? 0
                                                                           : 2);
        glUniform1f(p.cutoff, item.surface.cutoff);
        glUniform1f(p.glossiness, std::clamp(item.surface.glossiness, 0.f, 1.f));
        boundMaterial = item.material;
      }
      if (static_cast<int>(item.surface.alpha) != boundAlpha) {
        SetBlend(item.surface.alpha);
        boundAlpha = static_cast<int>(item.surface.alpha);
      }
      SetCulling(item.surface.twoSided, boundTwoSided);
      if (item.texture != boundTexture) {
        glBindTexture(GL_TEXTURE_2D, item.texture);
        boundTexture = item.texture;
      }
      if (item.rayShape >= 0 && item.rayShape != boundShape) {
        glUniform1i(p.rayShape, item.rayShape);
        boundShape = item.rayShape;
      }
      gpu.BindInstances(*item.mesh, item.first);
      glDrawElementsInstanced(GL_TRIANGLES, item.mesh->indexCount, GL_UNSIGNED_INT, nullptr,
                              static_cast<GLsizei>(count));
      ++stats_.drawCalls;
      stats_.instances += static_cast<int>(count);
      stats_.triangles += static_cast<int>(count) * item.mesh->indexCount / 3;
      i = j;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(0);
    if (listener) listener->AfterCamera(view, target);
  }
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, target.width(), target.height());
  stats_.camerasMs = (ThreadCpuSeconds() - camerasStart) * 1000;
}

}  // namespace engine
