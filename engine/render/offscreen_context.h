#pragma once
// An OpenGL 3.3 core context with no window, on EGL's surfaceless platform
// (Mesa: the software renderer when no GPU is there). Tests, benchmarks and
// headless screenshots draw into render targets of this context, so pixels
// can be checked on a machine without a display.
#include <memory>
#include <string>

namespace engine {

class OffscreenContext {
 public:
  // A context made current on this thread, or null with `error` saying why.
  static std::unique_ptr<OffscreenContext> Create(std::string& error);
  ~OffscreenContext();
  OffscreenContext(const OffscreenContext&) = delete;
  OffscreenContext& operator=(const OffscreenContext&) = delete;

  void MakeCurrent();

 private:
  OffscreenContext() = default;
  void* display_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace engine
