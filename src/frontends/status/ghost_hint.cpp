/*
 * Puts the words of the machine's chart overlay into the hint's ghost part, or empties that part
 * when there is no overlay, so that no old words stay behind.
 */
#include "frontends/status/ghost_hint.h"

#include <string>

#include "frontends/status/status_line.h"
#include "pc/chart_overlay.h"

namespace status {

void noteGhost(StatusLine& line, const Machine& pc) {
    line.setHint(StatusLine::Part::ghost, pc.overlay ? pc.overlay->words() : std::string());
}

}  // namespace status
