#include "script/recording.h"

#include <algorithm>
#include <cstdio>
#include <ostream>
#include <string>

#include "script/script.h"

Recorder::Recorder(std::ostream& out, uint32_t seed) : out_(out) {
    out_ << "# a game of KELVANO, recorded\nversion " << programVersion() << "\nformat " << SCRIPT_FORMAT << "\nseed " << seed
         << "\n"
         << std::flush;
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
        out_ << "wait " << seconds << "\n";
        now_ = stamp;
    }
    out_ << "key " << keys::name(key) << "\n" << std::flush;
    ++keys_;
}

std::string Recorder::endLine() const { return "end " + std::to_string(keys_) + "\n"; }

void Recorder::end() { out_ << endLine() << std::flush; }
