#pragma once
// The C++ side of the shaders' uniform blocks (std140 layout, see gl_shaders.cpp): what a
// camera pass shares and what one draw takes. A frame's records go to one uniform buffer in
// one upload; each pass and draw binds its range.
#include <cstddef>

namespace km::gl {

struct CameraRecord {
  float viewProj[16];
  float shadowViewProj[16];
  float cameraPos[3], exposure;
  float sunDir[3], shadowStrength;
  float sunColor[3], skyRadius;
  float ambientSky[3], pad0;
  float ambientGround[3], pad1;
  float fogColor[3], pad2;
  float fogRange[2], pad3[2];
  float skyTop[3], pad4;
  float skyHorizon[3], pad5;
  float skyBottom[3], pad6;
  float glowColor[3], pad7;
};
static_assert(sizeof(CameraRecord) == 304);

struct DrawRecord {
  float model[16];
  float normal[12];  // a mat3: three columns of four
  float color[4];
  float albedo[3], smoothness;
  float emission[3];
  int twoSided;
  float tiling[2];
  int lightCount;
  float detailLayer;  // a single mesh's layer in the detail texture array
  float lightPos[4][4];
  float lightColor[4][4];
  float lightDir[4][4];
};
static_assert(sizeof(DrawRecord) == 368);
static_assert(offsetof(DrawRecord, lightPos) == 176);

constexpr unsigned kCameraBinding = 0, kDrawBinding = 1;

}  // namespace km::gl
