// libFuzzer target for the replay file reader (scripts/fuzz builds and runs it).
#include "engine/core/log.h"
#include "fuzz/targets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  km::Log::SetConsole(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  km::fuzz::ReplayFileBytes(data, size);
  return 0;
}
