#pragma once

class Machine;

namespace status {

class StatusLine;

// The ghost's part of the hint: what the overlay drawn over the chart has to
// say (a ghost: how far behind or ahead at the last mark both rounded, and
// whether its recording is cut); empty without one.
void noteGhost(StatusLine& line, const Machine& pc);

}  // namespace status
