/*
 * Words the refusals that stores share, and makes the random secret under which a poster's address
 * is hashed, so that a store with a cap per address keeps a hash and not the address.
 */
#include "board/store.h"

#include <sys/random.h>

#include <cstdio>

#include "board/request_log.h"

namespace board {

PosterCapped::PosterCapped(int cap)
    : std::runtime_error("this address has added " + std::to_string(cap) +
                         " entries to this day's board, the most one address may: the same race posted again is "
                         "still taken") {}

std::string databaseCapFault(int64_t cap) {
    return "the board's database holds its most, " + std::to_string(cap) +
           " bytes: it takes no new entries, and the same race posted again is still taken";
}

std::string keptPoster(const NewEntry& entry, const StoreLimits& limits, const std::string& secret) {
    return entry.poster.empty() || limits.entriesPerPoster == 0 ? "" : addressHash(secret, entry.poster);
}

std::string newSecret() {
    constexpr size_t bytes = 32;
    std::string raw(bytes, '\0');
    // getrandom may hand over fewer bytes than asked, so each round goes on where the last one
    // stopped; an error ends in StoreFault, never in a partly filled secret.
    for (size_t got = 0; got < bytes;) {
        const ssize_t n = getrandom(raw.data() + got, bytes - got, 0);
        if (n <= 0) throw StoreFault("no random bytes for the board's secret");
        got += static_cast<size_t>(n);
    }
    std::string hex;
    // Two hex digits and the zero that snprintf adds.
    char two[3];
    for (const unsigned char c : raw) {
        std::snprintf(two, sizeof two, "%02x", c);
        hex += two;
    }
    return hex;
}

}  // namespace board
