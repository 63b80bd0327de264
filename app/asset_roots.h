#pragma once
// Where the program reads the game's data. In order:
//   1. the --assets option (a development tree: "assets:build/release/generated");
//   2. the KESTREL_MOTO_ASSETS environment variable, the same form;
//   3. next to the program: <bin>/../share/kestrel-moto, as `cmake --install` lays it out;
//   4. the build tree the program was built in (its source assets/ and generated files).
// A folder holds the game's data when it has Scenes/build.json, or (with several folders)
// when one of them has it.
#include <string>
#include <vector>

namespace km::app {

struct AssetRootsFound {
  std::vector<std::string> roots;  // empty: none found, see error
  std::string from;                // what chose them: "--assets", "KESTREL_MOTO_ASSETS", ...
  std::string error;               // why the option or none of the places serves
  std::vector<std::string> warnings;  // a bad environment variable, passed over
};

// `option` is the --assets value (may be empty), `environment` the variable's value (may be
// null), `programPath` the running program's file.
AssetRootsFound FindAssetRoots(const std::string& option, const char* environment,
                               const std::string& programPath);

// The running program's file (from /proc/self/exe); empty if it cannot be read.
std::string ProgramPath();

}  // namespace km::app
