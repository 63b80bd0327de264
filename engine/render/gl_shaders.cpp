#include "engine/render/gl_shaders.h"

#include "engine/render/gl_program_cache.h"

#include <vector>

namespace km::gl {

// Variants by define: UNLIT, TEXTURE, DETAIL (the texture scales the colour around mid grey,
// so a detail-textured mesh stays FLAT below and adds one look-up a pixel; every detail
// texture is a layer of one array, named per vertex in merged meshes), SHADOWS, LIGHTS (0, or 1 for up to four point and spot
// lights, counted by uLightCount: one program whatever the count, so no lamp coming into reach
// stalls a ride to compile another). llvmpipe runs
// every branch of a shader, so work a draw does not need is compiled out, not skipped.
// The sun and the ambient light are summed per vertex (exact on flat faces, which most of
// a ride is), and so is the fog (its distances are tens of metres). Lamps and pictures
// are per pixel, and so is the shadow map's look-up.
//
// Most of a ride's pixels are untextured, out of the lamps' reach (FLAT below): their
// colour is finished per vertex twice, in full sun and in full shadow, and a pixel only
// mixes the two by its shadow look-up. The tone curve of a mix is not the mix of the tone
// curves, but the two differ only inside a shadow's one-texel soft edge. Merged meshes are
// cut fine enough (see static_batches.h) to take their lamps per vertex too (VERTEX_LIGHTS).
// The values shared by every draw of a camera pass (binding 0) and those of one draw
// (binding 1), in uniform buffers filled once per frame (see gl_frame_data.h for the C++
// side of the same layout).
const char* const kBlocks = R"(
layout(std140) uniform CameraBlock {
  mat4 uViewProj;
  mat4 uShadowViewProj;
  vec3 uCameraPos;  float uExposure;
  vec3 uSunDir;     float uShadowStrength;  // the way the sunlight travels
  vec3 uSunColor;   float uSkyRadius;       // colour times intensity, linear (0 when no sun)
  vec3 uAmbientSky; float uPad0;            // linear
  vec3 uAmbientGround; float uPad1;         // linear
  vec3 uFogColor;   float uPad2;
  vec2 uFogRange;   vec2 uPad3;             // start, 1 / (end - start)
  vec3 uSkyTop;     float uPad4;
  vec3 uSkyHorizon; float uPad5;
  vec3 uSkyBottom;  float uPad6;
  vec3 uGlowColor;  float uPad7;            // the sun's disc and glow over the sky
};
layout(std140) uniform DrawBlock {
  mat4 uModel;
  mat3 uNormalMat;
  vec4 uColor;
  vec3 uAlbedo;   float uSmoothness;  // uColor in linear terms
  vec3 uEmission; int uTwoSided;
  vec2 uTiling;   int uLightCount; float uDetailLayer;  // its layer in the detail array
  vec4 uLightPos[4];    // xyz, range
  vec4 uLightColor[4];  // rgb times intensity (linear), kind (1 point, 2 spot)
  vec4 uLightDir[4];    // spot direction, cosine of the half cone
};
)";

// The lamps, for both stages of the lit shader (per vertex in FLAT, per pixel otherwise).
const char* const kLampLight = R"(
#if LIGHTS > 0
// The lamps' light at point p with normal n, in linear terms.
vec3 LampLight(vec3 p, vec3 n) {
  vec3 sum = vec3(0.0);
  for (int i = 0; i < uLightCount; ++i) {
    vec3 d = uLightPos[i].xyz - p;
    float dist2 = dot(d, d);
    float range = uLightPos[i].w;
    vec3 li = d * inversesqrt(max(dist2, 1e-8));
    float k = clamp(1.0 - dist2 / (range * range), 0.0, 1.0);
    float att = k * k;
    if (uLightColor[i].w > 1.5) {
      float c = dot(-li, uLightDir[i].xyz);
      att *= smoothstep(uLightDir[i].w, mix(uLightDir[i].w, 1.0, 0.25), c);
    }
    sum += uLightColor[i].rgb * (max(dot(n, li), 0.0) * att);
  }
  return sum;
}
#endif
)";

const char* const kLitVertex = R"(
#define FLAT (!UNLIT && (!TEXTURE || DETAIL) && (LIGHTS == 0 || VERTEX_LIGHTS))
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;  // merged meshes' colours; white for the others
// Merged meshes' emission (rgb) and smoothness (a), added to the draw's (0 for merged
// meshes); 0 for the others.
layout(location = 4) in vec4 aMaterial;
// The same depth whatever the variant: a merged mesh's runs of triangles are drawn by the
// shadowed and the plain one (shadow_split.h), and the road lies on the ground.
invariant gl_Position;
#if TEXTURE && DETAIL
layout(location = 5) in float aLayer;  // merged meshes' detail layers; 0 for the others
flat out float vLayer;
#endif
#if SHADOWS
out vec3 vShadowPos;  // shadow map coordinates, depth biased
#endif
#if FLAT
out vec3 vLit;        // the finished colour in full sun
#if SHADOWS
out vec3 vShadowed;   // and in the shadow
#endif
out float vAlpha;
#if TEXTURE
out vec2 vUv;         // a detail map: the fog goes on after it, per pixel
out float vFog;
#endif
#else
out vec4 vColor;
out float vFog;
#if LIGHTS > 0
out vec3 vWorld;
out vec3 vNormal;
#endif
#if TEXTURE
out vec2 vUv;
#endif
#if SHADOWS
out float vShadowK;   // how much the shadow darkens here (fades out at the map's edge)
#endif
#if !UNLIT
out vec3 vAmbient;
out vec3 vSun;
out vec3 vSpec;
#endif
out vec3 vEmission;
#endif

// The filmic curve and gamma 2 (a multiply and a square root).
vec3 Tone(vec3 x) {
  x = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  return sqrt(x);
}

void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vec3 n = normalize(uNormalMat * aNormal);
  // Fog off is a range beyond anything drawn.
  float fog = clamp((length(uCameraPos - w.xyz) - uFogRange.x) * uFogRange.y, 0.0, 1.0);
  fog = fog * fog * (3.0 - 2.0 * fog);
#if SHADOWS
  // A small push along the normal keeps lit faces from shadowing themselves.
  vec4 sp4 = uShadowViewProj * vec4(w.xyz + n * SHADOW_PUSH, 1.0);
  vec3 sp = sp4.xyz / sp4.w * 0.5 + 0.5;
  vShadowPos = vec3(sp.xy, sp.z - SHADOW_BIAS);
  // Fade out toward the edge of the shadowed area and beyond it.
  vec2 edge = min(sp.xy, 1.0 - sp.xy);
  float shadowK = uShadowStrength * clamp(min(edge.x, edge.y) * 12.0, 0.0, 1.0) * step(sp.z, 1.0);
#endif
#if !UNLIT
  vec3 l = -uSunDir;
  vec3 v = normalize(uCameraPos - w.xyz);
  float ndl = dot(n, l);
  if (uTwoSided != 0 && dot(n, v) < 0.0) { n = -n; ndl = -ndl; }
  ndl = max(ndl, 0.0);
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 sun = uSunColor * ndl;
  float smoothness = uSmoothness + aMaterial.a;
  float gloss = mix(8.0, 96.0, smoothness);
  float specK = mix(0.02, 0.35, smoothness);
  vec3 specular = uSunColor * (specK * pow(max(dot(n, normalize(l + v)), 0.0), gloss) * step(0.0001, ndl));
#endif
#if FLAT && LIGHTS > 0
  ambient += LampLight(w.xyz, n);
#endif
  vec3 emission = uEmission + aMaterial.rgb;
#if FLAT
  vec3 albedo = uAlbedo * (aColor.rgb * aColor.rgb);
#if TEXTURE
  float vertexFog = 0.0;
  vFog = fog;
  vUv = vec2(aUv.x, 1.0 - aUv.y) * uTiling;
#else
  float vertexFog = fog;
#endif
  vLit = mix(Tone(albedo * (ambient + sun) + specular) + emission, uFogColor, vertexFog) * uExposure;
#if SHADOWS
  float s = 1.0 - shadowK;
  vShadowed = mix(Tone(albedo * (ambient + sun * s) + specular * s) + emission, uFogColor, vertexFog) * uExposure;
#endif
  vAlpha = uColor.a * aColor.a;
#else
  vColor = aColor;
  vFog = fog;
#if LIGHTS > 0
  vWorld = w.xyz;
  vNormal = n;
#endif
#if TEXTURE
  // Mesh uvs have v = 0 at the bottom of the picture; pictures are stored top row first.
  vUv = vec2(aUv.x, 1.0 - aUv.y) * uTiling;
#endif
#if SHADOWS
  vShadowK = shadowK;
#endif
#if !UNLIT
  vAmbient = ambient;
  vSun = sun;
  vSpec = specular;
#endif
  vEmission = emission;
#endif
#if TEXTURE && DETAIL
  vLayer = aLayer + uDetailLayer;
#endif
  gl_Position = uViewProj * w;
}
)";

const char* const kLitFragment = R"(
#define FLAT (!UNLIT && (!TEXTURE || DETAIL) && (LIGHTS == 0 || VERTEX_LIGHTS))
#if SHADOWS
in vec3 vShadowPos;
uniform sampler2DShadow uShadowMap;
#endif
out vec4 fragColor;
#if FLAT
in vec3 vLit;
#if SHADOWS
in vec3 vShadowed;
#endif
in float vAlpha;
#if TEXTURE
in vec2 vUv;
in float vFog;
flat in float vLayer;
uniform sampler2DArray uDetail;  // textured FLAT meshes wear a detail texture
#endif

void main() {
#if SHADOWS
  // One bilinear comparison: a texel-wide soft edge.
  vec3 c = mix(vShadowed, vLit, texture(uShadowMap, vShadowPos));
#else
  vec3 c = vLit;
#endif
#if TEXTURE
  // The detail map scales the finished colour (mid grey: unchanged), then the fog.
  c = mix(c * texture(uDetail, vec3(vUv, vLayer)).rgb * 2.0, uFogColor * uExposure, vFog);
#endif
  fragColor = vec4(c, vAlpha);
}
#else
in vec4 vColor;
in float vFog;
#if LIGHTS > 0
in vec3 vWorld;
in vec3 vNormal;
#endif
#if TEXTURE
in vec2 vUv;
#endif
#if SHADOWS
in float vShadowK;
#endif
#if !UNLIT
in vec3 vAmbient;
in vec3 vSun;
in vec3 vSpec;
#endif
in vec3 vEmission;
#if TEXTURE && DETAIL
flat in float vLayer;
uniform sampler2DArray uDetail;
#else
uniform sampler2D uTexture;
#endif

void main() {
#if TEXTURE && DETAIL
  vec4 tex = texture(uDetail, vec3(vUv, vLayer));
#elif TEXTURE
  vec4 tex = texture(uTexture, vUv);
  tex.rgb /= max(tex.a, 1e-4);  // stored premultiplied
#if DETAIL
  tex.rgb *= 2.0;  // a detail map: mid grey leaves the colour as it is
#endif
#else
  const vec4 tex = vec4(1.0);
#endif
  float alpha = uColor.a * vColor.a * tex.a;
  vec3 color;
#if UNLIT
  color = uColor.rgb * vColor.rgb * tex.rgb + vEmission;
#else
#if SHADOWS
  float sh = mix(1.0, texture(uShadowMap, vShadowPos), vShadowK);
#else
  float sh = 1.0;
#endif
  vec3 light = vAmbient + vSun * sh;
#if LIGHTS > 0
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  light += LampLight(vWorld, n);
#endif
  // Gamma 2 (a multiply and a square root) and a filmic curve.
  vec3 x = uAlbedo * (vColor.rgb * vColor.rgb) * (tex.rgb * tex.rgb) * light + vSpec * sh;
  x = clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
  color = sqrt(x) + vEmission;
#endif
  color = mix(color, uFogColor, vFog);
  fragColor = vec4(color * uExposure, alpha);
}
#endif
)";

// Casters come in world space: the merged meshes are, and the moving ones are put there
// each frame into one stream (a single draw).
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPos;
void main() { gl_Position = uShadowViewProj * vec4(aPos, 1.0); }
)";

const char* const kShadowFragment = R"(
void main() {}
)";

// The kept map's depths put back into the map drawn with, over a rectangle the scissor
// bounds: a draw in the shadow pass's own scene, so the driver need not wait for the frame
// still being drawn from that map, as a copy on the processor would.
const char* const kShadowRestoreVertex = R"(
void main() {
  gl_Position = vec4(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0, 0.0, 1.0);
}
)";

const char* const kShadowRestoreFragment = R"(
uniform sampler2D uKeptMap;  // read through a sampler that compares nothing
void main() { gl_FragDepth = texelFetch(uKeptMap, ivec2(gl_FragCoord.xy), 0).r; }
)";

// The sky: a dome of rings around the camera, its gradient worked out per vertex (the rings
// crowd near the horizon, where the gradient is steepest), so its pixels cost almost nothing.
// Drawn after the opaque meshes, just in front of the far plane, where nothing else is.
const char* const kSkyVertex = R"(
layout(location = 0) in vec3 aDir;  // a unit direction
out vec3 vColor;
void main() {
  float up = sqrt(clamp(aDir.y, 0.0, 1.0));
  float down = sqrt(clamp(-aDir.y, 0.0, 1.0));
  vec3 c = aDir.y >= 0.0 ? mix(uSkyHorizon, uSkyTop, up) : mix(uSkyHorizon, uSkyBottom, down);
  vColor = c * uExposure;
  gl_Position = uViewProj * vec4(uCameraPos + aDir * uSkyRadius, 1.0);
  gl_Position.z = 0.9999 * gl_Position.w;
}
)";

const char* const kSkyFragment = R"(
in vec3 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor, 1.0); }
)";

// The sun's disc and glow, added over the sky on a square facing the camera around the
// sun's direction (wide enough that the glow has faded out at its edge).
const char* const kSunVertex = R"(
out vec3 vDir;
void main() {
  // Two triangles: (-1,-1) (1,-1) (-1,1) and (1,-1) (1,1) (-1,1).
  int i = gl_VertexID;
  vec2 corner = vec2((i == 1 || i == 3 || i == 4) ? 1.0 : -1.0, (i == 2 || i == 4 || i == 5) ? 1.0 : -1.0);
  vec3 toSun = -normalize(uSunDir);
  vec3 side = abs(toSun.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  vec3 right = normalize(cross(side, toSun));
  vec3 up = cross(toSun, right);
  vDir = toSun + (right * corner.x + up * corner.y) * 0.7;
  gl_Position = uViewProj * vec4(uCameraPos + vDir * uSkyRadius, 1.0);
  gl_Position.z = 0.9999 * gl_Position.w;
}
)";

const char* const kSunFragment = R"(
in vec3 vDir;
out vec4 fragColor;
void main() {
  float s = max(dot(normalize(vDir), -uSunDir), 0.0);
  // Powers by repeated squaring.
  float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16;
  float s1024 = s32 * s32;
  s1024 *= s1024;
  fragColor = vec4(uGlowColor * ((s1024 * 1.2 + s16 * s8 * 0.18) * uExposure), 1.0);
}
)";

const char* const kCanvasVertex = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const kCanvasFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() {
  // Pictures are stored premultiplied; the tint is not.
  fragColor = texture(uTexture, vUv) * vec4(vColor.rgb * vColor.a, vColor.a);
}
)";

// Untextured quads (panels, bars, frames): the same colour without a look-up, which a
// software rasterizer pays for in every pixel even from a one-texel white picture.
const char* const kCanvasSolidFragment = R"(
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb * vColor.a, vColor.a); }
)";

// The 3D view drawn smaller, brought to the screen's size: each output pixel takes its
// nearest picture pixel, blended with the neighbour only across the last output pixel at
// the seam (sharp edges without the uneven widths of a plain nearest look-up).
const char* const kUpscaleVertex = R"(
out vec2 vUv;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vUv = p * 0.5 + 0.5;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* const kUpscaleFragment = R"(
in vec2 vUv;
out vec4 fragColor;
uniform sampler2D uScene;
uniform vec4 uSize;  // the picture's size, and the output pixels per picture pixel
void main() {
  vec2 texel = vUv * uSize.xy;
  vec2 base = floor(texel);
  vec2 f = texel - base - 0.5;
  vec2 region = vec2(0.5) - 0.5 / uSize.zw;
  f = (f - clamp(f, -region, region)) * uSize.zw + 0.5;
  fragColor = vec4(texture(uScene, (base + f) / uSize.xy).rgb, 1.0);
}
)";

namespace {
bool gEs = false;

GLuint Compile(GLenum kind, const char* src, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    GLint n = 0;
    glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
    std::vector<char> log(size_t(std::max(n, 1)));
    glGetShaderInfoLog(s, n, nullptr, log.data());
    error = std::string(kind == GL_VERTEX_SHADER ? "vertex" : "fragment") + " shader: " + log.data();
    glDeleteShader(s);
    return 0;
  }
  return s;
}
}  // namespace

void UseEsDialect(bool es) { gEs = es; }
bool EsDialect() { return gEs; }

GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error,
                    const std::string& defines, const char* common) {
  // OpenGL ES 3.0 takes the same sources with its own first line and default precisions.
  const std::string head = gEs ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                                 "precision highp sampler2D;\nprecision highp sampler2DShadow;\n"
                                 "precision highp sampler2DArray;\n"
                               : "#version 330 core\n";
  std::string v = head + defines + kBlocks + common + vertex;
  std::string f = head + defines + kBlocks + common + fragment;
  if (GLuint kept = LoadKeptProgram(v, f)) return kept;
  GLuint vs = Compile(GL_VERTEX_SHADER, v.c_str(), error);
  if (!vs) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, f.c_str(), error);
  if (!fs) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  if (KeepingPrograms()) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
  glLinkProgram(p);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = std::string("link: ") + log;
    glDeleteProgram(p);
    return 0;
  }
  KeepProgram(p, v, f);
  return p;
}

}  // namespace km::gl
