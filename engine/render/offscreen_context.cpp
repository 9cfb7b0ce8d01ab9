/*
 * Brings up OpenGL through EGL with no window or surface, so drawing has to go to framebuffer
 * objects. Create works from display to API binding to context, each step relying on the one
 * before, and the caller owns the result.
 */
#include "engine/render/offscreen_context.h"

#include <cstdio>

#include <epoxy/egl.h>

#include "engine/render/gl_driver.h"

namespace engine {
namespace {

// eglGetError also resets the thread's error code, so this has to run before any further EGL call,
// cleanup included.
std::string EglError(const char* what) {
  char code[16];
  snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(eglGetError()));
  return std::string(what) + " failed (EGL error " + code + ")";
}

}  // namespace

std::unique_ptr<OffscreenContext> OffscreenContext::Create(std::string& error) {
  // Asked without a display because this is a client extension, known before any display exists.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    error = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
    return nullptr;
  }
  PrepareGlDriver();
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  EGLint major = 0, minor = 0;
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
    error = EglError("eglInitialize");
    return nullptr;
  }
  // The binding is per thread and starts as OpenGL ES, which has no core profile to ask for.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = EglError("eglBindAPI(OpenGL)");
    eglTerminate(display);
    return nullptr;
  }
  const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                               3,
                               EGL_CONTEXT_MINOR_VERSION,
                               3,
                               EGL_CONTEXT_OPENGL_PROFILE_MASK,
                               EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                               EGL_NONE};
  EGLContext context = eglCreateContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
  if (context == EGL_NO_CONTEXT) {
    error = EglError("eglCreateContext(OpenGL 3.3 core)");
    eglTerminate(display);
    return nullptr;
  }
  // From here the object owns the context: if eglMakeCurrent fails, the destructor destroys it,
  // after the error code has been read.
  std::unique_ptr<OffscreenContext> made(new OffscreenContext());
  made->display_ = display;
  made->context_ = context;
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = EglError("eglMakeCurrent");
    return nullptr;
  }
  return made;
}

void OffscreenContext::MakeCurrent() { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }

OffscreenContext::~OffscreenContext() {
  if (!display_) return;
  // EGL puts off destroying a context while it is current, so it is released first.
  eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (context_) eglDestroyContext(display_, context_);
  // The display stays initialised: EGL has one per process, which other
  // contexts may still use.
}

}  // namespace engine
