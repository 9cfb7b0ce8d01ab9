#include "engine/audio/alsa_messages.h"

#include <cstdarg>
#include <cstdio>

#include <dlfcn.h>

namespace engine {
namespace {

// alsa-lib's error handler (snd_lib_error_handler_t) and its setter.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt,
                                  ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler handler);

thread_local std::vector<std::string>* tCollector = nullptr;

void OnAlsaMessage(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* fmt,
                   ...) {
  char text[512];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  // Lines from other threads are SDL's device-list refresh saying again what
  // the opening thread was told (the missing card): they are dropped.
  if (tCollector) tCollector->emplace_back(text);
}

// Puts the handler into the alsa-lib that SDL loads: opening it by its
// soname answers the one copy of the library in the process. The library
// stays loaded for the process's life, as SDL keeps it too.
void InstallHandlerOnce() {
  static const bool installed = [] {
    void* library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return false;
    auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(library, "snd_lib_error_set_handler"));
    return set && set(&OnAlsaMessage) == 0;
  }();
  (void)installed;
}

}  // namespace

AlsaMessages::AlsaMessages() {
  InstallHandlerOnce();
  previous_ = tCollector;
  tCollector = &messages_;
}

AlsaMessages::~AlsaMessages() { tCollector = previous_; }

}  // namespace engine
