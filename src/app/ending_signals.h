#pragma once

// The signals that would end the program, but those of a crash, end it as
// the end of a game does: the files being written are finished (the
// recording with its end line, each file renamed into place), then one line
// says which signal it was ("kelvano: ended by SIGTERM"), the files that
// failed are named, and the signal takes its course, for the status 128 + N.
// Ctrl+C (SIGINT) and a closed pipe (SIGPIPE) end as quietly as they
// always do. A signal ignored when the program starts (as nohup leaves
// SIGHUP) stays ignored. SIGXFSZ is ignored, so that a file reaching the
// size limit is a write fault like a full disk.
void handleEndingSignals();

// In the window, Ctrl+C and SIGTERM (as a desktop ends its programs) close
// it as its close button does: left to the window's library, which takes
// only signals no one has taken. handleEndingSignals() takes them back.
void leaveClosingSignalsToTheWindow();

// Once a run has failed and said why, a closed pipe on standard output
// (SIGPIPE as the lines after the game are printed) ends it no differently:
// its status stays the failure's.
void keepTheStatusOnAClosedPipe();

// Standard input, output and error, any of them closed when the program
// starts, open on /dev/null, so that no file the program opens takes their place.
void openClosedStandardStreams();
