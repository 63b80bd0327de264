#pragma once
// Draws a mesh with one material: a primitive shape, or an inline mesh given by vertices and
// triangle indices (level meshes, ramps). Emission makes lit lamps glow without lighting.
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/registry.h"
#include "engine/core/component.h"
#include "engine/math/color.h"
#include "engine/math/vec.h"

namespace km {

// CPU-side mesh: positions, optional normals and uvs (per vertex), triangles (3 indices each).
struct MeshData {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // empty: computed (flat across sharp edges, smooth otherwise)
  std::vector<Vec2> uvs;      // empty: zero
  std::vector<uint32_t> indices;
  // Unique per mesh set on a renderer, so the drawing backend knows when to re-upload.
  uint64_t version = 0;

  // Unit primitives centred on the origin (plane: 10 x 10 in x/z facing +y, like a floor).
  static MeshData Cube();
  // The round ones are tessellated for the game's faceted look, and lightly: a level has
  // hundreds of tree crowns, and every triangle is shaded on the processor under llvmpipe.
  static MeshData Sphere(int segments = 12, int rings = 8);
  static MeshData Cylinder(int segments = 12);  // height 2, radius 0.5
  static MeshData Capsule(int segments = 12, int rings = 4);  // height 2, radius 0.5
  static MeshData Plane();
  // By name: "cube", "sphere", "cylinder", "capsule", "plane"; false for other names.
  static bool Primitive(const std::string& name, MeshData& out);
  // The same, built once and shared by every renderer that draws it (one version, so one
  // upload); null for other names.
  static std::shared_ptr<const MeshData> SharedPrimitive(const std::string& name);
  // Fills normals when missing (area-weighted vertex normals).
  void ComputeNormals();
  bool Valid() const;
  static uint64_t NextVersion();  // a version no mesh had before  // indices in range, a multiple of 3, normals/uvs sized or empty
};

class MeshRenderer : public Component {
 public:
  KM_COMPONENT(MeshRenderer)

  // "cube", "sphere", "cylinder", "capsule", "plane", or "mesh" for the inline mesh below.
  std::string primitive = "cube";
  // Inline mesh (primitive "mesh"): positions, triangle indices, optional uvs as u,v pairs.
  std::vector<Vec3> vertices;
  std::vector<int> indices;
  std::vector<float> uvs;
  // Optional normals, one per vertex (normalised when read). Empty: each vertex takes the
  // area-weighted mean of its triangles' faces, so a mesh whose triangles are laid out
  // differently is lit differently; a generator that re-cuts a surface passes the normals of
  // the surface it keeps the look of.
  std::vector<Vec3> normals;
  // Material.
  Color color = Color::White();
  Color emission = Color::Black();  // added on top of lighting (lamps when lit)
  float emissionIntensity = 1;
  AssetPath texture;               // "Pictures/road"; empty: none
  Vec2 textureTiling{1, 1};
  // The texture is a detail map: mid grey (0.5) leaves the colour as it is, each channel
  // scales it by twice its value. The colour carries the surface's own (the texture's mean),
  // so the mesh keeps its light worked out per vertex and a pixel adds only the look-up.
  bool detailTexture = false;
  float smoothness = 0.3f;         // 0 matte .. 1 shiny highlight
  bool castShadows = true;
  bool receiveShadows = true;
  bool unlit = false;              // colour as is (sky props, markers)

  void VisitFields(FieldVisitor& v) override;
  void OnCreate() override;

  // The mesh drawn (built from the fields on create; code may replace it).
  const MeshData& Mesh() const { return *mesh_; }
  std::shared_ptr<const MeshData> SharedMesh() const { return mesh_; }
  void SetMesh(MeshData mesh);
  void SetMesh(std::shared_ptr<const MeshData> mesh);  // valid, with its version set
  // Rebuilds the mesh from `primitive` / inline fields (after changing them in code).
  void RebuildMesh();
  // Object-space bounds of the mesh.
  Vec3 BoundsMin() const { return boundsMin_; }
  Vec3 BoundsMax() const { return boundsMax_; }

 private:
  void TakeBounds();

  std::shared_ptr<const MeshData> mesh_ = std::make_shared<MeshData>();
  Vec3 boundsMin_{}, boundsMax_{};
};

}  // namespace km
