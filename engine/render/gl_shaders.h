#pragma once
// GLSL sources of the drawing backend and a small program wrapper.
#include <epoxy/gl.h>

#include <string>

namespace km::gl {

extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kCanvasVertex;
extern const char* const kCanvasFragment;

// Compiles and links; 0 with `error` set on failure.
GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error);

constexpr int kMaxLights = 8;

}  // namespace km::gl
