// The command line: the bytes split at NUL into arguments. An accepted command
// line chooses at most one way to play and one thing to play, keeps the
// headless options to headless runs and the live ones to live play, and every
// value it holds is the one typed after its option or after its equals sign.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/options.h"

namespace {

// Caps the arguments built from one input; bytes after the 24th argument are left unread.
constexpr size_t MAX_ARGUMENTS = 24;

[[noreturn]] void broken(const char* rule) {
    std::fprintf(stderr, "%s\n", rule);
    std::abort();
}

void expect(bool held, const char* rule) {
    if (!held) broken(rule);
}

// Every value typed for `option`: the argument after it, or what follows
// `option=` in one argument.
std::vector<std::string_view> valuesTyped(const std::vector<std::string_view>& arguments, std::string_view option) {
    // Gathers more than the parser need take: a word counts as a value even when it is itself an
    // option, so "--seed --seed 5" yields both "--seed" and "5". The checks built on this ask only
    // whether a value could have come from the command line, not which of several wins.
    std::vector<std::string_view> values;
    for (size_t k = 0; k < arguments.size(); ++k) {
        const std::string_view a = arguments[k];
        // An option standing last has no argument after it and adds nothing.
        if (a == option && k + 1 < arguments.size()) values.push_back(arguments[k + 1]);
        // The strict size test keeps the index of the equals sign inside the argument. "--seed="
        // passes it and yields an empty value.
        if (a.size() > option.size() && a.substr(0, option.size()) == option && a[option.size()] == '=')
            values.push_back(a.substr(option.size() + 1));
    }
    return values;
}

// Whether `value` was typed for `option`.
bool typedAfter(const std::vector<std::string_view>& arguments, std::string_view option, std::string_view value) {
    const auto values = valuesTyped(arguments, option);
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool given(const std::vector<std::string_view>& arguments, std::string_view option) {
    for (const std::string_view a : arguments)
        if (a == option) return true;
    return false;
}

// Whether `seed` is the whole number typed after --seed: digits only, at most
// ten of them, 0 to 4294967295.
bool seedTyped(const std::vector<std::string_view>& arguments, uint32_t seed) {
    // One match among the values typed is enough, so a repeated --seed passes whichever of them
    // the parser keeps.
    for (const std::string_view text : valuesTyped(arguments, "--seed")) {
        // Ten digits reach at most 9999999999, so the sum below cannot overflow 64 bits.
        if (text.empty() || text.size() > 10) continue;
        uint64_t v = 0;
        bool digits = true;
        for (const char c : text) {
            digits = digits && c >= '0' && c <= '9';
            // A character below '0' wraps round to a huge number here, which does no harm:
            // `digits` is already false and the sum is then ignored.
            v = v * 10 + static_cast<uint64_t>(c - '0');
        }
        // The length alone does not bound the seed: 4294967296 also has ten digits and is turned
        // down here.
        if (digits && v <= 4294967295u && v == seed) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string_view> arguments;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // Two NULs in a row make an empty argument, while one at the very end makes none: "a", NUL,
    // NUL, "b" gives "a", "" and "b", but "a", NUL gives only "a".
    for (size_t at = 0; at < bytes.size() && arguments.size() < MAX_ARGUMENTS;) {
        // With no NUL left, find returns npos, which min brings down to the end of the bytes.
        const size_t end = std::min(bytes.find('\0', at), bytes.size());
        arguments.push_back(bytes.substr(at, end - at));
        at = end + 1;
    }

    const auto parsed = parseOptions(arguments);
    if (const auto* message = std::get_if<std::string>(&parsed)) {
        expect(!message->empty(), "a refused command line says nothing");
        return 0;
    }
    const Options& o = std::get<Options>(parsed);
    expect(!o.help || given(arguments, "--help") || given(arguments, "-h"), "help was chosen without --help");
    expect(!o.version || given(arguments, "--version"), "the version was chosen without --version");
    // Checked one way only: a flag that is set must have been typed, but one typed need not be
    // set.
    for (const auto& [chosen, option] : {std::pair{o.headless, "--headless"}, std::pair{o.window, "--window"},
                                         std::pair{o.terminal, "--terminal"}, std::pair{o.mute, "--mute"},
                                         std::pair{o.squarePixels, "--square-pixels"},
                                         std::pair{o.integerScale, "--integer-scale"}})
        expect(!chosen || given(arguments, option), "an option was taken that was not given");
    // An empty name stands for an option not taken, so it passes without a search.
    for (const auto& [value, option] :
         {std::pair{&o.script, "--script"}, std::pair{&o.play, "--play"}, std::pair{&o.ghost, "--ghost"},
          std::pair{&o.record, "--record"},
          std::pair{&o.raceChart, "--race-chart"}, std::pair{&o.transcript, "--transcript"},
          std::pair{&o.trace, "--trace"}, std::pair{&o.frames, "--frames"}})
        expect(value->empty() || typedAfter(arguments, option, *value), "a file name was taken that was not typed");
    if (o.seed) expect(seedTyped(arguments, *o.seed), "a seed was taken that was not typed as a whole number from 0 to 4294967295");
    // The rules on combinations below are not asked of a command line that chose help or the
    // version.
    if (o.help || o.version) return 0;

    expect(int(o.headless) + int(o.window) + int(o.terminal) <= 1, "more than one way to play was chosen");
    expect(o.script.empty() || o.play.empty(), "both a script and a game to replay were taken");
    expect(o.script.empty() || o.headless, "a script was taken without --headless");
    expect(!o.headless || !o.script.empty() || !o.play.empty(), "--headless was taken with nothing to play");
    expect(o.record.empty() || (!o.headless && o.play.empty()), "a recording was taken for a headless run or a replay");
    // Written so that NaN fails too. Zero must stay out because live play divides by the speed.
    expect(o.speed > 0 && o.speed <= MAX_SPEED, "a speed outside 0 to 1000 was taken");
    // The comparison is exact, since a headless run must hold precisely 1.0.
    expect(!o.headless || o.speed == 1.0, "a speed was taken for a headless run");
    if (o.headless)
        expect(o.maxSteps >= 1 && o.maxSteps <= 999999999, "a step limit outside 1 to 999999999 was taken");
    else
        expect(o.maxSteps == 0, "a step limit was taken without --headless");
    expect(o.frames.empty() || !o.transcript.empty(), "frames were taken without a transcript");
    return 0;
}
