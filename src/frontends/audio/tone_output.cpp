#include "frontends/audio/tone_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace audio {

namespace {

constexpr int WANTED_RATE = 48000;        // samples per second
constexpr double FADE_SECONDS = 0.002;    // of the level at the start and end of a sound
constexpr double EDGE_SECONDS = 40e-6;    // of one edge of the square wave

// A square wave with short sloping edges: a triangle wave of the same phase,
// steepened and cut off at full level. Its zero crossings are those of the
// square wave, at phase 0 (rising) and 0.5 (falling).
float squareWave(double phase, double hz) {
    const double triangle = phase < 0.5 ? 1 - std::fabs(4 * phase - 1) : -(1 - std::fabs(4 * phase - 3));
    const double steepness = std::max(1.0, 1 / (2 * hz * EDGE_SECONDS));
    return static_cast<float>(std::clamp(triangle * steepness, -1.0, 1.0));
}

// The sound libraries below SDL write their own complaints to the error
// stream when there is no sound card; the player gets one line from us instead.
class QuietErrors {
public:
    QuietErrors() : saved_(dup(STDERR_FILENO)) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietErrors() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietErrors(const QuietErrors&) = delete;
    QuietErrors& operator=(const QuietErrors&) = delete;

private:
    int saved_;
};

}  // namespace

ToneOutput::ToneOutput(bool muted, double realSecondsPerVirtualSecond)
    : stretch_(realSecondsPerVirtualSecond), muted_(muted) {
    // Muted from the start, the sound card is left alone until the sound is turned on.
    if (!muted_) start();
}

void ToneOutput::start() {
    started_ = true;
    openDevice();
    if (device_ == 0) {
        std::fprintf(stderr, "kelvano: no sound (%s): playing silently\n", failure_.c_str());
        return;
    }
    SDL_PauseAudioDevice(device_, 0);
}

void ToneOutput::openDevice() {
    const QuietErrors quiet;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        failure_ = SDL_GetError();
    } else {
        subsystem_ = true;
        SDL_AudioSpec wanted{};
        wanted.freq = WANTED_RATE;
        wanted.format = AUDIO_F32SYS;
        wanted.channels = 1;
        wanted.samples = 512;
        wanted.callback = &ToneOutput::callback;
        wanted.userdata = this;
        // Any rate, channel count and buffer size the device prefers; SDL
        // converts from float samples.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained_,
                                      SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE |
                                          SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
        if (device_ == 0) failure_ = SDL_GetError();
    }
}

ToneOutput::~ToneOutput() {
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

int64_t ToneOutput::samplesFor(Micros length) const {
    return std::llround(static_cast<double>(length) * stretch_ * obtained_.freq / MICROS_PER_SECOND);
}

bool ToneOutput::lost() {
    if (device_ == 0 || SDL_GetAudioDeviceStatus(device_) != SDL_AUDIO_STOPPED) return false;
    // The device went away under the game (unplugged, its sound server
    // ended): it plays on silently.
    std::fprintf(stderr, "kelvano: the sound went away: playing on silently\n");
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    queue_.clear();
    envelope_ = 0;
    return true;
}

void ToneOutput::play(const Tone& tone) {
    if (device_ == 0 || lost()) return;
    SDL_LockAudioDevice(device_);
    // A tone that starts after the last one has ended keeps the silence
    // between them, unless everything has sounded already.
    if (!queue_.empty() && tone.start > queuedUntil_) queue_.push_back({0, samplesFor(tone.start - queuedUntil_)});
    queue_.push_back({tone.hz, samplesFor(tone.length)});
    SDL_UnlockAudioDevice(device_);
    queuedUntil_ = tone.start + tone.length;
}

void ToneOutput::setMuted(bool muted) {
    if (!muted && !started_) start();
    if (device_ != 0) SDL_LockAudioDevice(device_);
    muted_ = muted;
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

void ToneOutput::hold(bool held) {
    if (device_ != 0) SDL_PauseAudioDevice(device_, held ? 1 : 0);
}

bool ToneOutput::idle() {
    if (device_ == 0 || lost()) return true;
    SDL_LockAudioDevice(device_);
    const bool idle = queue_.empty() && envelope_ == 0;
    SDL_UnlockAudioDevice(device_);
    return idle;
}

void ToneOutput::callback(void* self, Uint8* stream, int bytes) {
    auto* out = static_cast<ToneOutput*>(self);
    const int frames = bytes / static_cast<int>(sizeof(float) * out->obtained_.channels);
    out->fill(reinterpret_cast<float*>(stream), frames);
}

void ToneOutput::fill(float* out, int frames) {
    const double rate = obtained_.freq;
    const float fadeStep = static_cast<float>(1 / (FADE_SECONDS * rate));
    for (int f = 0; f < frames; ++f) {
        while (!queue_.empty() && queue_.front().samples <= 0) queue_.pop_front();
        float level = 0;
        if (!queue_.empty()) {
            Segment& s = queue_.front();
            if (s.hz > 0) {
                if (envelope_ == 0) phase_ = 0;
                hz_ = s.hz;
                level = 1;
            }
            --s.samples;
        }
        if (muted_) level = 0;
        // The level moves to its target in a few milliseconds, so a sound
        // starts and stops without a click; from one tone to the next it
        // stays, and the wave goes on in the same phase.
        envelope_ = level > envelope_ ? std::min(level, envelope_ + fadeStep) : std::max(level, envelope_ - fadeStep);
        const float value = envelope_ > 0 && hz_ > 0 ? PEAK * envelope_ * squareWave(phase_, hz_) : 0.0f;
        for (int c = 0; c < obtained_.channels; ++c) *out++ = value;
        if (envelope_ > 0) {
            phase_ += hz_ / rate;
            phase_ -= std::floor(phase_);
        }
    }
}

}  // namespace audio
