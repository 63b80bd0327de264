#pragma once
// GLSL sources of the drawing backend and a small program wrapper.
#include <epoxy/gl.h>

#include <string>

namespace km::gl {

// The lit shader's shadow look-up: the receiver is pushed this far along its normal (metres)
// and its depth pulled nearer by this share of the map's depth. The merged receivers' shadow
// split rests on both (gl_shadows.cpp), so they are given to the shader from here.
constexpr float kShadowNormalPush = 0.04f;
constexpr float kShadowDepthBias = 0.0012f;

extern const char* const kBlocks;     // the uniform blocks, put in front of every source
extern const char* const kLampLight;  // the lit shader's common part
extern const char* const kLitVertex;
extern const char* const kLitFragment;
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;
extern const char* const kShadowRestoreVertex;
extern const char* const kShadowRestoreFragment;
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
