#pragma once
// Assets by resource path: "UI/MainPanel", "Templates/NexaOperate", "Sounds/Button",
// "Pictures/coin". A path names a file under one of the asset roots, without extension.
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace km {

class Resources {
 public:
  // The roots searched in order: the source tree's assets/ first, then the build's
  // generated assets (sounds and pictures made at build time).
  static void SetRoots(std::vector<std::string> roots);
  static const std::vector<std::string>& Roots();
  // The file of a resource path with one of the extensions (".json", ".wav" ...), or
  // nothing. Paths that climb out of the roots ("..", absolute paths) are refused (logged).
  static std::optional<std::string> FindFile(const std::string& resourcePath,
                                             std::initializer_list<const char*> extensions);
};

}  // namespace km
