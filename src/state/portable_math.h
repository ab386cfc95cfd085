#pragma once

#include <cmath>

// The sine, cosine and arc tangent the game computes with. Each is taken in
// double precision and rounded to float, which gives the same bits with
// every C library the game is built with (glibc natively, musl in the
// browser's WebAssembly); their float versions differ in the last bit for
// about one input in a hundred, enough for a day to sail differently.
// The other functions the game uses (sqrt, pow, fmod and the roundings)
// already give the same bits everywhere.
inline float portableSin(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
inline float portableCos(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }
inline float portableAtan(float a) { return static_cast<float>(std::atan(static_cast<double>(a))); }
