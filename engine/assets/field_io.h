#pragma once
// The two field visitors: FieldReader sets a component's fields from the JSON of an entity
// file, FieldWriter writes them back out. References to entities and components are paths
// inside the same file (see docs/assets.md): the reader records them and they are resolved
// once every entity of the file exists.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/registry.h"

namespace km {

// What a JSON value is, in the words of the asset errors ("a text", "a list" ...).
const char* JsonKindOf(const nlohmann::json& j);

// A reference met while reading, set once every entity exists. It points into the asset
// being instantiated, which outlives it.
struct PendingRef {
  const std::string* entityPath;  // of the component holding the field
  const std::string* type;        // that component's type
  const char* field;
  int item;                       // the list item, or -1
  const std::string* path;        // "Panel/Buttons/Ok" or "Panel/Buttons/Ok:Button#1"
  const std::type_info* want;     // the field's component type; null for an entity
  std::function<bool(Entity*)> setEntity;
  std::function<bool(size_t, Component*)> setComponent;  // called with `item`
  // "entity 'Panel/Ok', component Button, field 'target'", for messages.
  std::string Where() const;
};

struct ReadContext {
  std::string asset;                 // how messages name the file
  std::vector<std::string> errors;   // each a complete message
  std::vector<PendingRef> refs;
  std::vector<const char*> seen;     // scratch of the current reader
};

class FieldReader final : public FieldVisitor {
 public:
  // `entityPath` and `type` name the component in messages ("entity 'Panel', component
  // Button"); both must outlive the reader.
  FieldReader(const nlohmann::json& fields, const std::string& entityPath,
              const std::string& type, ReadContext& ctx);
  // Warns about the names in the JSON that no field declared.
  void Finish();

  using FieldVisitor::Field;
  void Field(const char* name, bool& v) override;
  void Field(const char* name, int& v) override;
  void Field(const char* name, float& v) override;
  void Field(const char* name, double& v) override;
  void Field(const char* name, std::string& v) override;
  void Field(const char* name, Vec2& v) override;
  void Field(const char* name, Vec3& v) override;
  void Field(const char* name, Quat& v) override;
  void Field(const char* name, Color& v) override;
  void Field(const char* name, Curve& v) override;
  void Field(const char* name, AssetPath& v) override;
  void Field(const char* name, Ref<Entity>& v) override;
  void Field(const char* name, std::vector<bool>& v) override;
  void Field(const char* name, std::vector<int>& v) override;
  void Field(const char* name, std::vector<float>& v) override;
  void Field(const char* name, std::vector<std::string>& v) override;
  void Field(const char* name, std::vector<Vec3>& v) override;
  void Field(const char* name, std::vector<Color>& v) override;
  void Field(const char* name, std::vector<AssetPath>& v) override;
  void Field(const char* name, std::vector<Ref<Entity>>& v) override;

 protected:
  void ComponentRef(const char* name, const std::type_info& type,
                    std::function<bool(Component*)> set,
                    std::function<Component*()> get) override;
  void ComponentRefList(const char* name, const std::type_info& type,
                        std::function<void(size_t)> resize,
                        std::function<bool(size_t, Component*)> set,
                        std::function<size_t()> size,
                        std::function<Component*(size_t)> get) override;
  void ArraySizeMismatch(const char* name, size_t expected, size_t got) override;

 private:
  template <class T>
  void Scalar(const char* name, T& v);
  template <class T>
  void List(const char* name, std::vector<T>& v);
  const nlohmann::json* Take(const char* name);
  void Error(const char* name, const std::string& what);
  std::string Where(const char* name) const;

  std::string Place() const;

  const nlohmann::json& fields_;
  const std::string& entityPath_;
  const std::string& type_;
  ReadContext& ctx_;
};

class FieldWriter final : public FieldVisitor {
 public:
  // `pathOf` names a referenced entity; it returns "" for one it cannot name (written as
  // null, with a warning naming `where`).
  FieldWriter(std::function<std::string(const Entity*)> pathOf, std::string where);
  nlohmann::json& Result() { return out_; }

  using FieldVisitor::Field;
  void Field(const char* name, bool& v) override;
  void Field(const char* name, int& v) override;
  void Field(const char* name, float& v) override;
  void Field(const char* name, double& v) override;
  void Field(const char* name, std::string& v) override;
  void Field(const char* name, Vec2& v) override;
  void Field(const char* name, Vec3& v) override;
  void Field(const char* name, Quat& v) override;
  void Field(const char* name, Color& v) override;
  void Field(const char* name, Curve& v) override;
  void Field(const char* name, AssetPath& v) override;
  void Field(const char* name, Ref<Entity>& v) override;
  void Field(const char* name, std::vector<bool>& v) override;
  void Field(const char* name, std::vector<int>& v) override;
  void Field(const char* name, std::vector<float>& v) override;
  void Field(const char* name, std::vector<std::string>& v) override;
  void Field(const char* name, std::vector<Vec3>& v) override;
  void Field(const char* name, std::vector<Color>& v) override;
  void Field(const char* name, std::vector<AssetPath>& v) override;
  void Field(const char* name, std::vector<Ref<Entity>>& v) override;

 protected:
  void ComponentRef(const char* name, const std::type_info& type,
                    std::function<bool(Component*)> set,
                    std::function<Component*()> get) override;
  void ComponentRefList(const char* name, const std::type_info& type,
                        std::function<void(size_t)> resize,
                        std::function<bool(size_t, Component*)> set,
                        std::function<size_t()> size,
                        std::function<Component*(size_t)> get) override;
  void ArraySizeMismatch(const char*, size_t, size_t) override {}

 private:
  nlohmann::json EntityValue(const char* name, const Entity* e);
  nlohmann::json ComponentValue(const char* name, const Component* c);

  std::function<std::string(const Entity*)> pathOf_;
  std::string where_;
  nlohmann::json out_ = nlohmann::json::object();
};

// Sets every recorded reference of `ctx` by path from the file's root entities; a path
// that names nothing, or a component of the wrong type, adds an error.
void ResolveRefs(ReadContext& ctx, const std::vector<Entity*>& roots);

// A rotation as written in files: Euler degrees, rounded to 1e-4.
nlohmann::json EulerDegrees(const Quat& q);

// The registered name of a component type, or its C++ name when it is not registered.
std::string ComponentTypeName(const std::type_info& type);

}  // namespace km
