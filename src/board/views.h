#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "board/store.h"

namespace board {

constexpr int64_t ENTRIES_PER_PAGE = 100;

// One page of a day's board, as HTML and as JSON.
struct DayView {
    uint32_t day = 0;
    std::optional<int> difficulty;  // the filter, when one is chosen
    int64_t page = 1;               // counted from 1
    int64_t pages = 1;
    DayPage rows;
    bool watch = false;  // the board serves the page that plays its recordings
    bool takesPosts = false;  // the board takes posts for the day now
    int64_t postsClose = 0;   // Unix seconds: when it stops
};

// "2nd of 6".
std::string placeText(int place);
// Where an entry's recording, debrief and replay are.
std::string recordingPath(int64_t id);
std::string debriefPath(int64_t id);
std::string watchPath(int64_t id);
// The page sailing the entry's day with the entry as its ghost.
std::string racePath(int64_t id);
// The page watching the entry's recording, saying whose race it is and
// where it stands.
std::string watchPath(const Entry& entry);

// The board as a page that needs no script, its style inline under the
// policy's hash.
std::string dayHtml(const DayView& view);
extern const char* const DAY_STYLE;

// One line of JSON each (docs/formats/board-entry.schema.json and board-day.schema.json).
std::string entryJson(const Entry& entry);
std::string dayJson(const DayView& view);
// {"error":"why"}: a refusal's one line.
std::string errorJson(const std::string& reason);

}  // namespace board
