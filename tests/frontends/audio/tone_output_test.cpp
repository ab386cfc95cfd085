/*
 * Plays tones through SDL's disk driver, which writes the samples to a file instead of a sound
 * card, and measures the recording. The fixture points SDL at a temporary file, record plays the
 * tones and reads one channel back, and measure finds the sounding stretch, its pitch, its gaps
 * and its peak. The environment must be set before a ToneOutput is constructed. Other tests cover
 * starting muted and having no usable driver.
 */
#include "frontends/audio/tone_output.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace audio {

namespace {

// The tones as the disk audio driver writes them: a file of the device's
// samples, played out in real time.
class DiskAudio : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time from writing to one file.
        file_ = std::filesystem::temp_directory_path() / ("kelvano-tones-" + std::to_string(::getpid()) + ".raw");
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", file_.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        std::filesystem::remove(file_);
    }

    // Plays the tones, waits until they have sounded, and reads back the
    // first channel of what the device was given.
    std::vector<float> record(const std::vector<Tone>& tones, bool muted, int& rate) {
        // If the device does not open, the result is empty and rate stays as the caller set it, so
        // callers check for an empty result before dividing by rate.
        std::vector<float> samples;
        {
            // The inner scope destroys the output before the file is read, so the recording is no
            // longer being written.
            ToneOutput out;
            EXPECT_TRUE(out.isOpen()) << out.failure();
            if (!out.isOpen()) return samples;
            out.setMuted(muted);  // as Ctrl+M does
            EXPECT_EQ(out.obtained().format, AUDIO_F32SYS);
            rate = out.obtained().freq;
            channels_ = out.obtained().channels;
            for (const Tone& t : tones) out.play(t);
            // A limit on the wait, so that an output that never becomes idle fails the test
            // instead of hanging it.
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!out.idle() && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(out.idle());
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        std::ifstream in(file_, std::ios::binary);
        std::vector<float> frame(static_cast<size_t>(channels_));
        // Channels are interleaved, so one read takes one sample of each. An incomplete frame at
        // the end fails the read and is dropped.
        while (in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size() * sizeof(float))))
            samples.push_back(frame[0]);
        return samples;
    }

    std::filesystem::path file_;
    int channels_ = 1;
};

Tone tone(float hz, float ticks, Micros start) {
    const auto length = static_cast<Micros>(ticks / TICKS_PER_SECOND * MICROS_PER_SECOND);
    return Tone{hz, ticks, start, length};
}

struct Sounding {
    size_t first = 0, last = 0;  // of the samples that are not silent
    int risingCrossings = 0;
    size_t longestSilenceInside = 0;
    float peak = 0;
};

// Trims the silence at both ends, then scans what lies between. If every sample is zero, first
// equals the size and lies past last, so the loop does not run and the peak stays 0; an empty
// vector is stopped by the size check.
Sounding measure(const std::vector<float>& s) {
    Sounding m;
    size_t i = 0;
    while (i < s.size() && s[i] == 0) ++i;
    m.first = i;
    size_t j = s.size();
    while (j > m.first && s[j - 1] == 0) --j;
    m.last = j == 0 ? 0 : j - 1;
    size_t silence = 0;
    for (size_t k = m.first; k <= m.last && k < s.size(); ++k) {
        m.peak = std::max(m.peak, std::abs(s[k]));
        // Counts one crossing for each wave period. A zero on the way up does not count twice: in
        // -0.1, 0, 0.1 only the last sample is above zero with its predecessor at or below it.
        if (k > m.first && s[k - 1] <= 0 && s[k] > 0) ++m.risingCrossings;
        silence = s[k] == 0 ? silence + 1 : 0;
        m.longestSilenceInside = std::max(m.longestSilenceInside, silence);
    }
    return m;
}

TEST_F(DiskAudio, ARoundingToneHasItsFrequencyAndLength) {
    int rate = 0;
    const auto s = record({tone(988, 10, 0)}, false, rate);
    ASSERT_FALSE(s.empty());
    const Sounding m = measure(s);
    const double seconds = static_cast<double>(m.last - m.first + 1) / rate;
    EXPECT_NEAR(seconds, 10 / 18.2, 0.02 * 10 / 18.2);
    // Crossings per second give the pitch; 2% allows about 20 Hz either way.
    EXPECT_NEAR(m.risingCrossings / seconds, 988, 0.02 * 988);
    // About -12 dB at the peak: loud enough, far from clipping.
    EXPECT_NEAR(m.peak, ToneOutput::PEAK, 0.001);
}

TEST_F(DiskAudio, TonesFollowOneAnotherWithoutAGap) {
    int rate = 0;
    std::vector<Tone> sweep;
    Micros start = 0;
    for (float hz = 400; hz < 1600; hz += 100) {
        sweep.push_back(tone(hz, 1, start));
        // Each tone starts exactly where the one before it ends, so any silence found comes from
        // the output and not from the schedule. The loop makes 12 tones, 400 to 1500 Hz, of one
        // tick each.
        start += sweep.back().length;
    }
    const auto s = record(sweep, false, rate);
    ASSERT_FALSE(s.empty());
    const Sounding m = measure(s);
    const double seconds = static_cast<double>(m.last - m.first + 1) / rate;
    EXPECT_NEAR(seconds, 12 / 18.2, 0.02 * 12 / 18.2);
    // Only the short edges of the wave pass through zero.
    EXPECT_LE(m.longestSilenceInside, 2u);
}

TEST_F(DiskAudio, MutedTonesAreSilent) {
    int rate = 0;
    const auto s = record({tone(988, 5, 0)}, true, rate);
    // Muting after opening keeps the device running, so there are samples to read and all of them
    // must be zero.
    ASSERT_FALSE(s.empty());
    EXPECT_EQ(measure(s).peak, 0.0f);
}

TEST_F(DiskAudio, MutedFromTheStartItOpensNoDeviceUntilUnmuted) {
    ToneOutput out(true);
    EXPECT_FALSE(out.isOpen());
    EXPECT_FALSE(std::filesystem::exists(file_));  // the disk driver makes its file when the device opens
    out.play(tone(988, 5, 0));
    // Idle at once: a tone played while muted with no device open is not left pending.
    EXPECT_TRUE(out.idle());
    out.setMuted(false);
    EXPECT_TRUE(out.isOpen()) << out.failure();
    EXPECT_FALSE(out.muted());
}

TEST(NoAudioDevice, TheGamePlaysSilently) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    ToneOutput out;
    // Cleared as soon as the constructor has tried the driver, so that later tests in this process
    // do not inherit it.
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(out.isOpen());
    EXPECT_FALSE(out.failure().empty());
    out.play(tone(988, 10, 0));
    EXPECT_TRUE(out.idle());
}

}  // namespace

}  // namespace audio
