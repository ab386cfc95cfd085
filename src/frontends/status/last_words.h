#pragma once

#include <string_view>

namespace status {

// What the program still has to say on standard error when a signal ends it
// in the middle of a game (the files that failed), kept where a signal
// handler can write it: it may only write out what is ready.
void setLastWords(std::string_view text);
// Writes them to standard error; safe inside a signal handler.
void sayLastWords();
// What the program must still do when it ends at once, by a signal or a lost
// display: finish the files it writes. `act` must be safe inside a signal
// handler; doLastAct() is, and does it once.
void setLastAct(void (*act)());
void doLastAct();
// Writes all of `text` to `fd` as far as it will go; safe inside a signal handler.
void writeAll(int fd, std::string_view text);

}  // namespace status
