/*
 * Readies the ghost ahead of the run and settles which day is sailed. The result of loadGhost goes
 * to dayOf, which turns to daySeed when there is no ghost. A clash of days is thrown before the
 * ghost is sailed.
 */
#include "app/ghost_source.h"

#include "app/inputs.h"
#include "app/messages.h"
#include "pc/printable.h"

std::optional<GhostSource> loadGhost(const Options& o, const std::optional<uint32_t>& namedDay) {
    if (o.ghost.empty()) return std::nullopt;
    const Source source = loadScript(o.ghost, "the ghost");
    if (const std::string refusal = ghostRefusal(source.script); !refusal.empty())
        throw Mistake{source.name + " is " + refusal};
    // Counts on ghostRefusal having turned away a script without a seed.
    const uint32_t day = *source.script.seed;
    // The race is the ghost's day; another one named is a mistake, not a choice.
    if (o.seed || o.today || namedDay) {
        const uint32_t named = daySeed(o, namedDay);
        if (named != day)
            throw Mistake{source.name + " sailed day " + std::to_string(day) + ", not day " + std::to_string(named) +
                          ": a ghost sails beside its own day's race"};
    }
    return GhostSource{source.name, sailGhost(source.script, o.maxSteps)};
}

uint32_t dayOf(const std::optional<GhostSource>& ghost, const Options& o, const std::optional<uint32_t>& namedDay) {
    return ghost ? ghost->ghost.day : daySeed(o, namedDay);
}
