#pragma once
// What the renderer asks of the OpenGL driver before a context exists, and
// how it streams per-frame data so that the driver never has to stop.
//
// Mesa can run the driver's side of every GL call on a thread of its own
// ("threaded dispatch", `mesa_glthread`): the calling thread only records the
// call. On Mesa's software renderer that moves the vertex shading, clipping
// and binning of every draw off the game's main thread, which otherwise does
// them inside the call. Other drivers ignore the setting.
#include <cstddef>
#include <cstdint>

namespace engine {

// Turns Mesa's threaded dispatch on for contexts created from now on, unless
// the environment sets `mesa_glthread` itself (`mesa_glthread=false` turns it
// off). Call before the window system or EGL is initialised.
void PrepareGlDriver();

// The size of the pieces a stream is uploaded in: well below the 8 KB that
// Mesa's threaded dispatch copies into its queue with the call. A larger
// upload makes the caller wait until the driver's thread has done all
// earlier calls (what the driver's threading is there to avoid).
constexpr size_t kGlUploadChunkBytes = 4096;

// Replaces the store of the buffer bound to `target` with a fresh one of
// `capacity` bytes (orphaned, so this frame does not wait for the draws of
// the last one that still read the old store) and fills its first `bytes`
// from `data`, in pieces of at most kGlUploadChunkBytes. A stream larger
// than `capacity` grows it first, at least to twice its size, so that a
// stream that grows frame by frame soon stops growing it.
void StreamBufferData(uint32_t target, size_t& capacity, const void* data, size_t bytes);

}  // namespace engine
