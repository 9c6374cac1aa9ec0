// The C interface between brellix-run and brellix_screenshot.so, the only
// part of the runner that links Qt. brellix-run opens the module with
// dlopen on its first screenshot and finds these two functions by name.
#ifndef BRELLIX_RUNNER_SCREENSHOT_MODULE_H
#define BRELLIX_RUNNER_SCREENSHOT_MODULE_H

#include <stddef.h>
#include <stdint.h>

enum : int {
    SHOT_DONE = 0,    /* saved, or equal to the golden image */
    SHOT_DIFFERS = 1, /* compare only: how, in error */
    SHOT_ERROR = 2,   /* could not: the reason is in error */
};

extern "C" {

typedef int (*ShotSaveFn)(const uint8_t* cells, const char* path, char* error, size_t errorSize);
typedef int (*ShotCompareFn)(
    const uint8_t* cells, const char* golden, const char* actualPath, char* error, size_t errorSize);

/** Draw the panel area from the 32 cells and save it as a PNG at path. */
int BrellixShotSave(const uint8_t* cells, const char* path, char* error, size_t errorSize);
/** Draw the panel area and compare it with the image at golden, pixel by
    pixel; when any differs (or the sizes do), save the drawing at actualPath
    and say how they differ in error. */
int BrellixShotCompare(const uint8_t* cells, const char* golden, const char* actualPath, char* error, size_t errorSize);
}

#endif
