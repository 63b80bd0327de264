/*
 * Keeps component types in two process-wide maps, by name and from C++ type to name, so a lookup
 * by type takes two steps and ends at the name's entry.
 */
#include "engine/assets/registry.h"

#include <typeindex>

#include "engine/core/log.h"

namespace km {

namespace {
struct RegistryState {
  std::map<std::string, ComponentType> byName;
  std::map<std::type_index, std::string> byType;
};
// Created on first use, because registrars in other .cpp files run during static initialization,
// in no fixed order between files.
RegistryState& State() {
  static RegistryState s;
  return s;
}
}  // namespace

void ComponentRegistry::Register(ComponentType type) {
  auto& s = State();
  if (s.byName.count(type.name)) Log::Warning("component type '" + type.name + "' registered twice");
  s.byType[std::type_index(*type.type)] = type.name;
  std::string name = type.name;
  // A repeated name overwrites its entry in place: pointers from Find stay valid but show the new
  // type.
  s.byName[name] = std::move(type);
}

const ComponentType* ComponentRegistry::Find(const std::string& name) {
  auto& s = State();
  auto it = s.byName.find(name);
  return it == s.byName.end() ? nullptr : &it->second;
}

const ComponentType* ComponentRegistry::Find(const std::type_info& type) {
  auto& s = State();
  auto it = s.byType.find(std::type_index(type));
  return it == s.byType.end() ? nullptr : Find(it->second);
}

const std::map<std::string, ComponentType>& ComponentRegistry::All() { return State().byName; }

}  // namespace km
