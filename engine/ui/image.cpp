/*
 * Gives the picture graphic its stored fields and lets it take its size from a PNG file.
 * SetNativeSize asks PictureSize, which reads the width and height from the first 24 bytes without
 * decoding pixels. The answer, a failed one included, is kept in a map owned by the current
 * engine.
 */
#include "engine/ui/image.h"

#include <fstream>
#include <map>

#include "engine/assets/resources.h"
#include "engine/core/engine.h"
#include "engine/core/entity.h"
#include "engine/core/log.h"

namespace km {

void Image::VisitFields(FieldVisitor& v) {
  Graphic::VisitFields(v);
  v.Field("sprite", sprite);
  v.Field("fillAmount", fillAmount);
  v.Field("fillMethod", fillMethod);
  v.Field("preserveAspect", preserveAspect);
}

void Image::SetNativeSize() {
  int w = 0, h = 0;
  if (sprite.Empty()) return;
  if (!PictureSize(sprite.path, w, h)) {
    Log::Warning("picture '" + sprite.path + "' has no known size; " + entity().Path() +
                 " keeps its size");
    return;
  }
  if (UiRect* r = rect()) r->SetSize({float(w), float(h)});
}

namespace {
// PNG stores integers with the most significant byte first: bytes 00 00 01 2C give 300 whatever
// the host's own byte order.
uint32_t BigEndian(const unsigned char* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}
// Picture sizes read so far, per engine: a new engine (a new run, a test) reads them afresh.
struct PictureSizes : Service {
  std::map<std::string, std::pair<int, int>> sizes;
};
}  // namespace

bool PictureSize(const std::string& resourcePath, int& width, int& height) {
  Engine* engine = Engine::CurrentOrNull();
  PictureSizes scratch;  // no engine: nothing is kept
  auto& cache = (engine ? engine->Service<PictureSizes>() : scratch).sizes;
  if (auto it = cache.find(resourcePath); it != cache.end()) {
    width = it->second.first, height = it->second.second;
    // A failed read is kept as 0 by 0, so a cache hit can still return false and the file is not
    // tried again by this engine.
    return width > 0;
  }
  std::pair<int, int> size{0, 0};
  if (auto file = Resources::FindFile(resourcePath, {".png"})) {
    std::ifstream in(*file, std::ios::binary);
    unsigned char head[24] = {};
    // After these 8 bytes comes the IHDR chunk: its length at 8, its type at 12, the width at 16
    // and the height at 20.
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (in.read(reinterpret_cast<char*>(head), 24) && std::equal(sig, sig + 8, head) &&
        std::equal(head + 12, head + 16, "IHDR"))
      size = {int(BigEndian(head + 16)), int(BigEndian(head + 20))};
    else
      Log::Error("picture '" + *file + "' is not a readable PNG");
  }
  cache[resourcePath] = size;
  width = size.first, height = size.second;
  return width > 0;
}

KM_REGISTER_COMPONENT(Image);

}  // namespace km
