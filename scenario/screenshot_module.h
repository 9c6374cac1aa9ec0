// The C interface between the take-screenshot step (screenshot.cpp) and
// brellix_screenshot.so (host/screenshot_module.cpp), the only part of a
// runner that links Qt. The step opens the module with dlopen on its first
// screenshot and finds these functions by name. The module touches no
// file: the step reads the golden image and writes what the module encodes,
// each file whole or not at all.
#ifndef BRELLIX_SCENARIO_SCREENSHOT_MODULE_H
#define BRELLIX_SCENARIO_SCREENSHOT_MODULE_H

#include <stddef.h>
#include <stdint.h>

enum : int {
    SHOT_DONE = 0,    /* drawn, or equal to the golden image */
    SHOT_DIFFERS = 1, /* compare only: how, in error */
    SHOT_ERROR = 2,   /* could not: the reason is in error */
};

extern "C" {

/** Receives a drawing encoded as PNG; context is the caller's. */
typedef void (*ShotPngFn)(void* context, const char* png, size_t size);

typedef int (*ShotDrawFn)(const uint8_t* cells, ShotPngFn png, void* context, char* error, size_t errorSize);
typedef int (*ShotCompareFn)(const uint8_t* cells, const char* golden, size_t goldenSize, const char* goldenName,
    ShotPngFn actual, void* context, char* error, size_t errorSize);

/** A width x height ARGB32 image (0xAARRGGBB, rows packed): the module look's
    panel, drawn by LcdLookRender. */
typedef int (*ShotEncodeArgbFn)(
    const uint32_t* pixels, int width, int height, ShotPngFn png, void* context, char* error, size_t errorSize);
typedef int (*ShotCompareArgbFn)(const uint32_t* pixels, int width, int height, const char* golden, size_t goldenSize,
    const char* goldenName, ShotPngFn actual, void* context, char* error, size_t errorSize);

/** Draw the panel area from the 32 cells and hand it to png as a PNG. */
int BrellixShotDraw(const uint8_t* cells, ShotPngFn png, void* context, char* error, size_t errorSize);
/** Draw the panel area and compare it with golden, a PNG image of
    goldenSize bytes, every channel of every pixel; when any differs (or the
    sizes do), hand the drawing to actual as a PNG and say how they differ in
    error, naming the golden image goldenName. */
int BrellixShotCompare(const uint8_t* cells, const char* golden, size_t goldenSize, const char* goldenName,
    ShotPngFn actual, void* context, char* error, size_t errorSize);
/** The same two for an image drawn already (the module look), pixel for
    pixel; looked up only when a screenshot of the module look is taken. */
int BrellixShotEncodeArgb(
    const uint32_t* pixels, int width, int height, ShotPngFn png, void* context, char* error, size_t errorSize);
int BrellixShotCompareArgb(const uint32_t* pixels, int width, int height, const char* golden, size_t goldenSize,
    const char* goldenName, ShotPngFn actual, void* context, char* error, size_t errorSize);
}

#endif
