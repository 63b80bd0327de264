#pragma once
#include <memory>
#include <string>
#include <vector>

namespace km {

class Entity;
class Engine;

// A loaded scene: a name, its build position and its root entities.
class Scene {
 public:
  Scene(Engine& engine, std::string name, int buildIndex)
      : engine_(&engine), name_(std::move(name)), buildIndex_(buildIndex) {}
  const std::string& Name() const { return name_; }
  int BuildIndex() const { return buildIndex_; }
  const std::vector<std::shared_ptr<Entity>>& Roots() const { return roots_; }
  Engine& engine() const { return *engine_; }

 private:
  friend class Engine;
  friend class Entity;
  Engine* engine_;
  std::string name_;
  int buildIndex_;
  std::vector<std::shared_ptr<Entity>> roots_;
};

}  // namespace km
