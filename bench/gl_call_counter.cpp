/*
 * Replaces libepoxy's function pointers with small wrappers that add one to a shared counter and
 * pass the call on to the driver. CountGlCalls installs a wrapper for each entry point in its
 * list, and GlCallCount reads the total. A GL function outside that list still works but is not
 * counted. Nothing here sets the counter back to zero, so the calls of one stretch of work are the
 * difference between two readings.
 */
#include "bench/gl_call_counter.h"

#include <epoxy/gl.h>

#include <SDL2/SDL.h>

namespace km::bench {
namespace {

// A plain integer without a lock: the count is exact only while the GL calls come from one thread.
uint64_t gCalls = 0;

// One counting stand-in per entry point, calling the driver's function (asked of SDL: the
// resolver libepoxy starts its pointers at calls through the pointer again).
template <auto* Pointer, class Fn>
struct Counted;
// Splitting the pointer's type gives Call the exact signature of the GL function. The pointer's
// address is part of the template arguments, so glEnable and glDisable, which share a signature,
// still get a separate real and Call.
template <auto* Pointer, class R, class... A>
struct Counted<Pointer, R (*)(A...)> {
  static inline R (*real)(A...) = nullptr;
  static R Call(A... a) {
    ++gCalls;
    return real(a...);
  }
  static void Install(const char* name) {
    if (*Pointer == &Call) return;
    // If SDL finds no such function, libepoxy's pointer stays as it was, so Call never runs with a
    // null real.
    real = reinterpret_cast<R (*)(A...)>(SDL_GL_GetProcAddress(name));
    if (real) *Pointer = &Call;
  }
};

// The argument is used only with # and ##, which keep it from being expanded first; libepoxy
// defines the plain gl names as macros, and the lookup needs the plain name.
#define KM_COUNT(name) Counted<&epoxy_##name, decltype(epoxy_##name)>::Install(#name);

}  // namespace

void CountGlCalls() {
  // Every GL entry point the drawing code calls (grep -o 'gl[A-Z][A-Za-z0-9]*(' engine app game).
  KM_COUNT(glActiveTexture) KM_COUNT(glAttachShader) KM_COUNT(glBindBuffer)
  KM_COUNT(glBindBufferBase) KM_COUNT(glBindBufferRange) KM_COUNT(glBindFramebuffer) KM_COUNT(glBindRenderbuffer)
  KM_COUNT(glBindTexture) KM_COUNT(glBindVertexArray) KM_COUNT(glBlendFunc)
  KM_COUNT(glBlendFuncSeparate) KM_COUNT(glBlitFramebuffer) KM_COUNT(glBufferData)
  KM_COUNT(glBufferSubData) KM_COUNT(glCheckFramebufferStatus) KM_COUNT(glClear)
  KM_COUNT(glClearColor) KM_COUNT(glClearDepthf) KM_COUNT(glClientWaitSync)
  KM_COUNT(glColorMask) KM_COUNT(glCompileShader) KM_COUNT(glCreateProgram)
  KM_COUNT(glCreateShader) KM_COUNT(glDeleteBuffers) KM_COUNT(glDeleteFramebuffers)
  KM_COUNT(glDeleteProgram) KM_COUNT(glDeleteRenderbuffers) KM_COUNT(glDeleteShader)
  KM_COUNT(glDeleteSync) KM_COUNT(glDeleteTextures) KM_COUNT(glDeleteVertexArrays)
  KM_COUNT(glDepthFunc) KM_COUNT(glDepthMask) KM_COUNT(glDisable) KM_COUNT(glDrawArrays)
  KM_COUNT(glDrawBuffers) KM_COUNT(glDrawElements) KM_COUNT(glEnable)
  KM_COUNT(glEnableVertexAttribArray) KM_COUNT(glFenceSync) KM_COUNT(glFinish)
  KM_COUNT(glFlush) KM_COUNT(glFramebufferRenderbuffer) KM_COUNT(glFramebufferTexture2D)
  KM_COUNT(glFrontFace) KM_COUNT(glGenBuffers) KM_COUNT(glGenFramebuffers)
  KM_COUNT(glGenRenderbuffers) KM_COUNT(glGenTextures) KM_COUNT(glGenVertexArrays)
  KM_COUNT(glGenerateMipmap) KM_COUNT(glGetIntegerv) KM_COUNT(glGetProgramInfoLog)
  KM_COUNT(glGetProgramiv) KM_COUNT(glGetShaderInfoLog) KM_COUNT(glGetShaderiv)
  KM_COUNT(glGetString) KM_COUNT(glGetUniformBlockIndex) KM_COUNT(glGetUniformLocation)
  KM_COUNT(glInvalidateFramebuffer) KM_COUNT(glLinkProgram) KM_COUNT(glPixelStorei)
  KM_COUNT(glPolygonOffset) KM_COUNT(glReadBuffer) KM_COUNT(glReadPixels)
  KM_COUNT(glRenderbufferStorage) KM_COUNT(glScissor) KM_COUNT(glShaderSource)
  KM_COUNT(glTexImage2D) KM_COUNT(glTexParameteri) KM_COUNT(glTexSubImage2D)
  KM_COUNT(glUniform1f) KM_COUNT(glUniform1i) KM_COUNT(glUniform2f) KM_COUNT(glUniform3f)
  KM_COUNT(glUniform4f) KM_COUNT(glUniform4fv) KM_COUNT(glUniformBlockBinding)
  KM_COUNT(glUniformMatrix3fv) KM_COUNT(glUniformMatrix4fv) KM_COUNT(glUseProgram)
  KM_COUNT(glVertexAttrib4f) KM_COUNT(glVertexAttribPointer) KM_COUNT(glViewport)
}

uint64_t GlCallCount() { return gCalls; }

}  // namespace km::bench
