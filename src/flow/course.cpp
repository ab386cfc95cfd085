#include "flow/course.h"

#include "state/game.h"

// Not built yet: each operation is filled in with its subsystem.
void layOutCourseFirstHalf(Game&) { }
void layOutCourseSecondHalf(Game&) { }
void placeCommitteeBoat(Game&) { }
void setFirstTargets(Game&) { }
void placeFleet(Game&) { }
void chooseStartEnd(Game&) { }
void setStartValues(Game&) { }
