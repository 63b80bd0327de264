// The backend's detail textures: every one a layer of one texture array of square pictures,
// so a merged mesh can wear several (its vertices name the layer) and meshes wearing
// different ones share a batch and a draw.

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/render/gl_backend.h"
#include "engine/render/mip_levels.h"
#include "engine/render/sdl_pixels.h"

namespace km {

namespace {

bool LoadDetailPicture(const std::string& path, PixelImage& out) {
  if (auto* r = Engine::Current().GetService<Renderer>())
    if (const PixelImage* img = r->FindImage(path)) {
      out = *img;
      return true;
    }
  return LoadPicture(path, out);
}

// The picture brought to n x n, its alpha premultiplied (as every picture the drawing keeps).
// Detail textures tile, so a resampled one is filtered across its wrapped edges: it looks
// as the picture did at its own size, only smoother where it was smaller.
std::vector<uint8_t> ToLayer(const PixelImage& img, int n) {
  std::vector<uint8_t> out(size_t(n) * size_t(n) * 4);
  const int w = img.width, h = img.height;
  auto texel = [&](int x, int y, int k) {
    x = ((x % w) + w) % w, y = ((y % h) + h) % h;
    return float(img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + size_t(k)]);
  };
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      // The centre of the new texel, in the picture's texels.
      const float fx = (float(x) + 0.5f) * float(w) / float(n) - 0.5f;
      const float fy = (float(y) + 0.5f) * float(h) / float(n) - 0.5f;
      const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
      const float tx = fx - float(x0), ty = fy - float(y0);
      float v[4];
      for (int k = 0; k < 4; ++k) {
        const float top = texel(x0, y0, k) * (1 - tx) + texel(x0 + 1, y0, k) * tx;
        const float bottom = texel(x0, y0 + 1, k) * (1 - tx) + texel(x0 + 1, y0 + 1, k) * tx;
        v[k] = top * (1 - ty) + bottom * ty;
      }
      uint8_t* p = &out[(size_t(y) * size_t(n) + size_t(x)) * 4];
      const float a = std::clamp(v[3], 0.0f, 255.0f);
      p[3] = uint8_t(std::lround(a));
      for (int k = 0; k < 3; ++k) p[k] = uint8_t(std::lround(std::clamp(v[k] * a / 255.0f, 0.0f, 255.0f)));
    }
  return out;
}

}  // namespace

int GlRenderBackend::DetailLayer(const std::string& path) {
  for (size_t i = 1; i < detailPaths_.size(); ++i)
    if (detailPaths_[i] == path) return int(i);
  if (detailMissing_.count(path)) return -1;
  const int n = kDetailSize;
  if (detailPaths_.empty()) {
    // Layer 0: mid grey, which leaves a colour as it is.
    detailPaths_.emplace_back();
    detailPixels_.emplace_back(size_t(n) * size_t(n) * 4, uint8_t(128));
    for (size_t i = 3; i < detailPixels_[0].size(); i += 4) detailPixels_[0][i] = 255;
  }
  PixelImage img;
  const bool found = !path.empty() && LoadDetailPicture(path, img) && img.width > 0 && img.height > 0 &&
                     img.rgba.size() >= size_t(img.width) * size_t(img.height) * 4;
  if (!found) {
    Log::Error("detail texture '" + path + "' not found; drawn plain");
    detailMissing_[path] = 1;
  } else {
    detailPaths_.push_back(path);
    detailPixels_.push_back(ToLayer(img, n));
  }
  // The whole array again (a level brings its handful of textures once).
  std::vector<uint8_t> all;
  all.reserve(detailPixels_.size() * detailPixels_[0].size());
  for (const auto& layer : detailPixels_) all.insert(all.end(), layer.begin(), layer.end());
  if (!detailArray_) glGenTextures(1, &detailArray_);
  state_.BindTextureArray(2, detailArray_);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_RGBA8, n, n, GLsizei(detailPixels_.size()), 0, GL_RGBA,
               GL_UNSIGNED_BYTE, all.data());
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The levels made here, not by glGenerateMipmap (see mip_levels.h).
  const int layers = int(detailPixels_.size());
  for (int l = 1, w = n, count = MipLevelCount(n, n); l < count; ++l) {
    all = NextMipLevel(all, w, w, layers);
    w = std::max(1, w / 2);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, l, GL_RGBA8, w, w, layers, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 all.data());
  }
  // As for single pictures: the nearest mipmap level alone on a software rasterizer.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER,
                  software_ ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  return found ? int(detailPaths_.size()) - 1 : -1;
}

void GlRenderBackend::DeleteDetailTextures() {
  if (detailArray_) {
    state_.TextureGone(detailArray_);
    glDeleteTextures(1, &detailArray_);
  }
  detailArray_ = 0;
  detailPaths_.clear();
  detailPixels_.clear();
  detailMissing_.clear();
}

}  // namespace km
