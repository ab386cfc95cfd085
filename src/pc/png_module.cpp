// The entry of the PNG writer's module. The writer inside it is built hidden,
// so that the module calls its own and not the program's, which loads it.
#include "pc/png_module.h"

extern "C" {
extern __attribute__((visibility("default"))) const PngModule kelvano_png_module;
const PngModule kelvano_png_module{.indexed = indexedPng, .rgb = rgbPng};
}
