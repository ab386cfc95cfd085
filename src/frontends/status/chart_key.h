#pragma once

#include <vector>

#include "frontends/status/help_page.h"

namespace status {

// The chart's figures, each drawn by the game's own chart code on a chart of
// its own and cut out to its pixels, in the order the key names them: the
// windward mark, the wing mark (each with its wind streamer), the start line
// with the committee boat, the tidal current's arrow, the tracks (the
// player's wide one with its cross beside a computer yacht's), a ghost's
// track with its mark, the heel picture. Their boxes are left for the page
// to place.
enum class ChartFigure { windwardMark, wingMark, startLine, currentArrow, tracks, ghost, heelPicture };
HelpFigure chartFigure(ChartFigure figure);

}  // namespace status
