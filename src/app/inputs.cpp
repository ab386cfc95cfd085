/*
 * Turns a script or recording file into keys in a game's keyboard, settles which day is sailed,
 * and writes a live game out as a recording. loadScript() reads, parses and checks the file before
 * pressSource() or pressReplay() hands its keys over; the replay's seed then goes to daySeed().
 */
#include "app/inputs.h"

#include <ctime>
#include <variant>

#include "app/messages.h"
#include "pc/printable.h"

Today today() {
    // One reading of the clock gives both the day number and its text, so the two cannot disagree
    // around midnight.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) throw Fault{"cannot tell today's date"};
    char date[16];
    std::strftime(date, sizeof date, "%Y-%m-%d", &local);
    return {dayOfDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday), date};
}

std::string Source::ranOut() const { return script.cutAfterLine ? cut() + ", and ran out" : name + " ran out"; }

std::string Source::cut() const { return name + " is cut after line " + std::to_string(*script.cutAfterLine); }

int Source::ended(int status) const {
    // A status that is already 3 passes without a second line; 0 becomes 3, while 1 stays 1 but
    // still gets the line.
    if (!script.cutAfterLine || status == 3) return status;
    say(cut());
    return status == 0 ? 3 : status;
}

Source loadScript(const std::string& path, const char* what) {
    const std::string name = std::string(what) + " " + printable(path);
    const ScriptText read = readScriptFile(path);
    if (!read.fault.empty()) throw Fault{"cannot read " + name + ": " + read.fault};
    auto parsed = parseScript(read.text);
    if (const auto* e = std::get_if<ScriptError>(&parsed))
        throw Mistake{"script " + printable(path) + " line " + std::to_string(e->line) + ": " + e->message};
    const ScriptOrigin origin = scriptOrigin(std::get<Script>(parsed));
    if (!origin.readable) throw Mistake{printable(path) + ": " + origin.note};
    if (!origin.note.empty()) say(origin.note);
    return {name, std::get<Script>(std::move(parsed))};
}

std::optional<Source> loadReplay(const Options& o) {
    if (o.play.empty()) return std::nullopt;
    return loadScript(o.play, "the recording");
}

void pressSource(const Source& source, Game& g) {
    pressScript(source.script, g.pc.keyboard);
    g.pc.keysCut = source.script.cutAfterLine.has_value();
}

std::optional<uint32_t> pressReplay(const std::optional<Source>& replayed, Game& g) {
    if (!replayed) return std::nullopt;
    pressSource(*replayed, g);
    g.pc.keyboard.lock();
    return replayed->script.seed;
}

uint32_t daySeed(const Options& o, const std::optional<uint32_t>& scriptSeed) {
    // --today outranks both seeds, then comes --seed, then the script's. The optionals are tested,
    // not their values, so a seed of 0 counts as given.
    if (o.today) return today().day;
    return o.seed ? *o.seed : scriptSeed ? *scriptSeed : secondsIntoHour();
}

Recording::Recording(OutputFile* file, Game& g, uint32_t seed) : keyboard_(g.pc.keyboard) {
    if (!file) return;
    recorder_ = std::make_unique<Recorder>(file->sink(), seed);
    // Set before any key is pressed, so that a game without one still has its end line; each key
    // then renews it.
    file->setEnding(recorder_->endLine());
    keyboard_.onPress = [this, file](KeyCode key, Micros stamp) {
        recorder_->key(key, stamp);
        file->setEnding(recorder_->endLine());
    };
}
