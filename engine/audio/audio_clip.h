#pragma once
// Decoded sound: 16-bit PCM, mono or stereo, kept in memory for the run.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace km {

class AudioClip {
 public:
  AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

  // The file's name without folder and extension ("Button" for "Sounds/Button.wav").
  const std::string& Name() const { return name_; }
  int SampleRate() const { return sampleRate_; }
  int Channels() const { return channels_; }
  int64_t Frames() const { return int64_t(samples_.size()) / channels_; }
  // Length in seconds.
  double Length() const { return double(Frames()) / sampleRate_; }
  // Interleaved samples, Frames() * Channels() of them.
  const std::vector<int16_t>& Samples() const { return samples_; }

  // Decodes a WAV, OGG or FLAC file. Null with `error` set when the file cannot be read or
  // holds no sound; more than two channels are mixed down to mono.
  static std::shared_ptr<const AudioClip> Decode(const std::string& file, std::string* error);

 private:
  std::string name_;
  int sampleRate_;
  int channels_;
  std::vector<int16_t> samples_;
};

}  // namespace km
