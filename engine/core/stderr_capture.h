#pragma once
// Holds what other libraries write straight to the process's stderr for a while (OpenAL and
// ALSA print their own lines when a machine has no sound device), so the game can put those
// lines in its log as details instead of on the player's console.
#include <string>
#include <vector>

namespace km {

class StderrCapture {
 public:
  // Sends file descriptor 2 to a temporary file until Finish (or the destructor). If that
  // cannot be set up, stderr stays as it is and nothing is captured.
  StderrCapture();
  ~StderrCapture();
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;

  // Gives stderr back and returns the non-empty lines written meanwhile.
  std::vector<std::string> Finish();

 private:
  int savedFd_ = -1;
  int fileFd_ = -1;
};

}  // namespace km
