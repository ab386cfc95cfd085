/*
 * Checks how ToneTimes lays tones stamped in game microseconds onto a clock in seconds, given the
 * present time of that clock. Each tone either joins the one before, keeps its scaled silence, or
 * starts afresh a short lead after now.
 */
#include "frontends/web/tone_times.h"

#include <gtest/gtest.h>

namespace {

using web::Sounding;
using web::ToneTimes;

constexpr double LEAD = ToneTimes::LEAD_SECONDS;
// 10 / 18.2 is 0.5494505 s, rounded to whole microseconds.
constexpr Micros TEN_TICKS = 549'451;  // 10 ticks of 1/18.2 s

Tone toneAt(float hz, Micros start) { return {hz, 10, start, TEN_TICKS}; }

// A mark rounding: three computer yachts and then the player's, queued in
// one step, sound back to back as one run of tones.
TEST(ToneTimes, TonesQueuedTogetherFollowOneAnotherWithoutAGap) {
    ToneTimes times(1.0);
    const double now = 12.0;
    Speaker speaker;
    std::vector<Sounding> s;
    for (const float hz : {330.0f, 330.0f, 330.0f, 988.0f}) s.push_back(times.place(speaker.play(hz, 10, 5'000'000), now));
    EXPECT_DOUBLE_EQ(s[0].start, now + LEAD);
    EXPECT_FALSE(s[0].joined);
    for (size_t i = 1; i < s.size(); ++i) {
        EXPECT_DOUBLE_EQ(s[i].start, s[i - 1].end);
        EXPECT_TRUE(s[i].joined);
    }
    // The tolerance takes up the rounding of a tone's length to whole microseconds.
    for (const Sounding& t : s) EXPECT_NEAR(t.end - t.start, 10 / 18.2, 1e-6);
    EXPECT_EQ(s[3].hz, 988.0f);
}

TEST(ToneTimes, ASilenceBetweenQueuedTonesIsKeptAndStretchedWithThePace) {
    ToneTimes times(0.5);  // twice as fast
    const Sounding a = times.place(toneAt(330, 0), 1.0);
    const Sounding b = times.place(toneAt(988, TEN_TICKS + 200'000), 1.0);
    EXPECT_NEAR(a.end - a.start, 0.5 * 10 / 18.2, 1e-6);
    // The silence of 200'000 microseconds is halved to 0.1 s, as the tones are.
    EXPECT_NEAR(b.start - a.end, 0.1, 1e-9);
    EXPECT_FALSE(b.joined);
}

TEST(ToneTimes, AToneAfterEverythingHasSoundedStartsAtOnce) {
    ToneTimes times(1.0);
    const Sounding a = times.place(toneAt(330, 0), 1.0);
    // The game's clock is 100 s on but the real one only 3 s past the first tone, and the real one
    // decides.
    const Sounding b = times.place(toneAt(330, 100'000'000), a.end + 3.0);
    EXPECT_DOUBLE_EQ(b.start, a.end + 3.0 + LEAD);
    EXPECT_FALSE(b.joined);
}

}  // namespace
