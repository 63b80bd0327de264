/*
 * Remembers what each GL setter last sent and drops a call whose arguments match. A setter
 * compares its arguments with the stored copy, returns on a match, and otherwise stores them and
 * calls GL. The copy is never read back from the context, so it holds only while changes pass
 * through here or are followed by a forget. The two kinds of texture binding keep separate slots
 * but share the one active unit.
 */
#pragma once
// The GL state the backend last set, so a call is made only when a value changes (every GL
// call costs driver time; a ride frame is a few hundred draws). Only the backend touches the
// context's state; Forget() after anything else might have.
#include <epoxy/gl.h>

namespace km::gl {

class State {
 public:
  // Resets the copy alone: no GL call is made and the context keeps its values, so setters issue
  // their calls again when next used.
  void Forget() { *this = State{}; }

  void Enable(GLenum cap, bool on) {
    int i = Index(cap);
    if (caps_[i] == int(on)) return;
    caps_[i] = int(on);
    on ? glEnable(cap) : glDisable(cap);
  }
  void DepthMask(bool on) {
    if (depthMask_ == int(on)) return;
    depthMask_ = int(on);
    glDepthMask(on ? GL_TRUE : GL_FALSE);
  }
  void DepthFunc(GLenum f) {
    if (depthFunc_ == f) return;
    depthFunc_ = f;
    glDepthFunc(f);
  }
  void FrontFace(GLenum f) {
    if (frontFace_ == f) return;
    frontFace_ = f;
    glFrontFace(f);
  }
  void BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcA, GLenum dstA) {
    if (blend_[0] == srcRgb && blend_[1] == dstRgb && blend_[2] == srcA && blend_[3] == dstA) return;
    blend_[0] = srcRgb, blend_[1] = dstRgb, blend_[2] = srcA, blend_[3] = dstA;
    glBlendFuncSeparate(srcRgb, dstRgb, srcA, dstA);
  }
  void UseProgram(GLuint p) {
    if (program_ == p) return;
    program_ = p;
    glUseProgram(p);
  }
  void BindVertexArray(GLuint v) {
    if (vao_ == v) return;
    vao_ = v;
    glBindVertexArray(v);
  }
  void BindArrayBuffer(GLuint b) {
    // This binding is not part of a vertex array object, so the stored value stays right when
    // BindVertexArray switches.
    if (arrayBuffer_ == b) return;
    arrayBuffer_ = b;
    glBindBuffer(GL_ARRAY_BUFFER, b);
  }
  void BindTexture(int unit, GLuint t) {
    // On a match the active unit is left as it was. Code that needs this unit active must force a
    // real bind, as ReadShadowDepths does by binding 0 first.
    if (textures_[unit] == t) return;
    if (activeUnit_ != unit) {
      activeUnit_ = unit;
      glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    }
    textures_[unit] = t;
    glBindTexture(GL_TEXTURE_2D, t);
  }
  // Texture arrays have their own binding on each unit.
  void BindTextureArray(int unit, GLuint t) {
    if (arrays_[unit] == t) return;
    if (activeUnit_ != unit) {
      activeUnit_ = unit;
      glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    }
    arrays_[unit] = t;
    glBindTexture(GL_TEXTURE_2D_ARRAY, t);
  }
  // A texture was deleted: a new one may get its name.
  void TextureGone(GLuint t) {
    // ~0u rather than 0, so that the next bind on this unit goes through whatever name it brings.
    for (GLuint& b : textures_)
      if (b == t) b = ~0u;
    for (GLuint& b : arrays_)
      if (b == t) b = ~0u;
  }
  void BindFramebuffer(GLuint f) {
    if (framebuffer_ == f) return;
    framebuffer_ = f;
    glBindFramebuffer(GL_FRAMEBUFFER, f);
  }
  void ForgetFramebuffer() { framebuffer_ = ~0u; }
  void Viewport(int x, int y, int w, int h) {
    if (viewport_[0] == x && viewport_[1] == y && viewport_[2] == w && viewport_[3] == h) return;
    viewport_[0] = x, viewport_[1] = y, viewport_[2] = w, viewport_[3] = h;
    glViewport(x, y, w, h);
  }
  void Scissor(int x, int y, int w, int h) {
    if (scissor_[0] == x && scissor_[1] == y && scissor_[2] == w && scissor_[3] == h) return;
    scissor_[0] = x, scissor_[1] = y, scissor_[2] = w, scissor_[3] = h;
    glScissor(x, y, w, h);
  }
  void BindUniformRange(GLuint index, GLuint buffer, GLintptr offset, GLsizeiptr size) {
    // Only indices 0 and 1 have a slot in ranges_.
    Range& r = ranges_[index];
    if (r.buffer == buffer && r.offset == offset && r.size == size) return;
    r = {buffer, offset, size};
    glBindBufferRange(GL_UNIFORM_BUFFER, index, buffer, offset, size);
  }

 private:
  // Slots of caps_. Any capability not listed lands in slot 4, so passing one other than
  // GL_POLYGON_OFFSET_FILL would mix up their stored values.
  static int Index(GLenum cap) {
    switch (cap) {
      case GL_BLEND: return 0;
      case GL_DEPTH_TEST: return 1;
      case GL_CULL_FACE: return 2;
      case GL_SCISSOR_TEST: return 3;
      default: return 4;  // GL_POLYGON_OFFSET_FILL
    }
  }
  struct Range {
    GLuint buffer = ~0u;
    GLintptr offset = -1;
    GLsizeiptr size = -1;
  };
  // -1 equals neither 0 nor 1, so the first Enable reaches GL whether it switches on or off.
  int caps_[5] = {-1, -1, -1, -1, -1};
  int depthMask_ = -1;
  GLenum depthFunc_ = 0, frontFace_ = 0;
  GLenum blend_[4] = {0, 0, 0, 0};
  // 0 is a real binding (nothing bound, or the default framebuffer), so unknown needs another
  // value.
  GLuint program_ = ~0u, vao_ = ~0u, arrayBuffer_ = ~0u, framebuffer_ = ~0u;
  GLuint textures_[4] = {~0u, ~0u, ~0u, ~0u};
  GLuint arrays_[3] = {~0u, ~0u, ~0u};
  int activeUnit_ = -1;
  int viewport_[4] = {-1, -1, -1, -1}, scissor_[4] = {-1, -1, -1, -1};
  Range ranges_[2];
};

}  // namespace km::gl
