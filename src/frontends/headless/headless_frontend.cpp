/*
 * Ends the run by throwing RunEnded when the program waits for a key.
 */
#include "frontends/headless/headless_frontend.h"

#include "pc/machine.h"

namespace headless {

void HeadlessFrontend::awaitKey(Machine& pc) {
    throw RunEnded{3, ranOut_ + " while the game waited for " + pc.awaitedInput()};
}

}  // namespace headless
