#include "engine/audio/sdl_audio_output.h"

#include <cstring>

#include <SDL2/SDL.h>

#include "engine/audio/alsa_messages.h"
#include "engine/audio/mixer.h"
#include "engine/core/log.h"

namespace engine {

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open(Mixer& mixer, int bufferFrames, std::string& error) {
  std::unique_ptr<SdlAudioOutput> output(new SdlAudioOutput(mixer));
  if (output->OpenDevice(bufferFrames, error)) return output;
  // No sound card (or no driver for it): the dummy driver keeps the clock
  // running without sound.
  const std::string cardError = error;
  // The override beats an SDL_AUDIODRIVER naming a driver that failed.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  output->dummy_ = true;
  const bool opened = output->OpenDevice(bufferFrames, error);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!opened) {
    error = cardError + "; " + error;
    return nullptr;
  }
  Log::Info("No sound card could be opened (" + cardError + "); playing through SDL's dummy audio driver");
  return output;
}

bool SdlAudioOutput::OpenDevice(int bufferFrames, std::string& error) {
  // What alsa-lib says while SDL tries the sound card joins this error or one
  // warning, instead of its own lines on stderr.
  AlsaMessages alsa;
  auto withAlsa = [&alsa](std::string text) {
    if (!alsa.messages().empty()) text += " (ALSA: " + alsa.messages().back() + ")";
    return text;
  };
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = withAlsa(std::string("SDL audio: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = kAudioSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = kAudioChannels;
  want.samples = static_cast<Uint16>(bufferFrames);
  want.callback = &SdlAudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to whatever the hardware takes, so the
  // mixer always runs at its own rate and buffer size.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    error = withAlsa(std::string("SDL audio device: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  subsystem_ = true;
  if (!alsa.messages().empty())
    Log::Warning("ALSA: " + alsa.messages().back() + " (and " + std::to_string(alsa.messages().size() - 1) +
                 " more lines while opening the sound card)");
  bufferFrames_ = have.samples;
  latency_ = static_cast<double>(have.samples) / have.freq;
  const char* driver = SDL_GetCurrentAudioDriver();
  name_ = std::string("SDL ") + (driver ? driver : "audio");
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

SdlAudioOutput::~SdlAudioOutput() {
  if (device_) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Callback(void* user, uint8_t* stream, int bytes) {
  auto* self = static_cast<SdlAudioOutput*>(user);
  const int frames = bytes / static_cast<int>(sizeof(float) * kAudioChannels);
  self->mixer_.Render(reinterpret_cast<float*>(stream), frames);
}

}  // namespace engine
