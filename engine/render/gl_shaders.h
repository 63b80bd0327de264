#pragma once
// GLSL sources of the drawing backend and a small program wrapper.
#include <epoxy/gl.h>

#include <string>

namespace km::gl {

extern const char* const kBlocks;     // the uniform blocks, put in front of every source
extern const char* const kLampLight;  // the lit shader's common part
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
extern const char* const kCanvasSolidFragment;
extern const char* const kUpscaleVertex;
extern const char* const kUpscaleFragment;

// Shaders for OpenGL ES 3.0 ("#version 300 es" and default precisions) instead of 3.3 core.
void UseEsDialect(bool es);
bool EsDialect();

// Compiles and links; 0 with `error` set on failure. Each source gets the dialect's
// #version line, `defines`, the uniform blocks and `common` in front.
GLuint BuildProgram(const char* vertex, const char* fragment, std::string& error,
                    const std::string& defines = "", const char* common = "");

// Point and spot lights per draw (the nearest that reach the mesh).
constexpr int kMaxLights = 4;

}  // namespace km::gl
