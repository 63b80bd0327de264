#pragma once
// Scenes from data: the build list (Scenes/build.json, the scene names in build order)
// and a scene builder that fills each scene from Scenes/<Name>.json.
#include <string>
#include <vector>

namespace km {

class Engine;
class Scene;

// The scene names of the build list asset `path`, a JSON list of texts. Empty, with a
// logged error, when the file is missing or malformed (a bad entry would shift every
// build position after it, so the whole list is refused).
std::vector<std::string> LoadBuildList(const std::string& path = "Scenes/build");

// Fills `scene` with the roots of "Scenes/" + its name. False, with a logged error, when
// the file is missing or malformed; the scene then stays empty.
bool BuildSceneFromAsset(Scene& scene);

// Makes `engine` build every scene it loads with BuildSceneFromAsset.
void InstallSceneBuilder(Engine& engine);

}  // namespace km
