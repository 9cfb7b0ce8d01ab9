#pragma once
// The GLSL sources of the engine's programs, written for both OpenGL 3.3
// core and OpenGL ES 3 (gl_program.h prepends the version line).
//
// Colours reach the shaders in linear space (textures through sRGB formats,
// authored colours converted on upload); the render targets store sRGB, so
// blending and lighting happen in linear space and the output is encoded
// once, by the framebuffer.
namespace engine::shaders {

// Lit and unlit meshes, sprites and particles, always drawn instanced. With
// "#define RAY_CAST" in front (and kRayCastFunctions before the fragment
// stages), the ray-cast sphere and cylinder (engine/render/ray_cast.h).
extern const char* const kRayCastFunctions;
extern const char* const kSceneVertex;
extern const char* const kSceneFragment;
// Depth only, for the sun's shadow map (with the same ray-cast variant).
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
// The sky gradient behind everything a Skybox camera draws.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
// The multisample resolve: one triangle over the target that averages each
// pixel's samples (decoded from sRGB by the fetch, so in linear light).
extern const char* const kResolveVertex;
extern const char* const kResolveFragment;
// Interface quads: images (rgba texture) and glyphs (coverage atlas).
extern const char* const kCanvasVertex;
extern const char* const kCanvasFragment;

// Most lights one draw takes (the sun included).
inline constexpr int kMaxLights = 8;

}  // namespace engine::shaders
