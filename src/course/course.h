#pragma once

struct Game;

void layOutCourseFirstHalf(Game& g);   // the marks, the clock values, the wind at 10:00, the start buoy
void layOutCourseSecondHalf(Game& g);  // the windward and wing marks
void placeCommitteeBoat(Game& g);      // the other end of the start line, 10 pixels from the buoy
void setFirstTargets(Game& g);         // every yacht on leg 1, for the windward mark
void placeFleet(Game& g);
void chooseStartEnd(Game& g);
void setStartValues(Game& g);
