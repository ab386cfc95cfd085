#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <string>

#include "pc/speaker.h"

namespace audio {

// The tone speaker as the player hears it: the speaker's queue played as a
// square wave on the default audio device. Tones follow one another without
// a gap; when no device can be opened the game stays silent. Muted from the
// start, it opens no device until it is first unmuted.
class ToneOutput {
public:
    // `realSecondsPerVirtualSecond` stretches every tone as the frontend
    // stretches the pauses, so tone and picture keep together.
    explicit ToneOutput(bool muted = false, double realSecondsPerVirtualSecond = 1.0);
    ~ToneOutput();
    ToneOutput(const ToneOutput&) = delete;
    ToneOutput& operator=(const ToneOutput&) = delete;

    bool isOpen() const { return device_ != 0; }
    const SDL_AudioSpec& obtained() const { return obtained_; }  // what the device gave
    const std::string& failure() const { return failure_; }     // why there is no sound

    void play(const Tone& tone);
    void setMuted(bool muted);
    void toggleMute() { setMuted(!muted_); }
    // While held, what is queued waits where it is, as the game's time stands still.
    void hold(bool held);
    bool muted() const { return muted_; }
    bool idle();  // nothing queued or sounding

    static constexpr float PEAK = 0.2512f;  // -12 dB of full scale

private:
    struct Segment {
        float hz;         // 0: silence
        int64_t samples;  // still to play
    };
    void start();  // opens the device, or says once why there is no sound
    void openDevice();
    // Whether the device has stopped for good; it is closed then, and said once.
    bool lost();
    static void callback(void* self, Uint8* stream, int bytes);
    void fill(float* out, int frames);
    int64_t samplesFor(Micros length) const;

    SDL_AudioDeviceID device_ = 0;
    SDL_AudioSpec obtained_{};
    std::string failure_;
    double stretch_;
    bool muted_;
    bool started_ = false;  // the device was asked for
    Micros queuedUntil_ = 0;  // virtual end of the last tone handed in

    // Shared with the audio thread, under the device lock.
    std::deque<Segment> queue_;
    double phase_ = 0;    // of the square wave, in cycles
    float hz_ = 0;        // of the last tone, kept while its sound fades
    float envelope_ = 0;  // 0 silent, 1 full level
    bool subsystem_ = false;  // the audio subsystem was started here
};

}  // namespace audio
