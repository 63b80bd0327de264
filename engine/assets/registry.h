#pragma once
// The component registry: every component type registers by name and declares its fields
// once, through a visitor. Loading, instantiating and the debug dump all use it.
//
//   class Spinner : public Component {
//    public:
//     KM_COMPONENT(Spinner)
//     float speed = 90;
//     Ref<Entity> target;
//     void VisitFields(FieldVisitor& v) override {
//       v.Field("speed", speed);
//       v.Field("target", target);
//     }
//   };
//   KM_REGISTER_COMPONENT(Spinner);   // in the .cpp
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/entity.h"
#include "engine/math/color.h"
#include "engine/math/curve.h"
#include "engine/math/quat.h"

namespace km {

// A reference to an asset by resource path ("Sounds/Button", "Pictures/coin").
struct AssetPath {
  std::string path;
  bool Empty() const { return path.empty(); }
  bool operator==(const AssetPath&) const = default;
};

// Walks the fields of a component. Readers write into the references, writers read them.
class FieldVisitor {
 public:
  virtual ~FieldVisitor() = default;
  virtual void Field(const char* name, bool& v) = 0;
  virtual void Field(const char* name, int& v) = 0;
  virtual void Field(const char* name, float& v) = 0;
  virtual void Field(const char* name, double& v) = 0;
  virtual void Field(const char* name, std::string& v) = 0;
  virtual void Field(const char* name, Vec2& v) = 0;
  virtual void Field(const char* name, Vec3& v) = 0;
  virtual void Field(const char* name, Quat& v) = 0;  // written as Euler degrees
  virtual void Field(const char* name, Color& v) = 0;
  virtual void Field(const char* name, Curve& v) = 0;
  virtual void Field(const char* name, AssetPath& v) = 0;
  virtual void Field(const char* name, Ref<Entity>& v) = 0;
  // Lists of the kinds above.
  virtual void Field(const char* name, std::vector<bool>& v) = 0;
  virtual void Field(const char* name, std::vector<int>& v) = 0;
  virtual void Field(const char* name, std::vector<float>& v) = 0;
  virtual void Field(const char* name, std::vector<std::string>& v) = 0;
  virtual void Field(const char* name, std::vector<Vec3>& v) = 0;
  virtual void Field(const char* name, std::vector<Color>& v) = 0;
  virtual void Field(const char* name, std::vector<AssetPath>& v) = 0;
  virtual void Field(const char* name, std::vector<Ref<Entity>>& v) = 0;

  // A reference to a component of type T, named by entity path in the same file.
  template <class T>
  void Field(const char* name, Ref<T>& ref) {
    ComponentRef(
        name, typeid(T),
        [&ref](Component* c) {
          T* t = dynamic_cast<T*>(c);
          if (!t && c) return false;
          ref = Ref<T>(t);
          return true;
        },
        [&ref]() -> Component* { return ref.Get(); });
  }
  template <class T>
  void Field(const char* name, std::vector<Ref<T>>& refs) {
    ComponentRefList(
        name, typeid(T),
        [&refs](size_t n) { refs.assign(n, Ref<T>()); },
        [&refs](size_t i, Component* c) {
          T* t = dynamic_cast<T*>(c);
          if (!t && c) return false;
          refs[i] = Ref<T>(t);
          return true;
        },
        [&refs]() { return refs.size(); },
        [&refs](size_t i) -> Component* { return refs[i].Get(); });
  }
  // Fixed-size arrays behave as lists whose length must match.
  template <class T, size_t N>
  void Field(const char* name, std::array<T, N>& arr) {
    std::vector<T> tmp(arr.begin(), arr.end());
    Field(name, tmp);
    if (tmp.size() == N) std::copy(tmp.begin(), tmp.end(), arr.begin());
    else ArraySizeMismatch(name, N, tmp.size());
  }
  // An integer-backed enumeration.
  template <class E>
    requires std::is_enum_v<E>
  void Field(const char* name, E& e) {
    int v = static_cast<int>(e);
    Field(name, v);
    e = static_cast<E>(v);
  }

 protected:
  virtual void ComponentRef(const char* name, const std::type_info& type,
                            std::function<bool(Component*)> set,
                            std::function<Component*()> get) = 0;
  virtual void ComponentRefList(const char* name, const std::type_info& type,
                                std::function<void(size_t)> resize,
                                std::function<bool(size_t, Component*)> set,
                                std::function<size_t()> size,
                                std::function<Component*(size_t)> get) = 0;
  virtual void ArraySizeMismatch(const char* name, size_t expected, size_t got) = 0;
};

struct ComponentType {
  std::string name;
  const std::type_info* type;
  std::function<std::shared_ptr<Component>()> make;
};

class ComponentRegistry {
 public:
  static void Register(ComponentType type);
  // nullptr when no type has this name.
  static const ComponentType* Find(const std::string& name);
  static const ComponentType* Find(const std::type_info& type);
  static const std::map<std::string, ComponentType>& All();
};

template <class T>
struct ComponentRegistrar {
  explicit ComponentRegistrar(const char* name) {
    ComponentRegistry::Register({name, &typeid(T), [] { return MakePooled<T>(); }});
  }
};

}  // namespace km

// Inside the class: the type name the registry and the dump use.
#define KM_COMPONENT(Type) \
  const char* TypeName() const override { return #Type; }

// In one .cpp file per type. The type needs a default constructor and VisitFields.
#define KM_REGISTER_COMPONENT(Type) \
  static const ::km::ComponentRegistrar<Type> kmRegistrar_##Type{#Type}
