/*
 * Turns component fields into JSON that FieldReader can parse, gathered by field name in out_.
 * Value overloads convert plain data, choosing forms that stay short and stable when a file is
 * read and written again. Entity and component pointers become path texts through the pathOf_
 * callback, and a target without a path is written as null with a warning.
 */
#include <fmt/format.h>

#include <cmath>

#include "engine/assets/field_io.h"
#include "engine/core/log.h"

namespace km {

namespace {

using nlohmann::json;

// The shortest decimal that reads back as the same float ("0.3", not 0.30000001192092896).
json Num(float f) {
  // JSON has no spelling for infinity or NaN, so both become null.
  if (!std::isfinite(f)) return nullptr;
  if (f == 0) return 0.0;  // no "-0.0"
  return std::stod(fmt::format("{}", f));
}

json Value(bool v) { return v; }
json Value(int v) { return v; }
json Value(float v) { return Num(v); }
json Value(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }
json Value(const std::string& v) { return v; }
json Value(Vec2 v) { return json::array({Num(v.x), Num(v.y)}); }
json Value(Vec3 v) { return json::array({Num(v.x), Num(v.y), Num(v.z)}); }
// Degrees rounded to 1e-4: a rotation read and written again gives the same text, which a
// float's last bits through the quaternion would not.
json Degrees(float d) {
  double r = std::round(double(d) * 1e4) / 1e4;
  // The test follows the rounding, so near misses are caught too: 359.99999 rounds to 360 and
  // -0.00001 to -0.0, and both are written as 0.
  if (r == 0 || r == 360) r = 0;  // no "-0.0", and 360 is 0
  return r;
}
json Value(const Quat& q) {
  Vec3 e = q.EulerAngles();
  return json::array({Degrees(e.x), Degrees(e.y), Degrees(e.z)});
}
json Value(const Color& c) {
  // Hex when it loses nothing, the exact numbers otherwise.
  auto exact = [](float f) {
    // A channel fits hex when it is a whole step of 1/255: 0.2 gives 51 and passes, 0.5 gives
    // 127.5 and doesn't. The range test keeps a value such as 2.0 out, though its 510 is whole.
    // One unfit channel puts the whole colour in list form.
    float s = f * 255.0f;
    return f >= 0 && f <= 1 && std::fabs(s - std::round(s)) < 1e-3f;
  };
  if (exact(c.r) && exact(c.g) && exact(c.b) && exact(c.a)) return c.ToHex();
  return json::array({Num(c.r), Num(c.g), Num(c.b), Num(c.a)});
}
json Value(const Curve& curve) {
  json keys = json::array();
  // Uses the four-number form, so tangents are kept even when they are zero.
  for (const Keyframe& k : curve.Keys())
    keys.push_back(json::array({Num(k.time), Num(k.value), Num(k.inTangent), Num(k.outTangent)}));
  return keys;
}
json Value(const AssetPath& p) { return p.path; }

template <class T>
json ListValue(const std::vector<T>& v) {
  json out = json::array();
  // T(item) makes a plain bool of a std::vector<bool> element, which may be a proxy, so the right
  // Value overload is chosen.
  for (const auto& item : v) out.push_back(Value(T(item)));
  return out;
}

}  // namespace

json EulerDegrees(const Quat& q) { return Value(q); }

// `pathOf` must return an empty string for an entity outside the written set; `where` only
// prefixes warnings.
FieldWriter::FieldWriter(std::function<std::string(const Entity*)> pathOf, std::string where)
    : pathOf_(std::move(pathOf)), where_(std::move(where)) {}

// The parameters are non-const to match FieldReader's, but the writer only reads them.
void FieldWriter::Field(const char* n, bool& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, int& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, float& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, double& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, std::string& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, Vec2& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, Vec3& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, Quat& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, Color& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, Curve& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, AssetPath& v) { out_[n] = Value(v); }
void FieldWriter::Field(const char* n, std::vector<bool>& v) { out_[n] = ListValue(v); }
void FieldWriter::Field(const char* n, std::vector<int>& v) { out_[n] = ListValue(v); }
void FieldWriter::Field(const char* n, std::vector<float>& v) { out_[n] = ListValue(v); }
void FieldWriter::Field(const char* n, std::vector<std::string>& v) { out_[n] = ListValue(v); }
void FieldWriter::Field(const char* n, std::vector<Vec3>& v) { out_[n] = ListValue(v); }
void FieldWriter::Field(const char* n, std::vector<Color>& v) { out_[n] = ListValue(v); }
void FieldWriter::Field(const char* n, std::vector<AssetPath>& v) { out_[n] = ListValue(v); }

json FieldWriter::EntityValue(const char* name, const Entity* e) {
  if (!e) return nullptr;
  std::string path = pathOf_(e);
  if (path.empty()) {
    Log::Warning(where_ + ", field '" + name + "': '" + e->Path() +
                 "' is outside the written entities; written as null");
    return nullptr;
  }
  return path;
}

json FieldWriter::ComponentValue(const char* name, const Component* c) {
  if (!c) return nullptr;
  // An entity that can't be written makes the component null as well; the warning has been logged
  // by then.
  json entity = EntityValue(name, &c->entity());
  if (entity.is_null()) return nullptr;
  // The index among components of the same type, when it is not the first.
  int index = 0;
  for (auto& other : c->entity().Components()) {
    // Stopping at `c` counts only the earlier components of its type, the same count ResolveRefs
    // makes. The third Button of Panel/Ok gets index 2 and is written "Panel/Ok:Button#2"; the
    // first gets no suffix.
    if (other.get() == c) break;
    if (std::string(other->TypeName()) == c->TypeName()) ++index;
  }
  std::string text = entity.get<std::string>() + ":" + c->TypeName();
  if (index > 0) text += fmt::format("#{}", index);
  return text;
}

void FieldWriter::Field(const char* n, Ref<Entity>& v) { out_[n] = EntityValue(n, v.Get()); }

void FieldWriter::Field(const char* n, std::vector<Ref<Entity>>& v) {
  json list = json::array();
  // Empty references are written as null and not skipped, so the other items keep their positions.
  for (auto& r : v) list.push_back(EntityValue(n, r.Get()));
  out_[n] = std::move(list);
}

// Only the getter matters for writing; the type and the setter are for reading.
void FieldWriter::ComponentRef(const char* name, const std::type_info&,
                               std::function<bool(Component*)>, std::function<Component*()> get) {
  out_[name] = ComponentValue(name, get());
}

void FieldWriter::ComponentRefList(const char* name, const std::type_info&,
                                   std::function<void(size_t)>,
                                   std::function<bool(size_t, Component*)>,
                                   std::function<size_t()> size,
                                   std::function<Component*(size_t)> get) {
  json list = json::array();
  // The size is asked for once, before the first item, so `get` must not change the list's length.
  for (size_t i = 0, n = size(); i < n; ++i) list.push_back(ComponentValue(name, get(i)));
  out_[name] = std::move(list);
}

}  // namespace km
