#pragma once
// GLSL sources of the drawing backend and a small program wrapper.
#include <epoxy/gl.h>

#include <string>

namespace km::gl {

extern const char* const kLampLight;  // put after the lit shader's defines
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;
extern const char* const kSunVertex;
extern const char* const kSunFragment;
extern const char* const kCanvasVertex;
extern const char* const kCanvasFragment;

// Compiles and links; 0 with `error` set on failure. Sources without a #version line get
// "#version 330 core" and `defines` in front.
GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error,
                    const std::string& defines = "");

// Point and spot lights per draw (the nearest that reach the mesh).
constexpr int kMaxLights = 4;

}  // namespace km::gl
