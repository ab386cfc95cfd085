#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <set>

#include "support/json.h"
#include "support/run.h"
#include "support/set_up.h"

// The transcript and the trace hold to the schemas published in docs/formats,
// line by line, and to the rules the README gives across lines. One run of
// each kind is enough: every run writes its lines through the same writers.

namespace {

// A key at six moments of the race, each followed by answers that every
// helm dialog takes sooner or later: N for a yes-or-no question, H for high
// or low, 5 for a number (each refused where it does not fit, so the next is tried).
std::string helmAnswers() {
    std::string s;
    for (const char* wait : {"20", "60", "100", "140", "180", "220"}) {
        s += "wait " + std::string(wait) + "\nkey x\n";
        for (int i = 0; i < 4; ++i) s += "line N\nline H\nline 5\n";
    }
    return s;
}

struct Scenario {
    const char* name;
    std::string script;
    std::vector<std::string> options;
    int status;  // the status that makes it this kind of run
};

const Scenario SCENARIOS[] = {
    {"the set-up answers alone, a whole race to the results", setUpScript(3), {"--seed", "2024"}, 0},
    {"refused answers, and a race cut short by --max-steps",
     "line 0\nline 11\nline -3\nline abc\nline 7.5\n" + restOfSetUp(), {"--seed", "7", "--max-steps", "50"}, 4},
    {"graphics screens saved as frames", setUpScript(5), {"--seed", "3", "--max-steps", "2", "--frames", "frames"}, 4},
    {"a script used up at a prompt", "seed 1\nline 0\n", {}, 3},
};

void expectConforms(const ProgramRun& run, const char* file, const std::string& schema) {
    const SchemaVerdict v = validateLines(schema, run.folder / file);
    EXPECT_EQ(v.status, 0) << schema << "\n" << v.report;
}

// t never decreases, and the end object comes last, once.
void expectTranscriptInOrder(const std::vector<Json>& transcript) {
    ASSERT_FALSE(transcript.empty());
    double t = 0;
    for (size_t k = 0; k < transcript.size(); ++k) {
        const Json& o = transcript[k];
        EXPECT_GE(o.at("t").get<double>(), t) << "line " << k + 1;
        t = o.at("t").get<double>();
        EXPECT_EQ(o.at("type") == "end", k + 1 == transcript.size()) << "line " << k + 1;
    }
}

// Draws anywhere; the setup once, before any step; steps counting 1, 2, 3,
// ... each followed by its air object and the turns of yachts 1 to 6 in order;
// the results once at most, after the setup.
void expectTraceInOrder(const std::vector<Json>& trace) {
    bool setUp = false, results = false;
    int step = 0, yacht = 0;
    for (size_t k = 0; k < trace.size(); ++k) {
        const Json& o = trace[k];
        const std::string type = o.at("type");
        SCOPED_TRACE("trace line " + std::to_string(k + 1) + ": " + type);
        if (type == "draw") continue;
        if (type == "setup") {
            EXPECT_FALSE(setUp);
            setUp = true;
            continue;
        }
        EXPECT_TRUE(setUp);
        if (type == "step") {
            EXPECT_EQ(o.at("n"), ++step);
            yacht = -1;
        } else if (type == "air") {
            EXPECT_EQ(o.at("n"), step);
            EXPECT_EQ(yacht, -1);
            yacht = 0;
        } else if (type == "turn") {
            EXPECT_EQ(o.at("n"), step);
            EXPECT_EQ(o.at("yacht"), ++yacht);
        } else if (type == "results") {
            EXPECT_FALSE(results);
            results = true;
        }
    }
}

void expectRunConforms(const ProgramRun& run) {
    expectConforms(run, "t.jsonl", "transcript-line");
    expectConforms(run, "r.jsonl", "trace-line");
    expectTranscriptInOrder(parseJsonLines(run.transcript));
    expectTraceInOrder(parseJsonLines(run.trace));
}

TEST(Formats, OneRunOfEachKindConformsToTheSchemasAndTheirOrder) {
    for (const Scenario& s : SCENARIOS) {
        SCOPED_TRACE(s.name);
        const ProgramRun run = runHeadless(s.script, s.options);
        EXPECT_EQ(run.status, s.status) << run.errors;
        expectRunConforms(run);
    }
}

std::set<std::string> dialogsOpened(const ProgramRun& run) {
    std::set<std::string> opened;
    for (const Json& o : parseJsonLines(run.trace))
        if (o.at("type") == "turn") opened.insert(o.at("work").at("dialog").get<std::string>());
    return opened;
}

TEST(Formats, ARaceWithBothKindsOfHelmDialogConforms) {
    // A day on which the keys open both the tack and the reaching dialog.
    for (int seed = 1; seed <= 40; ++seed) {
        const ProgramRun run = runHeadless(setUpScript(3) + helmAnswers(), {"--seed", std::to_string(seed)});
        const auto opened = dialogsOpened(run);
        if (!opened.count("tack") || !opened.count("reaching")) continue;
        SCOPED_TRACE("seed " + std::to_string(seed));
        expectRunConforms(run);
        return;
    }
    FAIL() << "no day among 40 opened both helm dialogs";
}

// A frame as its PNG file holds it: the header, the palette and the palette
// index of every pixel.
struct Frame {
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = -1, interlace = -1;
    std::vector<uint32_t> palette;
    std::vector<uint8_t> pixels;
};

Frame readFrame(const std::string& path) {
    Frame f;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return f;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(file);
        return Frame{};
    }
    png_init_io(png, file);
    png_read_info(png, info);
    png_get_IHDR(png, info, &f.width, &f.height, &f.depth, &f.colourType, &f.interlace, nullptr, nullptr);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i)
            f.palette.push_back(uint32_t{colours[i].red} << 16 | uint32_t{colours[i].green} << 8 | colours[i].blue);
    if (f.width == 320 && f.height == 200 && f.depth == 8 && f.colourType == PNG_COLOR_TYPE_PALETTE) {
        f.pixels.resize(size_t{320} * 200);
        for (size_t y = 0; y < 200; ++y) png_read_row(png, f.pixels.data() + y * 320, nullptr);
        png_read_end(png, nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return f;
}

uint64_t rotl(uint64_t v, int n) { return (v << n) | (v >> (64 - n)); }

// The transcript's hash of one byte a pixel, made as its schema tells it.
std::string pictureHashAsDocumented(const std::vector<uint8_t>& bytes) {
    const uint64_t k1 = 0x9e3779b185ebca87ull, k2 = 0xc2b2ae3d27d4eb4full;
    uint64_t lane[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    for (size_t i = 0; i < bytes.size() / 8; ++i) {
        uint64_t word = 0;
        for (size_t b = 0; b < 8; ++b) word |= uint64_t{bytes[8 * i + b]} << (8 * b);
        lane[i % 8] = rotl(lane[i % 8] + word * k2, 31) * k1;
    }
    uint64_t h = bytes.size();
    for (const uint64_t v : lane) h = rotl(h ^ v, 27) * k1 + k2;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    h *= 0xc4ceb9fe1a85ec53ull;
    h ^= h >> 33;
    char text[20];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
    return text;
}

TEST(Formats, EveryFrameIsTheIndexedPictureItsScreenHashes) {
    const Scenario& s = SCENARIOS[2];
    const ProgramRun run = runHeadless(s.script, s.options);
    int frames = 0;
    for (const Json& o : parseJsonLines(run.transcript)) {
        if (o.at("type") != "screen" || o.at("mode") != "graphics") continue;
        ++frames;
        const std::string png = o.at("png");
        SCOPED_TRACE(png);
        const Frame f = readFrame((run.folder / png).string());
        EXPECT_EQ(f.width, 320u);
        EXPECT_EQ(f.height, 200u);
        EXPECT_EQ(f.depth, 8);
        EXPECT_EQ(f.colourType, PNG_COLOR_TYPE_PALETTE);
        EXPECT_EQ(f.interlace, PNG_INTERLACE_NONE);
        EXPECT_EQ(f.palette, (std::vector<uint32_t>{0x0000AA, 0x55FFFF, 0xFF55FF, 0xFFFFFF}));
        ASSERT_EQ(f.pixels.size(), 64000u);
        for (const uint8_t p : f.pixels) ASSERT_LE(p, 3);
        EXPECT_EQ(pictureHashAsDocumented(f.pixels), o.at("hash"));
    }
    EXPECT_GT(frames, 1);
}

// A real line of a run, put wrong in one way; the schema must refuse it and
// say which field is at fault.
struct Fault {
    const char* name;
    const char* schema;
    std::function<bool(const Json&)> pick;  // the first line of the run it spoils
    std::function<void(Json&)> spoil;
    const char* named;  // what the refusal names
};

bool isTurn(const Json& o) { return o.at("type") == "turn"; }
bool isSetup(const Json& o) { return o.at("type") == "setup"; }
bool isTextScreen(const Json& o) { return o.at("type") == "screen" && o.at("mode") == "text"; }
bool isGraphicsScreen(const Json& o) { return o.at("type") == "screen" && o.at("mode") == "graphics"; }
bool isTone(const Json& o) { return o.at("type") == "tone"; }
bool isEnd(const Json& o) { return o.at("type") == "end"; }

const Fault FAULTS[] = {
    {"a trace line with a field removed", "trace-line", isTurn, [](Json& o) { o["after"].erase("heel"); }, "heel"},
    {"a trace line with a field unknown", "trace-line", isTurn, [](Json& o) { o["work"]["keel"] = 1; }, "keel"},
    {"a trace line of a type unknown", "trace-line", isTurn, [](Json& o) { o["type"] = "turns"; }, "turns"},
    {"a whole number that is a fraction", "trace-line", isTurn, [](Json& o) { o["before"]["tack"] = 1.5; }, "tack"},
    {"a whole number that is null", "trace-line", isSetup, [](Json& o) { o["weather"]["skyCover"] = nullptr; }, "skyCover"},
    {"a flag that is a number", "trace-line", isTurn, [](Json& o) { o["work"]["laid"] = 0; }, "laid"},
    {"a dialog unknown", "trace-line", isTurn, [](Json& o) { o["work"]["dialog"] = "gybe"; }, "gybe"},
    {"five boats", "trace-line", isSetup, [](Json& o) { o["boats"].erase(5); }, "boats"},
    {"a transcript row of 39 characters", "transcript-line", isTextScreen,
     [](Json& o) { o["rows"][3] = o["rows"][3].get<std::string>().substr(0, 39); }, "rows/3"},
    {"24 rows", "transcript-line", isTextScreen, [](Json& o) { o["rows"].erase(24); }, "rows"},
    {"a wait unknown", "transcript-line", isTextScreen, [](Json& o) { o["wait"] = "sleep"; }, "sleep"},
    {"a mode unknown", "transcript-line", isTextScreen, [](Json& o) { o["mode"] = "colour"; }, "colour"},
    {"a hash in capitals", "transcript-line", isGraphicsScreen,
     [](Json& o) { o["hash"] = "1F75DA60D1F0C5C3"; }, "hash"},
    {"a hash of 15 digits", "transcript-line", isGraphicsScreen,
     [](Json& o) { o["hash"] = o["hash"].get<std::string>().substr(1); }, "hash"},
    {"a graphics screen with rows", "transcript-line", isGraphicsScreen, [](Json& o) { o["rows"] = Json::array(); }, "rows"},
    {"an end without its format", "transcript-line", isEnd, [](Json& o) { o.erase("format"); }, "format"},
    {"an end of format 1", "transcript-line", isEnd, [](Json& o) { o["format"] = 1; }, "format"},
    {"a pitch that is text", "transcript-line", isTone, [](Json& o) { o["hz"] = "330"; }, "hz"},
};

TEST(Formats, EachSchemaRefusesALineWithAFault) {
    const ProgramRun run = runHeadless(setUpScript(3), {"--seed", "2024"});
    const std::vector<Json> transcript = parseJsonLines(run.transcript), trace = parseJsonLines(run.trace);
    for (const Fault& f : FAULTS) {
        SCOPED_TRACE(f.name);
        const std::vector<Json>& from = std::string(f.schema) == "trace-line" ? trace : transcript;
        const auto found = std::find_if(from.begin(), from.end(), f.pick);
        ASSERT_NE(found, from.end());
        Json spoilt = *found;
        f.spoil(spoilt);
        const auto file = run.folder / "spoilt.jsonl";
        std::ofstream(file) << found->dump() << "\n" << spoilt.dump() << "\n";
        const SchemaVerdict v = validateLines(f.schema, file);
        EXPECT_EQ(v.status, 1) << v.report;
        // Only the spoilt line, the second, is refused.
        EXPECT_EQ(v.report.find(":1:"), std::string::npos) << v.report;
        EXPECT_NE(v.report.find(":2:"), std::string::npos) << v.report;
        EXPECT_NE(v.report.find(f.named), std::string::npos) << v.report;
    }
}

TEST(Formats, ARealThatIsNotFiniteIsNullAndNothingElse) {
    const ProgramRun run = runHeadless(setUpScript(3), {"--seed", "2024", "--max-steps", "1"});
    Json turn;
    for (const Json& o : parseJsonLines(run.trace))
        if (isTurn(o)) turn = o;
    ASSERT_FALSE(turn.is_null());
    const auto file = run.folder / "reals.jsonl";
    Json nulled = turn;
    nulled["after"]["heel"] = nullptr;
    std::ofstream(file) << nulled.dump() << "\n";
    EXPECT_EQ(validateLines("trace-line", file).status, 0);

    // JSON has no NaN; a reader of the trace would choke on one.
    std::string text = turn.dump();
    const size_t heel = text.find("\"heel\":") + 7;
    text.replace(heel, text.find(',', heel) - heel, "NaN");
    std::ofstream(file) << text << "\n";
    const SchemaVerdict v = validateLines("trace-line", file);
    EXPECT_EQ(v.status, 1);
    EXPECT_NE(v.report.find("NaN"), std::string::npos) << v.report;
}

}  // namespace
