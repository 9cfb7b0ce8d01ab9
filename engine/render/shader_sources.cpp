/*
 * Holds the GLSL text of the scene, shadow map, sky, resolve and canvas programs, each a vertex
 * text with its fragment text. The texts carry no #version line, so whoever compiles them puts it
 * in front. Defining RAY_CAST turns the scene and shadow pairs into their ray-cast variants; it
 * must be defined for both stages of a pair, and kRayCastFunctions must then come before the
 * fragment text, which calls RayCast. The scene and shadow vertex texts read the placement's four
 * columns from the same attribute locations, 3 to 6, so one instance layout can feed both.
 */
#include "engine/render/shader_sources.h"

namespace engine::shaders {

// The direction needs no unit length: t counts in lengths of d, so callers can apply it to the
// matching world-space ray unchanged. Sphere, o = (0, 0, -1), d = (0, 0, 1): a = 1, b = -1, inside
// = 0.25, t = 0.5, normal (0, 0, -0.5). A miss still gets a t, because the root is clamped at 0,
// so values near the outline stay usable for derivatives. In the cylinder the 1e-20 limits avoid
// dividing by zero for rays along the axis or level with the ends. From (0, 2, 0) straight down,
// enter = 1 exceeds t0, so the top answers t = 1 with normal (0, 1, 0).
const char* const kRayCastFunctions = R"(
#ifdef RAY_CAST
// Where the ray o + t d, in the shape's own space, first meets shape 0 (the
// sphere of radius 0.5) or 1 (the cylinder of radius 0.5 from y = -1 to 1):
// answers t, with the surface's normal there (not normalised, in the
// shape's space) and `inside`, about how far (in the shape's units) the ray
// passes inside the outline, negative when it misses.
float RayCast(int shape, vec3 o, vec3 d, out vec3 normal, out float inside) {
  if (shape == 0) {
    // |o + t d| = 0.5; the discriminant over a is 0.25 less the squared
    // distance of the ray from the centre.
    float a = dot(d, d), b = dot(o, d);
    inside = (b * b - a * (dot(o, o) - 0.25)) / a;
    float t = (-b - sqrt(max(inside * a, 0.0))) / a;
    normal = o + t * d;
    return t;
  }
  // The round side x² + z² = 0.25 between the planes y = ±1 of the ends.
  float a = max(dot(d.xz, d.xz), 1e-20), b = dot(o.xz, d.xz);
  float side = (b * b - a * (dot(o.xz, o.xz) - 0.25)) / a;
  float h = sqrt(max(side * a, 0.0));
  float t0 = (-b - h) / a, t1 = (-b + h) / a;
  float dy = abs(d.y) > 1e-20 ? d.y : 1e-20;
  float s0 = (-1.0 - o.y) / dy, s1 = (1.0 - o.y) / dy;
  float enter = min(s0, s1), leave = max(s0, s1);
  vec2 atEnter = o.xz + enter * d.xz, atLeave = o.xz + leave * d.xz;
  // The ray meets the solid when it meets the side's outline and the side
  // where it is crossed lies between the ends, or an end is crossed within
  // its circle.
  float ends = max(max(1.0 - abs(o.y + t0 * d.y), 1.0 - abs(o.y + t1 * d.y)),
                   max(0.25 - dot(atEnter, atEnter), 0.25 - dot(atLeave, atLeave)));
  inside = min(side, ends);
  if (t0 >= enter) {
    normal = vec3(o.x + t0 * d.x, 0.0, o.z + t0 * d.z);
    return t0;
  }
  normal = vec3(0.0, -sign(dy), 0.0);
  return enter;
}
#endif
)";

// The outputs must match the fragment text's inputs in name, type and flat. The normal leaves here
// unnormalised: with a scale of 2 along x, the normal (1, 0, 0) becomes 2 × 1 / 4 = 0.5, the
// inverse transpose's answer, and the fragments normalise it. The 1e-12 limit avoids a division by
// zero for an axis scaled to nothing. The ray-cast variant inverts the matrix instead, so its
// placements need a non-zero scale on each axis.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec2 a_uv;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
layout(location = 7) in vec4 i_color;
layout(location = 8) in vec4 i_emission;  // w: receives shadows
layout(location = 9) in vec4 i_uvRect;    // xy scale, zw offset

uniform mat4 u_viewProjection;

// Few values cross to the fragments, and the per-instance ones flat: a
// software renderer sets up every interpolated value of every triangle in
// the submitting thread. The shadow-map position is found per fragment.
out vec3 v_worldPosition;
#ifdef RAY_CAST
// A ray-cast sphere or cylinder: a_position is a corner of the box around
// the shape; the fragments find the surface from the box point's position in
// the shape's own space and the inverse of the placement's linear part
// (whose transpose turns the shape's normal into the world's).
out vec3 v_objectPosition;
flat out mat3 v_toObject;
#else
out vec3 v_normal;
out vec2 v_uv;
#endif
flat out vec4 v_color;
flat out vec4 v_emission;

void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
#ifdef RAY_CAST
  v_objectPosition = a_position;
  v_toObject = inverse(mat3(model));
  vec4 world = model * vec4(v_objectPosition, 1.0);
#else
  vec4 world = model * vec4(a_position, 1.0);
  // The inverse transpose of rotation × scale is the matrix itself over the
  // squared scale: exact for any placement without shear, and far cheaper
  // than inverting per vertex.
  mat3 m = mat3(model);
  vec3 scale2 = vec3(dot(m[0], m[0]), dot(m[1], m[1]), dot(m[2], m[2]));
  v_normal = m * (a_normal / max(scale2, vec3(1e-12)));
  v_uv = a_uv * i_uvRect.xy + i_uvRect.zw;
#endif
  v_worldPosition = world.xyz;
  v_color = i_color;
  v_emission = i_emission;
  gl_Position = u_viewProjection * world;
}
)";

// Coverage is 0.5 on the outline, so a limit of 0.5 keeps pixels more than half inside.
// objectNormal * v_toObject multiplies by the transpose. The light loop stops at eight whatever
// u_lightCount says. A light at half its range has fade 0.9375 and attenuation 0.879 / 3 = 0.29;
// at full range it reaches 0, without a visible edge. A cone with cosine 0.5 fades in up to 0.625.
// Points outside the shadow map count as lit; with 5 of 9 taps lit and strength 0.8, Shadow
// answers 0.64. Linear fog from 10 to 50 keeps 0.75 of the colour at distance 20.
const char* const kSceneFragment = R"(
#define MAX_LIGHTS 8
in vec3 v_worldPosition;
#ifdef RAY_CAST
in vec3 v_objectPosition;
flat in mat3 v_toObject;
uniform mat4 u_viewProjection;
uniform int u_rayShape;  // 0 sphere (radius 0.5), 1 cylinder (radius 0.5, y from -1 to 1)
uniform vec4 u_eye;  // w 1: the camera's position; w 0: the direction it looks in
uniform float u_minCoverage;  // 0 on a multisampled target; 0.5 without samples to cover
#else
in vec3 v_normal;
in vec2 v_uv;
#endif
flat in vec4 v_color;
flat in vec4 v_emission;

uniform sampler2D u_mainTex;
uniform sampler2DShadow u_shadowMap;
uniform mat4 u_shadowMatrix;
uniform float u_shadowNormalOffset;  // world units: keeps lit faces clear of their own shadow
uniform int u_lit;
uniform int u_alphaMode;  // 0 opaque, 1 cut-out, 2 blended
uniform float u_cutoff;
uniform float u_glossiness;
uniform vec3 u_ambient;
uniform vec3 u_cameraPosition;
uniform int u_lightCount;
uniform vec4 u_lightPosition[MAX_LIGHTS];  // w 0: direction towards the light; w 1: position
uniform vec4 u_lightColor[MAX_LIGHTS];     // rgb: colour × intensity; w: range
uniform vec4 u_lightSpot[MAX_LIGHTS];      // xyz: spot axis; w: cosine of the half angle (-2: no cone)
uniform int u_shadowLight;                 // index of the light that casts the shadow map, -1 none
uniform float u_shadowStrength;
uniform vec2 u_shadowTexel;
uniform int u_fogMode;    // 0 none, 1 linear, 2 exponential, 3 exponential squared
uniform vec3 u_fogParams; // start, end, density
uniform vec3 u_fogColor;

layout(location = 0) out vec4 o_color;

float Shadow(vec3 position, vec3 normal) {
  vec4 s = u_shadowMatrix * vec4(position + normal * u_shadowNormalOffset, 1.0);
  vec3 p = s.xyz / s.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float lit = 0.0;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      lit += texture(u_shadowMap, vec3(p.xy + vec2(float(x), float(y)) * u_shadowTexel, p.z));
  return mix(1.0, lit / 9.0, u_shadowStrength);
}

void main() {
#ifdef RAY_CAST
  // The eye's ray through this fragment. `inside` divided by its change
  // from pixel to pixel is the distance from the outline in pixels, so the
  // pixel's coverage: the samples it keeps go by alpha to coverage, and the
  // outline is as smooth as a multisampled one.
  vec3 worldDirection = u_eye.w != 0.0 ? v_worldPosition - u_eye.xyz : u_eye.xyz;
  float inside;
  vec3 objectNormal;
  float t = RayCast(u_rayShape, v_objectPosition, v_toObject * worldDirection, objectNormal, inside);
  float coverage = clamp(0.5 + inside / max(length(vec2(dFdx(inside), dFdy(inside))), 1e-12), 0.0, 1.0);
  if (coverage <= u_minCoverage) discard;
  vec3 worldPosition = v_worldPosition + t * worldDirection;
  vec4 clip = u_viewProjection * vec4(worldPosition, 1.0);
  gl_FragDepth = clamp(0.5 + 0.5 * clip.z / clip.w, 0.0, 1.0);
  vec3 surfaceNormal = normalize(objectNormal * v_toObject);
  vec3 n = surfaceNormal;
  vec4 albedo = v_color;
#else
  vec3 worldPosition = v_worldPosition;
  vec4 albedo = v_color * texture(u_mainTex, v_uv);
  if (u_alphaMode == 1 && albedo.a < u_cutoff) discard;
#endif
  vec3 color = albedo.rgb;
  if (u_lit != 0) {
#ifndef RAY_CAST
    vec3 surfaceNormal = normalize(v_normal);
    vec3 n = gl_FrontFacing ? surfaceNormal : -surfaceNormal;
#endif
    vec3 toEye = normalize(u_cameraPosition - worldPosition);
    float shininess = exp2(10.0 * u_glossiness + 1.0);
    vec3 light = u_ambient;
    vec3 specular = vec3(0.0);
    for (int i = 0; i < MAX_LIGHTS; ++i) {
      if (i >= u_lightCount) break;
      vec3 toLight;
      float attenuation = 1.0;
      if (u_lightPosition[i].w == 0.0) {
        toLight = u_lightPosition[i].xyz;
      } else {
        vec3 l = u_lightPosition[i].xyz - worldPosition;
        float distance = length(l);
        toLight = l / max(distance, 1e-4);
        float x = distance / max(u_lightColor[i].w, 1e-4);
        float fade = clamp(1.0 - x * x * x * x, 0.0, 1.0);
        attenuation = fade * fade / (1.0 + 8.0 * x * x);
        if (u_lightSpot[i].w > -1.5) {
          float c = dot(-toLight, u_lightSpot[i].xyz);
          attenuation *= smoothstep(u_lightSpot[i].w, mix(u_lightSpot[i].w, 1.0, 0.25), c);
        }
      }
      if (i == u_shadowLight && v_emission.w > 0.5) attenuation *= Shadow(worldPosition, surfaceNormal);
      float diffuse = max(dot(n, toLight), 0.0);
      vec3 h = normalize(toLight + toEye);
      float s = diffuse > 0.0 ? pow(max(dot(n, h), 0.0), shininess) * u_glossiness : 0.0;
      light += u_lightColor[i].rgb * diffuse * attenuation;
      specular += u_lightColor[i].rgb * s * attenuation;
    }
    color = color * light + specular;
  }
  color += v_emission.rgb;
  if (u_fogMode != 0) {
    float distance = length(u_cameraPosition - worldPosition);
    float f = 1.0;
    if (u_fogMode == 1) f = (u_fogParams.y - distance) / max(u_fogParams.y - u_fogParams.x, 1e-4);
    else if (u_fogMode == 2) f = exp(-u_fogParams.z * distance);
    else { float e = u_fogParams.z * distance; f = exp(-e * e); }
    color = mix(u_fogColor, color, clamp(f, 0.0, 1.0));
  }
#ifdef RAY_CAST
  o_color = vec4(color, coverage);
#else
  o_color = vec4(color, u_alphaMode == 2 ? albedo.a : 1.0);
#endif
}
)";

// The box point and the light direction are given in both spaces, related by the same placement,
// so the t found in the shape's space also gives the world point. One flat direction per instance
// is enough because it does not depend on the vertex.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 a_position;
layout(location = 3) in vec4 i_model0;
layout(location = 4) in vec4 i_model1;
layout(location = 5) in vec4 i_model2;
layout(location = 6) in vec4 i_model3;
uniform mat4 u_viewProjection;
#ifdef RAY_CAST
// A ray-cast shape in the sun's map: the light's rays run one way, so their
// direction in the shape's space is the instance's.
uniform vec3 u_lightDirection;
out vec3 v_objectPosition;
out vec3 v_worldPosition;
flat out vec3 v_objectDirection;
#endif
void main() {
  mat4 model = mat4(i_model0, i_model1, i_model2, i_model3);
  vec4 world = model * vec4(a_position, 1.0);
#ifdef RAY_CAST
  v_objectPosition = a_position;
  v_worldPosition = world.xyz;
  v_objectDirection = inverse(mat3(model)) * u_lightDirection;
#endif
  gl_Position = u_viewProjection * world;
}
)";

// Without RAY_CAST the rasteriser's own depth stands and just a colour is written. With it, the
// derivatives are taken before the discard, because they compare neighbouring pixels and some of
// those may miss the shape. A depth of 0.5 that changes by 0.001 per pixel is stored as 0.5 +
// 0.002 + 0.00000024, slightly further from the light, which keeps a surface from shadowing
// itself.
const char* const kShadowFragment = R"(
layout(location = 0) out vec4 o_color;
#ifdef RAY_CAST
in vec3 v_objectPosition;
in vec3 v_worldPosition;
flat in vec3 v_objectDirection;
uniform mat4 u_viewProjection;
uniform vec3 u_lightDirection;
uniform int u_rayShape;
#endif
void main() {
#ifdef RAY_CAST
  vec3 normal;
  float inside;
  float t = RayCast(u_rayShape, v_objectPosition, v_objectDirection, normal, inside);
  vec4 clip = u_viewProjection * vec4(v_worldPosition + t * u_lightDirection, 1.0);
  float depth = 0.5 + 0.5 * clip.z / clip.w;
  // The depth a shader writes takes no polygon offset: the same slope-scaled
  // bias as the meshes' (factor 2, 4 units of a 24-bit depth) is added here.
  float slope = max(abs(dFdx(depth)), abs(dFdy(depth)));
  if (inside <= 0.0) discard;
  gl_FragDepth = clamp(depth + 2.0 * slope + 4.0 / 16777216.0, 0.0, 1.0);
#endif
  o_color = vec4(1.0);
}
)";

// Needs no vertex attributes, just a draw of three vertices: ids 0, 1 and 2 give (-1, -1), (3, -1)
// and (-1, 3). Depth lies exactly on the far plane, so against a depth buffer cleared to 1 a
// strict less-than test would reject the sky. Far point minus near point gives the view direction
// for perspective and orthographic cameras alike.
const char* const kSkyVertex = R"(
uniform mat4 u_inverseViewProjection;
out vec3 v_direction;
void main() {
  // One triangle that covers the viewport.
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vec4 far = u_inverseViewProjection * vec4(p, 1.0, 1.0);
  vec4 near = u_inverseViewProjection * vec4(p, -1.0, 1.0);
  v_direction = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The direction is normalised per fragment because interpolation does not keep its length. At 30
// degrees up, y = 0.5 and pow gives 0.66, so the colour is already two thirds of the way to the
// top one. Both branches meet in the horizon colour at y = 0, and -y keeps pow's base from being
// negative.
const char* const kSkyFragment = R"(
in vec3 v_direction;
uniform vec3 u_skyTop;
uniform vec3 u_skyHorizon;
uniform vec3 u_skyBottom;
layout(location = 0) out vec4 o_color;
void main() {
  float y = normalize(v_direction).y;
  vec3 c = y >= 0.0 ? mix(u_skyHorizon, u_skyTop, pow(y, 0.6)) : mix(u_skyHorizon, u_skyBottom, pow(-y, 0.6));
  o_color = vec4(c, 1.0);
}
)";

// The same three-vertex triangle as the sky's, with nothing passed on: the fragments find their
// texel from the window position.
const char* const kResolveVertex = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Averages the samples of the texel at the same pixel coordinates, so source and destination must
// line up pixel for pixel from the origin. One white sample among four black-or-white ones gives
// 0.25. The count is a divisor, so it must be at least 1, and no more than the texture holds.
const char* const kResolveFragment = R"(
uniform highp sampler2DMS u_samples;
uniform int u_sampleCount;
layout(location = 0) out vec4 o_color;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  vec4 sum = vec4(0.0);
  for (int i = 0; i < u_sampleCount; ++i) sum += texelFetch(u_samples, p, i);
  o_color = sum / float(u_sampleCount);
}
)";

// On a target 800 wide, x = 200 becomes 200 / 800 × 2 - 1 = -0.5. With w at 1, u_depth must lie
// between -1 and 1 or the whole draw is clipped away. Clip rectangle and mode are interpolated,
// not flat, so the vertices of a triangle must agree on them.
const char* const kCanvasVertex = R"(
layout(location = 0) in vec2 a_position;  // target pixels, origin bottom-left
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec4 a_color;     // linear
layout(location = 3) in vec4 a_clip;      // target pixels: min x, min y, max x, max y
layout(location = 4) in float a_mode;     // 0 image, 1 glyph
uniform vec2 u_targetSize;
uniform float u_depth;
out vec2 v_uv;
out vec4 v_color;
out vec4 v_clip;
out float v_mode;
void main() {
  v_uv = a_uv;
  v_color = a_color;
  v_clip = a_clip;
  v_mode = a_mode;
  gl_Position = vec4(a_position / u_targetSize * 2.0 - 1.0, u_depth, 1.0);
}
)";

// The clip test takes the lower edges in and leaves the upper ones out. Pixel centres lie at
// halves, so a clip from 10 to 12 keeps 10.5 and 11.5, and rectangles that touch share no pixel. A
// glyph's red channel scales alpha alone and leaves the colour as it is. Fully transparent pixels
// are discarded, so they write no depth either.
const char* const kCanvasFragment = R"(
in vec2 v_uv;
in vec4 v_color;
in vec4 v_clip;
in float v_mode;
uniform sampler2D u_image;
uniform sampler2D u_glyphs;
layout(location = 0) out vec4 o_color;
void main() {
  vec2 p = gl_FragCoord.xy;
  if (p.x < v_clip.x || p.y < v_clip.y || p.x >= v_clip.z || p.y >= v_clip.w) discard;
  vec4 c = v_color;
  if (v_mode < 0.5) c *= texture(u_image, v_uv);
  else c.a *= texture(u_glyphs, v_uv).r;
  if (c.a <= 0.0) discard;
  o_color = c;
}
)";

}  // namespace engine::shaders
