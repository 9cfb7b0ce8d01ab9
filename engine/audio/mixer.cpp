#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#define ENGINE_AUDIO_FLUSH_DENORMALS 1
#endif

namespace engine {
namespace {

// Filters that decay towards silence reach denormal numbers, which are
// slow on most processors: the mixer flushes them to zero while it renders
// and gives the thread its own mode back afterwards.
class DenormalGuard {
 public:
  DenormalGuard() {
#ifdef ENGINE_AUDIO_FLUSH_DENORMALS
    saved_ = _mm_getcsr();
    _mm_setcsr(saved_ | 0x8040);  // flush-to-zero and denormals-are-zero
#endif
  }
  ~DenormalGuard() {
#ifdef ENGINE_AUDIO_FLUSH_DENORMALS
    _mm_setcsr(saved_);
#endif
  }

 private:
  unsigned saved_ = 0;
};

// Sample `index` of channel `channel`; for a looping clip the index wraps,
// otherwise it is held at the first frame before the start and silent after
// the end.
inline float Tap(const ClipData& clip, int64_t index, int channel, bool loop) {
  if (index < 0) {
    index = loop ? (index % clip.frames + clip.frames) % clip.frames : 0;
  } else if (index >= clip.frames) {
    if (!loop) return 0;
    index %= clip.frames;
  }
  return clip.samples[static_cast<size_t>(index * clip.channels + channel)];
}

// Four-point cubic (Catmull-Rom / Hermite) interpolation; exact at t = 0.
inline float Hermite(float xm1, float x0, float x1, float x2, float t) {
  const float c1 = 0.5f * (x1 - xm1);
  const float c2 = xm1 - 2.5f * x0 + 2.0f * x1 - 0.5f * x2;
  const float c3 = 0.5f * (x2 - xm1) + 1.5f * (x0 - x1);
  return ((c3 * t + c2) * t + c1) * t + x0;
}

inline float Interpolate(const ClipData& clip, int64_t position, uint32_t fraction, int channel, bool loop) {
  const float t = static_cast<float>(fraction) * (1.0f / 4294967296.0f);
  if (position >= 1 && position + 2 < clip.frames) {
    const float* s = clip.samples.data() + (position - 1) * clip.channels + channel;
    const int c = clip.channels;
    if (fraction == 0) return s[c];
    return Hermite(s[0], s[c], s[2 * c], s[3 * c], t);
  }
  const float x0 = Tap(clip, position, channel, loop);
  if (fraction == 0) return x0;
  return Hermite(Tap(clip, position - 1, channel, loop), x0, Tap(clip, position + 1, channel, loop),
                 Tap(clip, position + 2, channel, loop), t);
}

inline int64_t Wrap(int64_t position, int64_t frames) {
  const int64_t r = position % frames;
  return r < 0 ? r + frames : r;
}

}  // namespace

Mixer::Mixer() : commands_(kCommandCapacity), voices_(kMaxVoices) {
  std::fill(std::begin(groupGain_), std::end(groupGain_), 1.0f);
  limiterRelease_ = std::exp(-1.0f / (kLimiterReleaseSeconds * kAudioSampleRate));
  PublishStatus();  // the reader starts from a valid (empty) status
  status_.Acquire();
}

void Mixer::Render(float* out, int frames) {
  DenormalGuard guard;
  commands_.Drain([this](const MixCommand& c) { Apply(c); });
  while (frames > 0) {
    const int n = std::min(frames, kMixBlockFrames);
    RenderBlock(out, n);
    out += n * kAudioChannels;
    frames -= n;
  }
  PublishStatus();
}

void Mixer::Apply(const MixCommand& c) {
  if (c.op == MixOp::Fence) {
    batch_ = c.batch;
    return;
  }
  if (c.op == MixOp::SetGroupGain) {
    if (c.other < kMaxMixerGroups) groupGain_[c.other] = c.value;
    return;
  }
  if (c.op == MixOp::SetPaused) {
    paused_ = c.flag;
    return;
  }
  if (c.op == MixOp::SetMasterGain) {
    masterTarget_ = c.value;
    return;
  }
  if (c.voice >= kMaxVoices) return;
  Voice& v = voices_[c.voice];
  voiceCount_ = std::max(voiceCount_, c.voice + 1);
  switch (c.op) {
    case MixOp::SetClip:
      v.clip = c.clip && c.clip->frames > 0 ? c.clip : nullptr;
      v.state = VoiceState::Stopped;
      v.position = 0;
      v.fraction = 0;
      break;
    case MixOp::Play:
      if (!v.clip) break;
      v.position = std::clamp<int64_t>(c.position, 0, v.clip->frames - 1);
      v.fraction = c.fraction;
      v.when = c.when;
      v.state = c.when >= 0 ? VoiceState::Scheduled : VoiceState::Playing;
      v.fresh = true;
      v.lowPass[0] = v.lowPass[1] = v.highPass[0] = v.highPass[1] = {};
      break;
    case MixOp::Stop:
      v.state = VoiceState::Stopped;
      v.position = 0;
      v.fraction = 0;
      break;
    case MixOp::Pause:
      if (v.state == VoiceState::Playing || v.state == VoiceState::Scheduled) v.state = VoiceState::Paused;
      break;
    case MixOp::Resume:
      if (v.state == VoiceState::Paused) v.state = VoiceState::Playing;
      break;
    case MixOp::Seek:
      if (!v.clip) break;
      v.position = std::clamp<int64_t>(c.position, 0, v.clip->frames - 1);
      v.fraction = c.fraction;
      break;
    case MixOp::Align: {
      if (c.other >= kMaxVoices) break;
      const Voice& reference = voices_[c.other];
      if (!v.clip || !reference.clip) break;
      v.position = Wrap(reference.position + c.position, v.clip->frames);
      v.fraction = reference.fraction;
      break;
    }
    case MixOp::SetParams:
      if (c.params.lowPass && !v.params.lowPass) v.lowPass[0] = v.lowPass[1] = {};
      if (c.params.highPass && !v.params.highPass) v.highPass[0] = v.highPass[1] = {};
      v.params = c.params;
      if (v.params.group < 0 || v.params.group >= kMaxMixerGroups) v.params.group = 0;
      break;
    default:
      break;
  }
}

void Mixer::RenderBlock(float* out, int frames) {
  std::fill(left_, left_ + frames, 0.0f);
  std::fill(right_, right_ + frames, 0.0f);
  for (int i = 0; i < voiceCount_; ++i) {
    Voice& v = voices_[i];
    if (v.clip && (v.state == VoiceState::Playing || v.state == VoiceState::Scheduled))
      RenderVoice(v, frames);
  }
  // Master gain (ramped over the block), then a peak limiter with an instant
  // attack: the gain never lets a frame above the ceiling, and recovers over
  // the release time.
  const float masterStep = (masterTarget_ - masterCurrent_) / static_cast<float>(frames);
  for (int i = 0; i < frames; ++i) {
    masterCurrent_ += masterStep;
    const float l = left_[i] * masterCurrent_;
    const float r = right_[i] * masterCurrent_;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    limiterEnvelope_ = std::max(peak, limiterEnvelope_ * limiterRelease_);
    float gain = 1;
    if (limiterEnvelope_ > kLimiterCeiling) {
      gain = kLimiterCeiling / limiterEnvelope_;
      ++limitedFrames_;
    }
    // The clamp only catches the rounding of the division.
    out[2 * i] = std::clamp(l * gain, -kLimiterCeiling, kLimiterCeiling);
    out[2 * i + 1] = std::clamp(r * gain, -kLimiterCeiling, kLimiterCeiling);
  }
  masterCurrent_ = masterTarget_;
  dsp_ += static_cast<uint64_t>(frames);
}

void Mixer::RenderVoice(Voice& v, int frames) {
  if (paused_ && !v.params.ignorePause) return;
  int start = 0;
  if (v.state == VoiceState::Scheduled) {
    const int64_t blockStart = static_cast<int64_t>(dsp_);
    if (v.when >= blockStart + frames) return;
    start = static_cast<int>(std::max<int64_t>(0, v.when - blockStart));
    v.state = VoiceState::Playing;
  }
  const ClipData& clip = *v.clip;
  const VoiceParams& p = v.params;
  const float group = groupGain_[p.group];
  const float targetLeft = p.gainLeft * group;
  const float targetRight = p.gainRight * group;
  if (v.fresh) {
    v.currentLeft = targetLeft;
    v.currentRight = targetRight;
    v.fresh = false;
  }
  const float span = static_cast<float>(frames - start);
  const float stepLeft = (targetLeft - v.currentLeft) / span;
  const float stepRight = (targetRight - v.currentRight) / span;
  float gl = v.currentLeft, gr = v.currentRight;
  const uint64_t whole = p.step >> 32;
  const uint64_t part = p.step & 0xffffffffu;
  const bool stereo = clip.channels == 2;
  for (int i = start; i < frames; ++i) {
    float l = Interpolate(clip, v.position, v.fraction, 0, p.loop);
    float r = stereo ? Interpolate(clip, v.position, v.fraction, 1, p.loop) : l;
    if (p.lowPass) {
      l = v.lowPass[0].Run(p.lowPassCoefficients, l);
      r = v.lowPass[1].Run(p.lowPassCoefficients, r);
    }
    if (p.highPass) {
      l = v.highPass[0].Run(p.highPassCoefficients, l);
      r = v.highPass[1].Run(p.highPassCoefficients, r);
    }
    gl += stepLeft;
    gr += stepRight;
    left_[i] += l * gl;
    right_[i] += r * gr;
    const uint64_t f = static_cast<uint64_t>(v.fraction) + part;
    v.position += static_cast<int64_t>(whole + (f >> 32));
    v.fraction = static_cast<uint32_t>(f);
    if (v.position >= clip.frames) {
      if (p.loop) {
        v.position %= clip.frames;
      } else {
        v.state = VoiceState::Stopped;
        v.position = 0;
        v.fraction = 0;
        break;
      }
    }
  }
  v.currentLeft = targetLeft;
  v.currentRight = targetRight;
}

void Mixer::PublishStatus() {
  MixerStatus& s = status_.WriteBuffer();
  s.dspFrames = dsp_;
  s.batch = batch_;
  s.voiceCount = voiceCount_;
  for (int i = 0; i < voiceCount_; ++i) {
    const Voice& v = voices_[i];
    s.voices[i] = {v.position, v.fraction, v.state};
  }
  status_.Publish();
}

}  // namespace engine
