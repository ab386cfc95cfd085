// The page: the day from the address, the game on the web frontend, then its
// result and debrief with the offer to sail the day again or to take the
// recording away; a recording opened on the page plays next, at the page's
// speed, and Enter sails another day.
#include <emscripten.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "app/options.h"
#include "debrief/debrief.h"
#include "flow/race.h"
#include "flow/trace.h"
#include "frontends/web/page_options.h"
#include "ghost/ghost.h"
#include "ghost/ghost_overlay.h"
#include "frontends/web/web_frontend.h"
#include "pc/text_sink.h"
#include "pc/transcript.h"
#include "replay/replay_frontend.h"
#include "script/recording.h"
#include "script/script.h"
#include "state/game.h"

namespace web {

namespace {

EM_JS(void, pageTitle, (const char* text), { document.title = UTF8ToString(text); });
EM_JS(void, pageKeep, (int which, const char* line, int length), {
    kelvanoPage.keep(which, UTF8ToString(line, length));
});
// After a game: sail `day` again, and the recording to take away when there
// is one; the player's result to share and the debrief, each when there is one.
EM_JS(void, pageOffer, (uint32_t day, const char* recording, const char* result, const char* debrief), {
    const text = (at) => at ? UTF8ToString(at) : null;
    kelvanoPage.offer(day >>> 0, text(recording), text(result), text(debrief));
});
// A game of `day` begins, a replay or the player's own.
// The ghost's recording the board's page fetched before the game started
// (board.js), or why it could not; each a string for free(), or null.
EM_JS(char*, pageGhost, (bool fault), {
    const ghost = kelvanoBoard.ghost(), text = fault ? ghost.fault : ghost.text;
    if (text === null) return 0;
    const size = lengthBytesUTF8(text) + 1, at = _malloc(size);
    stringToUTF8(text, at, size);
    return at;
});
EM_JS(void, pagePlaying, (uint32_t day, bool replay, bool ghost), { kelvanoPage.playing(day >>> 0, replay, ghost); });
// The speed the page's control holds for a replay.
EM_JS(double, pageReplaySpeed, (), { return kelvanoPage.replaySpeed(); });
// The debrief as a narrow screen shows it, each leg under the one before; before the offer.
EM_JS(void, pageNarrowDebrief, (const char* text), { kelvanoPage.narrowDebrief(UTF8ToString(text)); });

// The columns of the debrief on a narrow screen: a phone's width at 14 pixels a character.
constexpr size_t NARROW_DEBRIEF = 40;

WebFrontend* frontend = nullptr;  // the page's one frontend, for its event handlers

// Every line written goes to one of the page's arrays, as a string without
// its line break: what --trace and --transcript write, for a test to read.
class PageLines final : public TextSink {
public:
    explicit PageLines(int which) : which_(which) {}

    void write(std::string_view text) override {
        for (size_t end; (end = text.find('\n')) != std::string_view::npos; text.remove_prefix(end + 1)) {
            line_ += text.substr(0, end);
            pageKeep(which_, line_.data(), static_cast<int>(line_.size()));
            line_.clear();
        }
        line_ += text;
    }

private:
    int which_;
    std::string line_;
};

constexpr int TRACE = 0, TRANSCRIPT = 1;

struct Kept {
    PageLines trace{TRACE}, transcriptLines{TRANSCRIPT};
    Transcript transcript{transcriptLines};
};

// One game after another: live when `recording` is empty, else the
// recording replayed. Returns the recording opened on the page to play
// next, or nothing for another day.
class Page {
public:
    // A ghost sails beside the first game, which is the ghost's day.
    Page(const PageOptions& o, Kept* kept, const Ghost* ghost) : options_(o), kept_(kept), ghost_(ghost) {}

    std::optional<std::string> play(const std::optional<std::string>& recording) {
        const Ghost* beside = !game_ && !recording ? ghost_ : nullptr;
        // The address's day is the first game's; another day follows the time.
        uint32_t day = beside ? beside->day : options_.day && !game_ ? *options_.day : secondsIntoHour();
        std::optional<Script> script;
        if (recording) {
            auto parsed = parseScript(*recording);
            if (const auto* e = std::get_if<ScriptError>(&parsed)) {
                const std::string why = "the recording, line " + std::to_string(e->line) + ": " + e->message;
                frontend->fault(why);
                // The first game is always a live one: its screen, or a later one, holds.
                return frontend->awaitNext(game_->pc);
            }
            script = std::get<Script>(std::move(parsed));
            if (script->seed) day = *script->seed;
        }
        game_ = std::make_unique<Game>();
        Game& g = *game_;
        if (script) {
            pressScript(*script, g.pc.keyboard);
            g.pc.keyboard.lock();
        }
        pageTitle(((script ? "KELVANO - replay of day " : "KELVANO - day ") + std::to_string(day)).c_str());
        pagePlaying(day, script.has_value(), beside != nullptr);
        // A replay plays at the speed its watcher chooses, the player's own game at the address's.
        frontend->setSpeed(script ? pageReplaySpeed() : options_.speed);
        StringSink taken;
        Recorder recorder(taken, day);
        if (!script) g.pc.keyboard.onPress = [&recorder](KeyCode key, Micros stamp) { recorder.key(key, stamp); };
        ReplayFrontend replay(*frontend);
        g.pc.frontend = script ? static_cast<Frontend*>(&replay) : frontend;
        g.pc.daySeed = day;
        frontend->watch(&g);
        if (kept_) {
            attachTrace(g, &kept_->trace);
            g.pc.transcript = &kept_->transcript;
        }
        DebriefObserver debriefing(day);
        g.observer = &debriefing;
        std::optional<GhostOverlay> overlay;
        if (beside) {
            overlay.emplace(*beside, g, debriefing.debrief());
            g.pc.overlay = &*overlay;
            debriefing.sailBeside(ghostLegs(*beside));
        }
        runGame(g);
        g.pc.overlay = nullptr;
        g.pc.keyboard.onPress = nullptr;
        recorder.end();
        g.pc.frontend = nullptr;
        g.observer = nullptr;
        // The result once the race finished; the debrief once it began, finished or not.
        const Debrief& d = debriefing.debrief();
        const std::string result = resultLine(d), debrief = d.started ? debriefText(d) : std::string();
        pageNarrowDebrief(d.started ? debriefText(d, NARROW_DEBRIEF).c_str() : "");
        pageOffer(day, script ? nullptr : taken.text().c_str(), result.empty() ? nullptr : result.c_str(),
                  debrief.empty() ? nullptr : debrief.c_str());
        // A recording opened during the game plays at once; else the screen holds until one is.
        if (auto next = frontend->takeRecording()) return next;
        return frontend->awaitNext(g.pc);
    }

private:
    PageOptions options_;
    Kept* kept_;
    const Ghost* ghost_;
    std::unique_ptr<Game> game_;  // the last game, whose screen the page holds
};

std::optional<std::string> taken(char* text) {
    if (!text) return std::nullopt;
    std::string kept = text;
    std::free(text);
    return kept;
}

// The ghost the board's page was asked to race (?ghost=), sailed; none, and
// the reason on the status line, when there is none to race: a recording
// this program cannot read, or one of another day than the address names.
std::optional<Ghost> pageGhost(const PageOptions& o, WebFrontend& page) {
    if (const auto fault = taken(pageGhost(true))) page.fault(*fault);
    const auto text = taken(pageGhost(false));
    if (!text) return std::nullopt;
    auto parsed = parseScript(*text);
    std::string refusal;
    if (const auto* e = std::get_if<ScriptError>(&parsed)) {
        refusal = "line " + std::to_string(e->line) + ": " + e->message;
    } else if (const ScriptOrigin origin = scriptOrigin(std::get<Script>(parsed)); !origin.readable) {
        refusal = origin.note;
    } else if (refusal = ghostRefusal(std::get<Script>(parsed)); refusal.empty()) {
        const uint32_t day = *std::get<Script>(parsed).seed;
        if (!o.day || *o.day == day) return sailGhost(std::get<Script>(parsed), DEFAULT_MAX_STEPS);
        refusal = "it sailed day " + std::to_string(day) + ", not the address's day " + std::to_string(*o.day);
    }
    page.fault("no ghost: " + refusal);
    return std::nullopt;
}

}  // namespace

}  // namespace web

extern "C" {

// The page's event handlers call these while the game sleeps.
EMSCRIPTEN_KEEPALIVE int kelvano_key_down(const char* key, int ctrl, int alt, int meta, double ms) {
    return web::frontend && web::frontend->keyDown(key, {ctrl != 0, alt != 0, meta != 0}, ms) ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE void kelvano_typed(const char* text, double ms) {
    if (web::frontend) web::frontend->typed(text, ms);
}
EMSCRIPTEN_KEEPALIVE void kelvano_resized() {
    if (web::frontend) web::frontend->resized();
}
EMSCRIPTEN_KEEPALIVE void kelvano_open_recording(const char* text) {
    if (web::frontend) web::frontend->openRecording(text);
}
EMSCRIPTEN_KEEPALIVE void kelvano_replay_speed(double speed, int paused) {
    if (web::frontend) web::frontend->setSpeed(speed, paused != 0);
}

}  // extern "C"

// The page hands over its address's query as the one argument.
int main(int argc, char** argv) {
    const web::PageOptions o = web::readPageOptions(argc > 1 ? argv[1] : "");
    web::WebFrontend page(o.speed);
    web::frontend = &page;
    if (!o.mistake.empty()) page.fault("the address: " + o.mistake);
    std::unique_ptr<web::Kept> kept;
    if (o.keepTrace) kept = std::make_unique<web::Kept>();
    const std::optional<Ghost> ghost = web::pageGhost(o, page);
    web::Page games(o, kept.get(), ghost ? &*ghost : nullptr);
    std::optional<std::string> recording;
    for (;;) recording = games.play(recording);
}
