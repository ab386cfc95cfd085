#include "script/recording.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "pc/text_sink.h"
#include "script/script.h"

Recorder::Recorder(TextSink& out, uint32_t seed) : out_(out) {
    out_.write("# a game of KELVANO, recorded\nversion " + std::string(programVersion()) + "\nformat " +
               std::to_string(SCRIPT_FORMAT) + "\nseed " + std::to_string(seed) + "\n");
    out_.flush();
}

void Recorder::key(KeyCode key, Micros stamp) {
    // A replay presses every key at once, and the buffer holds a stamp earlier
    // than the one before it level with it: so does the recording.
    stamp = std::max(stamp, now_);
    if (stamp > now_) {
        const Micros gap = stamp - now_;
        char seconds[48];
        std::snprintf(seconds, sizeof seconds, "%lld.%06lld", static_cast<long long>(gap / MICROS_PER_SECOND),
                      static_cast<long long>(gap % MICROS_PER_SECOND));
        out_.write("wait " + std::string(seconds) + "\n");
        now_ = stamp;
    }
    out_.write("key " + keys::name(key) + "\n");
    out_.flush();
    ++keys_;
}

std::string Recorder::endLine() const { return "end " + std::to_string(keys_) + "\n"; }

void Recorder::end() {
    out_.write(endLine());
    out_.flush();
}
