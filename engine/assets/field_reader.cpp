/*
 * Turns the JSON fields of a component into C++ values, and the paths among them into pointers to
 * entities and components. A FieldReader looks up each visited name, a Parse overload converts the
 * value, and failures are gathered in the shared ReadContext instead of stopping the read.
 * References can't be followed while entities are still being built, so they are queued in
 * ctx.refs with a setter, and ResolveRefs runs the setters once the roots are built. The order is:
 * construct a reader, visit the fields, call Finish, and after the last component call
 * ResolveRefs.
 */
#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/assets/field_io.h"
#include "engine/core/log.h"
#include "engine/core/log_quote.h"

namespace km {

namespace {

using nlohmann::json;


// The wording shared by the type errors: a text where a flag belongs gives "expected true or
// false, found a text".
std::string Expected(const char* what, const json& j) {
  return fmt::format("expected {}, found {}", what, JsonKindOf(j));
}

// A number as a float, when a float holds it: 1e39 would become infinite (and a NaN
// after the first sum), so it is refused like any other bad value.
bool FiniteFloat(const json& j, float& out) {
  if (!j.is_number()) return false;
  double d = j.get<double>();
  if (!std::isfinite(float(d))) return false;
  out = float(d);
  return true;
}

// The size is compared before anything is written, but a bad element further on leaves the earlier
// ones in `out`. Callers must drop the buffer when this returns false.
bool Numbers(const json& j, size_t n, float* out) {
  if (!j.is_array() || j.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (!FiniteFloat(j[i], out[i])) return false;
  return true;
}

// Each Parse returns "" when `j` held a value of the kind, or why it did not.
std::string Parse(const json& j, bool& v) {
  if (!j.is_boolean()) return Expected("true or false", j);
  v = j.get<bool>();
  return "";
}
std::string Parse(const json& j, int& v) {
  // A number written with a fraction or exponent is stored as floating point by the JSON library,
  // so 1.0 is refused here although its value is whole.
  if (!j.is_number_integer()) return Expected("an integer", j);
  // Unsigned values are compared as unsigned, because one above the long long range would wrap to
  // a negative number and could pass: 18446744073709551615 would turn into -1. With this split,
  // 3000000000 and -3000000000 are both refused before the narrowing below.
  if (j.is_number_unsigned() ? j.get<unsigned long long>() > unsigned(INT_MAX)
                             : (j.get<long long>() < INT_MIN || j.get<long long>() > INT_MAX))
    return "the integer is out of range";
  v = j.get<int>();
  return "";
}
std::string Parse(const json& j, double& v) {
  if (!j.is_number()) return Expected("a number", j);
  v = j.get<double>();
  return "";
}
std::string Parse(const json& j, float& v) {
  double d = 0;
  // A wrong kind and a number too large for a float get different messages, which is why this
  // doesn't go through FiniteFloat.
  if (auto e = Parse(j, d); !e.empty()) return e;
  if (!std::isfinite(float(d))) return "the number is out of range";
  v = float(d);
  return "";
}
std::string Parse(const json& j, std::string& v) {
  if (!j.is_string()) return Expected("a text", j);
  v = j.get<std::string>();
  return "";
}
std::string Parse(const json& j, Vec2& v) {
  float f[2];
  if (!Numbers(j, 2, f)) return Expected("a list of two finite numbers", j);
  v = {f[0], f[1]};
  return "";
}
std::string Parse(const json& j, Vec3& v) {
  float f[3];
  if (!Numbers(j, 3, f)) return Expected("a list of three finite numbers", j);
  v = {f[0], f[1], f[2]};
  return "";
}
std::string Parse(const json& j, Quat& v) {
  float f[3];
  if (!Numbers(j, 3, f)) return Expected("Euler angles in degrees, a list of three finite numbers", j);
  // The file holds angles, not quaternion components; the writer stores the same three numbers in
  // the same order.
  v = Quat::Euler(f[0], f[1], f[2]);
  return "";
}
std::string Parse(const json& j, Color& v) {
  if (j.is_string()) {
    if (!Color::FromHex(j.get<std::string>(), v))
      return "the colour '" + Quote(j.get_ref<const std::string&>()) + "' is not \"#rrggbb\" or \"#rrggbbaa\"";
    return "";
  }
  // Alpha starts at 1, so a list of three is opaque: [1, 0, 0] becomes {1, 0, 0, 1}. Trying length
  // 3 first does no harm to a list of four, since Numbers fails on the size before it writes.
  float f[4] = {1, 1, 1, 1};
  if (!(Numbers(j, 3, f) || Numbers(j, 4, f)))
    return Expected("a colour, \"#rrggbbaa\" or [r, g, b, a] of finite numbers", j);
  v = {f[0], f[1], f[2], f[3]};
  return "";
}
std::string Parse(const json& j, Curve& v) {
  if (!j.is_array()) return Expected("a curve, a list of keys", j);
  std::vector<Keyframe> keys;
  for (size_t i = 0; i < j.size(); ++i) {
    const json& k = j[i];
    Keyframe key;
    // The short form leaves both tangents at zero: [0.5, 2] becomes time 0.5, value 2, tangents 0
    // and 0.
    float f[4] = {0, 0, 0, 0};
    if (Numbers(k, 2, f) || Numbers(k, 4, f)) {
      key = {f[0], f[1], f[2], f[3]};
    } else if (k.is_object() && k.contains("time") && k.contains("value")) {
      // Each entry must match one of four names, so a misspelt tangent is an error and not
      // silently dropped. Tangents are optional here; an absent one keeps what the fresh Keyframe
      // holds.
      for (auto& [name, value] : k.items()) {
        float* target = name == "time"         ? &key.time
                        : name == "value"      ? &key.value
                        : name == "inTangent"  ? &key.inTangent
                        : name == "outTangent" ? &key.outTangent
                                               : nullptr;
        if (!target) return fmt::format("key {}: unknown entry '{}'", i, Quote(name));
        if (!FiniteFloat(value, *target))
          return fmt::format("key {}: '{}' {}", i, name, Expected("a finite number", value));
      }
    } else {
      return fmt::format("key {}: expected [time, value], [time, value, in, out] (finite numbers) or "
                         "{{\"time\", \"value\", \"inTangent\", \"outTangent\"}}, found {}",
                         i, JsonKindOf(k));
    }
    keys.push_back(key);
  }
  // Reached only when each key was good; an error returns earlier and leaves `v` as it was.
  v = Curve(std::move(keys));
  return "";
}
std::string Parse(const json& j, AssetPath& v) {
  if (!j.is_string()) return Expected("a resource path text", j);
  v.path = j.get<std::string>();
  return "";
}

// "Panel/Buttons/Ok:Button#1" -> entity path, type, index.
struct RefPath {
  std::string entity, type;
  int index = 0;
};
// Splits at the last colon, so "A:B:Button" is the entity "A:B" with type "Button". Without a
// colon the type stays empty, which lets ResolveRefs choose a component by the field's own type.
// Returns false for an empty entity, an empty type after a colon, or a malformed index.
bool SplitRef(const std::string& text, RefPath& out) {
  size_t colon = text.rfind(':');
  out.entity = text.substr(0, colon);
  if (colon == std::string::npos) return !out.entity.empty();
  std::string rest = text.substr(colon + 1);
  size_t hash = rest.find('#');
  out.type = rest.substr(0, hash);
  if (hash != std::string::npos) {
    std::string n = rest.substr(hash + 1);
    // Six digits at most keep std::stoi far inside the range of int, so it can't throw for
    // overflow; the largest index is 999999.
    if (n.empty() || n.size() > 6 || !std::all_of(n.begin(), n.end(), ::isdigit)) return false;
    out.index = std::stoi(n);
  }
  return !out.entity.empty() && !out.type.empty();
}

}  // namespace

// Used for error texts. An unregistered type falls back to the compiler's own name for it, which
// may be hard to read but still identifies the type.
std::string ComponentTypeName(const std::type_info& type) {
  if (const ComponentType* t = ComponentRegistry::Find(type)) return t->name;
  return type.name();
}

FieldReader::FieldReader(const json& fields, const std::string& entityPath,
                         const std::string& type, ReadContext& ctx)
    : fields_(fields), entityPath_(entityPath), type_(type), ctx_(ctx) {
  // The list of visited names is shared through the context, so readers on one context must be
  // used one after another, each finished before the next is constructed.
  ctx_.seen.clear();
}

// Messages are put together only when needed: a good file builds no text.
std::string FieldReader::Place() const {
  return "entity '" + Quote(entityPath_) + "', component " + Quote(type_);
}

std::string FieldReader::Where(const char* name) const {
  return Place() + ", field '" + name + "'";
}

// Only records the message. InstantiateAll looks at ctx.errors after building and destroys the new
// entities if there is one, so reading on after an error lets a single run report several
// mistakes.
void FieldReader::Error(const char* name, const std::string& what) {
  ctx_.errors.push_back(ctx_.asset + ": " + Where(name) + ": " + what);
}

// Looks up a field and notes that the component knows its name, even when the file leaves it out.
// Finish depends on that note. With no fields at all the note is skipped, because Finish then has
// nothing to compare.
const json* FieldReader::Take(const char* name) {
  if (fields_.empty()) return nullptr;
  ctx_.seen.push_back(name);  // field names are literals of VisitFields
  auto it = fields_.find(name);
  return it == fields_.end() ? nullptr : &*it;
}

// Call this after all fields were visited, or known names are reported as unknown. An unknown
// field is only a warning and doesn't stop the instantiation.
void FieldReader::Finish() {
  for (auto& item : fields_.items()) {
    const std::string& key = item.key();
    if (std::none_of(ctx_.seen.begin(), ctx_.seen.end(), [&](const char* n) { return key == n; }))
      Log::Warning(ctx_.asset + ": " + Place() + ": unknown field '" + Quote(key) + "' is ignored");
  }
}

template <class T>
void FieldReader::Scalar(const char* name, T& v) {
  const json* j = Take(name);
  if (!j) return;  // unset: the constructor's value stays
  // Parsing goes into a copy, so a failed Parse leaves the component's value untouched.
  T parsed = v;
  if (auto e = Parse(*j, parsed); !e.empty()) return Error(name, e);
  v = std::move(parsed);
}

// Replaces the whole list or nothing: one bad item reports its index and keeps the old contents,
// while an empty JSON list clears the vector.
template <class T>
void FieldReader::List(const char* name, std::vector<T>& v) {
  const json* j = Take(name);
  if (!j) return;
  if (!j->is_array()) return Error(name, Expected("a list", *j));
  std::vector<T> parsed(j->size());
  for (size_t i = 0; i < j->size(); ++i) {
    // Parse needs a real T& to fill. An element of std::vector<bool> is a proxy and can't bind to
    // bool&, hence the separate item.
    T item{};
    if (auto e = Parse((*j)[i], item); !e.empty())
      return Error(name, fmt::format("item {}: {}", i, e));
    parsed[i] = item;
  }
  v = std::move(parsed);
}

void FieldReader::Field(const char* n, bool& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, int& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, float& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, double& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, std::string& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, Vec2& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, Vec3& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, Quat& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, Color& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, Curve& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, AssetPath& v) { Scalar(n, v); }
void FieldReader::Field(const char* n, std::vector<bool>& v) { List(n, v); }
void FieldReader::Field(const char* n, std::vector<int>& v) { List(n, v); }
void FieldReader::Field(const char* n, std::vector<float>& v) { List(n, v); }
void FieldReader::Field(const char* n, std::vector<std::string>& v) { List(n, v); }
void FieldReader::Field(const char* n, std::vector<Vec3>& v) { List(n, v); }
void FieldReader::Field(const char* n, std::vector<Color>& v) { List(n, v); }
void FieldReader::Field(const char* n, std::vector<AssetPath>& v) { List(n, v); }

void FieldReader::ArraySizeMismatch(const char* name, size_t expected, size_t got) {
  Error(name, fmt::format("expected a list of exactly {} items, found {}", expected, got));
}

// Build attaches an entity's components before it creates the children, so a path to a child has
// no target yet. Null is applied at once; a text is queued.
void FieldReader::Field(const char* name, Ref<Entity>& v) {
  const json* j = Take(name);
  if (!j) return;
  if (j->is_null()) {
    v.Reset();
    return;
  }
  if (!j->is_string()) return Error(name, Expected("an entity path text or null", *j));
  // The entry holds pointers to the strings and a setter that refers to `v`, so the parsed fields
  // and the component must stay in place until ResolveRefs has run. Item -1 means the field is not
  // a list, and the null type marks an entity reference.
  ctx_.refs.push_back({&entityPath_, &type_, name, -1, &j->get_ref<const std::string&>(), nullptr,
                       [&v](Entity* e) {
                         v = Ref<Entity>(e);
                         return true;
                       },
                       nullptr});
}

void FieldReader::Field(const char* name, std::vector<Ref<Entity>>& v) {
  const json* j = Take(name);
  if (!j) return;
  if (!j->is_array()) return Error(name, Expected("a list of entity paths", *j));
  // The whole list is checked before `v` is touched, so a bad item neither changes the field nor
  // leaves entries queued.
  for (size_t i = 0; i < j->size(); ++i)
    if (!(*j)[i].is_string() && !(*j)[i].is_null())
      return Error(name, fmt::format("item {}: {}", i, Expected("an entity path text or null", (*j)[i])));
  // The vector gets its final size before the setters are queued, since each writes to v[i] later;
  // shrinking it in between would make those writes invalid. Null items keep their place as empty
  // references.
  v.assign(j->size(), Ref<Entity>());
  for (size_t i = 0; i < j->size(); ++i) {
    if ((*j)[i].is_null()) continue;
    ctx_.refs.push_back({&entityPath_, &type_, name, int(i), &(*j)[i].get_ref<const std::string&>(),
                         nullptr,
                         [&v, i](Entity* e) {
                           v[i] = Ref<Entity>(e);
                           return true;
                         },
                         nullptr});
  }
}

// `set` returns false when the component is not of the field's type, and ResolveRefs uses it as
// the type test. The getter serves writing and is ignored here.
void FieldReader::ComponentRef(const char* name, const std::type_info& type,
                               std::function<bool(Component*)> set,
                               std::function<Component*()>) {
  const json* j = Take(name);
  if (!j) return;
  if (j->is_null()) {
    set(nullptr);
    return;
  }
  if (!j->is_string()) return Error(name, Expected("a component path text or null", *j));
  // A single field has no index, so the wrapper drops it; the -1 that arrives converted to size_t
  // is never used.
  ctx_.refs.push_back({&entityPath_, &type_, name, -1, &j->get_ref<const std::string&>(), &type,
                       nullptr, [set = std::move(set)](size_t, Component* c) { return set(c); }});
}

void FieldReader::ComponentRefList(const char* name, const std::type_info& type,
                                   std::function<void(size_t)> resize,
                                   std::function<bool(size_t, Component*)> set,
                                   std::function<size_t()>, std::function<Component*(size_t)>) {
  const json* j = Take(name);
  if (!j) return;
  if (!j->is_array()) return Error(name, Expected("a list of component paths", *j));
  for (size_t i = 0; i < j->size(); ++i)
    if (!(*j)[i].is_string() && !(*j)[i].is_null())
      return Error(name, fmt::format("item {}: {}", i, Expected("a component path text or null", (*j)[i])));
  // As with entity lists, sizing comes after the check and before queuing. Each entry gets its own
  // copy of `set`, and null items are left as `resize` made them.
  resize(j->size());
  for (size_t i = 0; i < j->size(); ++i) {
    if ((*j)[i].is_null()) continue;
    ctx_.refs.push_back({&entityPath_, &type_, name, int(i), &(*j)[i].get_ref<const std::string&>(),
                         &type, nullptr, set});
  }
}

// Repeats the wording of FieldReader::Where, because the reader that queued the entry is gone by
// the time it is resolved.
std::string PendingRef::Where() const {
  std::string w = "entity '" + Quote(*entityPath) + "', component " + Quote(*type) + ", field '" + field + "'";
  if (item >= 0) w += fmt::format(", item {}", item);
  return w;
}

// ---------------------------------------------------------------- resolving

namespace {
// The first path segment names a root and the rest is searched below it: "Panel/Buttons/Ok" looks
// for "Buttons/Ok" under "Panel". Roots may share a name, so a failed search moves on to the next
// match.
Entity* FindByPath(const std::vector<Entity*>& roots, const std::string& path) {
  size_t slash = path.find('/');
  std::string first = path.substr(0, slash);
  for (Entity* r : roots)
    if (r && r->Name() == first) {
      if (slash == std::string::npos) return r;
      if (Entity* e = r->Find(std::string_view(path).substr(slash + 1))) return e;
    }
  return nullptr;
}
}  // namespace

// Needs all entities built, with their components attached. A reference that fails adds an error
// and the loop continues, so the caller must check ctx.errors afterwards.
void ResolveRefs(ReadContext& ctx, const std::vector<Entity*>& roots) {
  for (auto& ref : ctx.refs) {
    auto fail = [&](const std::string& what) {
      ctx.errors.push_back(ctx.asset + ": " + ref.Where() + ": " + what);
    };
    RefPath p;
    if (!SplitRef(*ref.path, p)) {
      fail("'" + Quote(*ref.path) + "' is not a reference (\"Path/To/Entity\" or \"Path/To/Entity:Type\")");
      continue;
    }
    Entity* target = FindByPath(roots, p.entity);
    if (!target) {
      fail("no entity '" + Quote(p.entity) + "' in this file");
      continue;
    }
    if (!ref.want) {
      if (!p.type.empty()) fail("'" + Quote(*ref.path) + "' names a component; this field holds an entity");
      else ref.setEntity(target);
      continue;
    }
    if (!p.type.empty()) {
      int seen = 0;
      Component* found = nullptr;
      for (auto& c : target->Components())
        if (p.type == c->TypeName() && seen++ == p.index) {
          found = c.get();
          break;
        }
      if (!found)
        fail(fmt::format("entity '{}' has no component {}{}", Quote(p.entity), Quote(p.type),
                         p.index ? fmt::format(" #{}", p.index) : ""));
      else if (!ref.setComponent(size_t(ref.item), found))
        fail("component " + Quote(p.type) + " of '" + Quote(p.entity) + "' is not a " + ComponentTypeName(*ref.want));
      continue;
    }
    bool set = false;
    // No type was given, so the first component the setter accepts wins, in the order of
    // Components().
    for (auto& c : target->Components())
      if (ref.setComponent(size_t(ref.item), c.get())) {
        set = true;
        break;
      }
    if (!set) fail("entity '" + Quote(p.entity) + "' has no component of type " + ComponentTypeName(*ref.want));
  }
  // The entries hold raw pointers and setters into components, so they are dropped as soon as they
  // are used.
  ctx.refs.clear();
}

const char* JsonKindOf(const nlohmann::json& j) {
  using nlohmann::json;
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "a list";
    case json::value_t::object: return "an object";
    default: return "an unusable value";
  }
}

}  // namespace km
