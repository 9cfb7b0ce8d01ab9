#pragma once
// alsa-lib prints its own errors to stderr: on a machine without a sound card
// (a build server, Xvfb) opening the default device prints a page of
// "ALSA lib confmisc.c:855:(parse_card) cannot find card '0'" lines that read
// like a crash of the game. While an AlsaMessages is alive on a thread, what
// alsa-lib reports on that thread is kept here instead, so that the caller
// can say it once in its own words; lines from other threads are dropped.
// Without alsa-lib on the machine this does nothing.
#include <string>
#include <vector>

namespace engine {

class AlsaMessages {
 public:
  AlsaMessages();
  ~AlsaMessages();
  AlsaMessages(const AlsaMessages&) = delete;
  AlsaMessages& operator=(const AlsaMessages&) = delete;

  const std::vector<std::string>& messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
  std::vector<std::string>* previous_ = nullptr;
};

}  // namespace engine
