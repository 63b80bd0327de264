/*
 * Parses the command line, answers help and version requests itself, and otherwise hands the
 * options to Run, whose result becomes the exit code.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "app/app.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = km::app::ParseOptions(args);
  if (!parsed.options) {
    // Usage goes to stderr here, since it was not asked for.
    std::fprintf(stderr, "kestrel-moto: %s\n%s", parsed.error.c_str(),
                 km::app::UsageText().c_str());
    return 2;
  }
  if (parsed.options->showHelp) {
    std::printf("%s", km::app::UsageText().c_str());
    return 0;
  }
  if (parsed.options->showVersion) {
    std::printf("kestrel-moto %s\n", KM_VERSION);
    return 0;
  }
  return km::app::Run(*parsed.options);
}
