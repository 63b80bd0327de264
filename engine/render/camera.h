#pragma once
// A view of the scene. Cameras draw in order of `depth` (lowest first); a camera with clear
// "depth" or "none" draws over the ones before it (minimap, overlays).
#include <string>

#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace km {

struct Ray {
  Vec3 origin;
  Vec3 direction;  // unit
};

// Column-major 4x4 matrix (as OpenGL takes it).
struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& operator()(int row, int col) { return m[col * 4 + row]; }
  float operator()(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const;
  Vec4 operator*(const Vec4& v) const;
  Vec3 MultiplyPoint(Vec3 p) const;  // with the perspective divide
  Mat4 Inverse() const;
  static Mat4 Perspective(float fovYDeg, float aspect, float nearZ, float farZ);
  static Mat4 Orthographic(float halfHeight, float aspect, float nearZ, float farZ);
  // World to view for a camera at `position` looking along its `rotation`'s forward (+z).
  static Mat4 View(Vec3 position, Quat rotation);
  static Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);
};

class Camera : public Component {
 public:
  KM_COMPONENT(Camera)

  bool orthographic = false;
  float fieldOfView = 60;      // vertical, degrees
  float orthographicSize = 5;  // half the view height in world units
  float nearClip = 0.3f;
  float farClip = 1000;
  // "sky" (the sky gradient of RenderSettings), "color", "depth" (keep colour) or "none".
  std::string clear = "sky";
  Color clearColor{0.19f, 0.30f, 0.47f, 1};
  int depth = 0;
  // Normalised viewport: bottom-left corner and size, 0..1 of the screen.
  Vec2 viewportPosition{0, 0};
  Vec2 viewportSize{1, 1};
  // Layers drawn (bit per entity layer); -1 all.
  int cullingMask = -1;
  // The colour-grading exposure: 0 black, 1 as drawn (clamped to 0..1).
  float exposure = 1;

  void VisitFields(FieldVisitor& v) override;

  // The enabled camera tagged "MainCamera", else the enabled one of lowest depth; or null.
  static Camera* Main();

  // Screen size in pixels comes from the drawing service (or 1280 x 720 with none).
  float Aspect() const;
  Mat4 ViewMatrix() const;
  Mat4 ProjectionMatrix() const;
  // Pixels from the bottom left of the screen; z is the distance in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;
  Ray ScreenPointToRay(Vec2 screen) const;
};

}  // namespace km
