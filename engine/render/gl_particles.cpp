// The particles of the OpenGL backend: every emitter's particles gathered by material
// (particle_batches.h) and uploaded once per frame as one instance stream; each camera then
// draws each material in one instanced call, after its transparent meshes, with the depth
// test on and depth writes off. The quads are turned to the camera in the vertex shader.
#include <cstddef>

#include "engine/render/gl_backend.h"
#include "engine/render/gl_shaders.h"

namespace km {

namespace {

// A round puff faces the camera; a streak lies along its axis, as wide as its size across.
// "alpha" particles are lit by the sky and the sun (no shadow: they are small and soft),
// "additive" ones shine; both fade into the fog.
const char* const kParticleVertex = R"(
layout(location = 0) in vec4 aCentre;  // xyz, size
layout(location = 1) in vec3 aAxis;
layout(location = 2) in vec4 aColor;
uniform float uAdditive;
out vec2 vCorner;
out vec4 vColor;
void main() {
  int i = gl_VertexID;
  vec2 c = vec2((i & 1) != 0 ? 1.0 : -1.0, (i & 2) != 0 ? 1.0 : -1.0);
  vec3 toCam = uCameraPos - aCentre.xyz;
  float dist = length(toCam);
  toCam /= max(dist, 1e-4);
  vec3 side = abs(toCam.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
  vec3 right = normalize(cross(side, toCam));
  vec3 up = cross(toCam, right);
  float halfSize = aCentre.w * 0.5;
  vec3 p;
  vec3 across = cross(aAxis, toCam);
  float acrossLen = length(across);
  if (acrossLen > 1e-5) {
    p = aCentre.xyz + aAxis * (c.y * 0.5) + across / acrossLen * (c.x * halfSize);
  } else {
    p = aCentre.xyz + (right * c.x + up * c.y) * halfSize;
  }
  float fog = clamp((dist - uFogRange.x) * uFogRange.y, 0.0, 1.0);
  fog = fog * fog * (3.0 - 2.0 * fog);
  vec3 rgb = aColor.rgb;
  if (uAdditive < 0.5) {
    vec3 light = uAmbientSky * 1.1 + uSunColor * 0.55;
    rgb = mix(rgb * sqrt(light), uFogColor, fog);
    vColor = vec4(rgb * uExposure, aColor.a);
  } else {
    vColor = vec4(rgb * uExposure, aColor.a * (1.0 - fog));
  }
  vCorner = c;
  gl_Position = uViewProj * vec4(p, 1.0);
}
)";

const char* const kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  // Soft round edges: full in the middle, gone at the quad's inscribed circle.
  float r2 = dot(vCorner, vCorner);
  float a = clamp(1.0 - r2, 0.0, 1.0);
  fragColor = vec4(vColor.rgb, vColor.a * a * a);
}
)";

bool LayerDrawn(int mask, int layer) {
  return mask == -1 || (layer >= 0 && layer < 32 && ((unsigned(mask) >> layer) & 1u));
}
}  // namespace

bool GlRenderBackend::InitParticles(std::string& error) {
  particleProgram_ = Prepare(gl::BuildProgram(kParticleVertex, kParticleFragment, error));
  if (!particleProgram_) {
    error = "the particle shader: " + error;
    return false;
  }
  particleAdditiveLoc_ = glGetUniformLocation(particleProgram_, "uAdditive");
  glGenVertexArrays(1, &particleVao_);
  glGenBuffers(1, &particleVbo_);
  state_.BindVertexArray(particleVao_);
  state_.BindArrayBuffer(particleVbo_);
  for (GLuint a : {0u, 1u, 2u}) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  state_.BindVertexArray(0);
  return true;
}

void GlRenderBackend::DeleteParticles() {
  if (particleProgram_) glDeleteProgram(particleProgram_);
  glDeleteVertexArrays(1, &particleVao_);
  glDeleteBuffers(1, &particleVbo_);
}

void GlRenderBackend::UploadParticles(Engine& engine) {
  particles_.Gather(engine);
  const size_t total = particles_.Instances();
  if (total == 0) return;
  const size_t bytes = total * sizeof(ParticleInstance);
  state_.BindArrayBuffer(particleVbo_);
  // New storage each frame (the frame before may still be drawn from the old one), grown
  // in steps so the driver can recycle it.
  if (bytes > particleCapacity_) particleCapacity_ = bytes + bytes / 2;
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(particleCapacity_), nullptr, GL_STREAM_DRAW);
  size_t at = 0;
  for (size_t i = 0; i < particles_.Count(); ++i) {
    const auto& b = particles_.Batches()[i];
    const size_t n = b.instances.size() * sizeof(ParticleInstance);
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(at), GLsizeiptr(n), b.instances.data());
    at += n;
  }
}

void GlRenderBackend::DrawParticles(const CameraPlan& plan, FrameStats& stats) {
  if (particles_.Count() == 0) return;
  state_.Enable(GL_BLEND, true);
  state_.DepthMask(false);
  state_.Enable(GL_CULL_FACE, false);
  state_.UseProgram(particleProgram_);
  state_.BindVertexArray(particleVao_);
  state_.BindArrayBuffer(particleVbo_);
  size_t first = 0;
  for (size_t i = 0; i < particles_.Count(); ++i) {
    const auto& b = particles_.Batches()[i];
    const size_t n = b.instances.size();
    const size_t base = first * sizeof(ParticleInstance);
    first += n;
    if (!LayerDrawn(plan.cam->cullingMask, b.layer)) continue;
    if (b.additive) state_.BlendFunc(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    else state_.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUniform1f(particleAdditiveLoc_, b.additive ? 1.0f : 0.0f);
    const GLsizei stride = sizeof(ParticleInstance);
    auto at = [&](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, centre)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, axis)));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(ParticleInstance, rgba)));
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(n));
    ++stats.drawCalls, ++stats.particleDraws;
    stats.triangles += int(n) * 2;
  }
  state_.DepthMask(true);
  state_.Enable(GL_BLEND, false);
}

}  // namespace km
