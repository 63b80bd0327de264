/*
 * Decodes a sound file through libsndfile into one block of 16-bit samples, shared as a const
 * clip. The header's numbers are checked before memory is allocated for the samples. The frames
 * are then read and, past two channels, averaged down to one.
 */
#include "engine/audio/audio_clip.h"

#include <sndfile.h>

#include <filesystem>

namespace km {

// Takes its values unchecked: `sampleRate` and `channels` must not be zero, since Length and
// Frames divide by them.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)),
      sampleRate_(sampleRate),
      channels_(channels),
      samples_(std::move(samples)) {}

std::shared_ptr<const AudioClip> AudioClip::Decode(const std::string& file, std::string* error) {
  auto fail = [&](std::string why) -> std::shared_ptr<const AudioClip> {
    if (error) *error = std::move(why);
    return nullptr;
  };
  SF_INFO info{};
  SNDFILE* sf = sf_open(file.c_str(), SFM_READ, &info);
  if (!sf) return fail(sf_strerror(nullptr));
  // Closes the file on each return below, failures included.
  struct Closer {
    SNDFILE* f;
    ~Closer() { sf_close(f); }
  } closer{sf};
  // A decoder can report absurd sizes for a damaged header; an hour of sound is plenty.
  if (info.channels < 1 || info.channels > 16 || info.samplerate < 1000 || info.samplerate > 384000)
    return fail("unsupported channels or sample rate");
  if (info.frames <= 0) return fail("no sound in the file");
  if (info.frames > int64_t(info.samplerate) * 3600) return fail("longer than an hour");
  std::vector<int16_t> raw(size_t(info.frames) * size_t(info.channels));
  sf_count_t got = sf_readf_short(sf, raw.data(), info.frames);
  if (got <= 0) return fail("no sound could be decoded");
  // The decoder may deliver fewer frames than the header promised; without the trim the zeroed
  // rest would count as sound.
  raw.resize(size_t(got) * size_t(info.channels));
  int channels = info.channels;
  if (channels > 2) {
    std::vector<int16_t> mono(static_cast<size_t>(got));
    for (sf_count_t f = 0; f < got; ++f) {
      int sum = 0;
      for (int c = 0; c < channels; ++c) sum += raw[size_t(f) * size_t(channels) + size_t(c)];
      // Three channels of 300, 0 and -100 give 200 / 3 = 66. With at most 16 channels the sum fits
      // an int.
      mono[size_t(f)] = int16_t(sum / channels);
    }
    raw = std::move(mono);
    channels = 1;
  }
  std::string name = std::filesystem::path(file).stem().string();
  return std::make_shared<const AudioClip>(std::move(name), info.samplerate, channels,
                                           std::move(raw));
}

}  // namespace km
