#pragma once
// Mipmap levels made on the CPU and handed to the driver level by level. glGenerateMipmap
// on a software driver draws each level with its own blit programs, which it builds once
// and keeps for the rest of the run (~2.7 MB of a ride's peak memory for the few textures a
// level has); these are the same levels without them.
#include <cstdint>
#include <vector>

namespace km {

// The level below an RGBA8 level of `layers` pictures of w x h (one after another), as the
// software driver's own generation makes it: each texel the bilinear look-up at its centre
// in the level above, clamped at the edges, in its 8-bit steps. Its size is half (rounded
// down, at least 1) each way. Too few bytes for the size given: a black level.
std::vector<uint8_t> NextMipLevel(const std::vector<uint8_t>& rgba, int w, int h, int layers = 1);

// How many levels a w x h picture has down to 1 x 1.
int MipLevelCount(int w, int h);

}  // namespace km
