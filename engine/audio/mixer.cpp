#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE__) || defined(__x86_64__)
#include <emmintrin.h>
#include <xmmintrin.h>
#define ENGINE_AUDIO_FLUSH_DENORMALS 1
#define ENGINE_AUDIO_SSE 1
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
  if (masterStep == 0 && limiterEnvelope_ <= kLimiterCeiling && PassesUnlimited(frames)) {
    dsp_ += static_cast<uint64_t>(frames);
    const float gain = masterCurrent_;
    for (int i = 0; i < frames; ++i) {
      out[2 * i] = left_[i] * gain;
      out[2 * i + 1] = right_[i] * gain;
    }
    return;
  }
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

bool Mixer::PassesUnlimited(int frames) {
  // The limiter's gain is 1 wherever its envelope is at or below the
  // ceiling, and the envelope only rises above it on a frame whose peak
  // does: when no frame of the block peaks above the ceiling, the block
  // passes unchanged, and how far below the ceiling the envelope ends is
  // never heard. Four running maxima keep the loop free of one long chain.
  const float gain = std::fabs(masterCurrent_);
  float peak[4] = {0, 0, 0, 0};
  int i = 0;
  for (; i + 4 <= frames; i += 4)
    for (int k = 0; k < 4; ++k)
      peak[k] = std::max(peak[k], std::max(std::fabs(left_[i + k]), std::fabs(right_[i + k])));
  for (; i < frames; ++i) peak[0] = std::max(peak[0], std::max(std::fabs(left_[i]), std::fabs(right_[i])));
  const float blockPeak = std::max(std::max(peak[0], peak[1]), std::max(peak[2], peak[3])) * gain;
  // NaN fails the test and takes the full path.
  if (!(blockPeak <= kLimiterCeiling)) return false;
  limiterEnvelope_ = std::max(blockPeak, limiterEnvelope_ * limiterRelease_);
  return true;
}

bool Mixer::PassClipEnd(Voice& v, bool loop) {
  if (v.position < v.clip->frames) return true;
  if (loop) {
    v.position %= v.clip->frames;
    return true;
  }
  v.state = VoiceState::Stopped;
  v.position = 0;
  v.fraction = 0;
  return false;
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
  int i = start;
  if (!p.lowPass && !p.highPass) {
    // Away from the clip's ends every tap of the interpolation lies inside
    // the clip: the frames up to there go without the edge cases (the same
    // samples as below, without their per-frame tests).
    const int64_t lastInside = clip.frames - 3;               // the last position whose taps are all inside
    const int64_t advance = static_cast<int64_t>(whole) + 1;  // the most a frame moves
    if (v.position >= 1 && v.position <= lastInside) {
      const int n = static_cast<int>(std::min<int64_t>(frames - i, (lastInside - v.position) / advance + 1));
      i = stereo ? RenderInside<2>(clip, v, whole, part, stepLeft, stepRight, gl, gr, i, i + n)
                 : RenderInside<1>(clip, v, whole, part, stepLeft, stepRight, gl, gr, i, i + n);
      if (!PassClipEnd(v, p.loop)) i = frames;
    }
  }
  for (; i < frames; ++i) {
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
    if (!PassClipEnd(v, p.loop)) break;
  }
  v.currentLeft = targetLeft;
  v.currentRight = targetRight;
}

template <int kChannels>
int Mixer::RenderInside(const ClipData& clip, Voice& v, uint64_t whole, uint64_t part, float stepLeft,
                        float stepRight, float& gl, float& gr, int from, int to) {
  const float* samples = clip.samples.data();
  int64_t position = v.position;
  uint32_t fraction = v.fraction;
  int i = from;
#ifdef ENGINE_AUDIO_SSE
  if constexpr (kChannels == 1) {
    if (stepLeft == 0 && stepRight == 0) {
      // Four frames at a time at a steady gain: their positions and
      // fractions step one by one as below, and the interpolation runs on
      // the four together with the same operations in the same order, so
      // every sample is the same as the frame-by-frame loop's.
      const __m128 half = _mm_set1_ps(0.5f), oneAndHalf = _mm_set1_ps(1.5f);
      const __m128 two = _mm_set1_ps(2.0f), twoAndHalf = _mm_set1_ps(2.5f);
      const __m128 gainLeft = _mm_set1_ps(gl), gainRight = _mm_set1_ps(gr);
      auto next = [&](__m128& taps, float& t, uint32_t& onSample) {
        taps = _mm_loadu_ps(samples + (position - 1));
        t = static_cast<float>(fraction) * (1.0f / 4294967296.0f);
        onSample = fraction;
        const uint64_t f = static_cast<uint64_t>(fraction) + part;
        position += static_cast<int64_t>(whole + (f >> 32));
        fraction = static_cast<uint32_t>(f);
      };
      for (; i + 4 <= to; i += 4) {
        __m128 xm1, x0, x1, x2;
        float t0, t1, t2, t3;
        uint32_t f0, f1, f2, f3;
        next(xm1, t0, f0);
        next(x0, t1, f1);
        next(x1, t2, f2);
        next(x2, t3, f3);
        _MM_TRANSPOSE4_PS(xm1, x0, x1, x2);
        const __m128 t = _mm_setr_ps(t0, t1, t2, t3);
        const __m128 c1 = _mm_mul_ps(half, _mm_sub_ps(x1, xm1));
        const __m128 c2 =
            _mm_sub_ps(_mm_add_ps(_mm_sub_ps(xm1, _mm_mul_ps(twoAndHalf, x0)), _mm_mul_ps(two, x1)),
                       _mm_mul_ps(half, x2));
        const __m128 c3 =
            _mm_add_ps(_mm_mul_ps(half, _mm_sub_ps(x2, xm1)), _mm_mul_ps(oneAndHalf, _mm_sub_ps(x0, x1)));
        const __m128 curve =
            _mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(c3, t), c2), t), c1), t), x0);
        // A frame on a whole sample takes that sample, as below.
        const __m128i fractions = _mm_setr_epi32(static_cast<int>(f0), static_cast<int>(f1),
                                                 static_cast<int>(f2), static_cast<int>(f3));
        const __m128 onSample = _mm_castsi128_ps(_mm_cmpeq_epi32(fractions, _mm_setzero_si128()));
        const __m128 value = _mm_or_ps(_mm_and_ps(onSample, x0), _mm_andnot_ps(onSample, curve));
        _mm_storeu_ps(left_ + i, _mm_add_ps(_mm_loadu_ps(left_ + i), _mm_mul_ps(value, gainLeft)));
        _mm_storeu_ps(right_ + i, _mm_add_ps(_mm_loadu_ps(right_ + i), _mm_mul_ps(value, gainRight)));
      }
    }
  }
#endif
  for (; i < to; ++i) {
    const float* s = samples + (position - 1) * kChannels;
    float l, r;
    if (fraction == 0) {
      l = s[kChannels];
      r = kChannels == 2 ? s[kChannels + 1] : l;
    } else {
      const float t = static_cast<float>(fraction) * (1.0f / 4294967296.0f);
      l = Hermite(s[0], s[kChannels], s[2 * kChannels], s[3 * kChannels], t);
      r = kChannels == 2 ? Hermite(s[1], s[kChannels + 1], s[2 * kChannels + 1], s[3 * kChannels + 1], t) : l;
    }
    gl += stepLeft;
    gr += stepRight;
    left_[i] += l * gl;
    right_[i] += r * gr;
    const uint64_t f = static_cast<uint64_t>(fraction) + part;
    position += static_cast<int64_t>(whole + (f >> 32));
    fraction = static_cast<uint32_t>(f);
  }
  v.position = position;
  v.fraction = fraction;
  return to;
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
