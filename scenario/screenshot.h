// Screenshots of the panel area, drawn by the window's own code. Qt is
// loaded on the first screenshot only (brellix_screenshot.so, beside the
// executable or in the install's lib/brellix/), so scenarios without one
// start like a plain program.
#ifndef BRELLIX_SCENARIO_SCREENSHOT_H
#define BRELLIX_SCENARIO_SCREENSHOT_H

#include <cstdint>
#include <string>
#include <vector>

#include "module/lcd_look.h"
#include "scenario/screenshot_module.h"

/** Where a file the runner brings along (the screenshot module, the chip
    host) is looked for, in order, for the executable at the absolute path
    executable: beside it (a build tree, a firmware's runner), then the
    install's private library folder relative to it; none when that path is
    unknown (never the current folder). */
std::vector<std::string> CompanionPaths(const std::string& executable, const std::string& name);

/** The same for the screenshot module. */
inline std::vector<std::string> ScreenshotModulePaths(const std::string& executable)
{
    return CompanionPaths(executable, "brellix_screenshot.so");
}

/** What a screenshot shows: the classic panel area drawn from the 32 cells,
    or, when argb is set, the module look's width x height image exactly as
    the renderer drew it (LCD_LOOK_WIDTH x LCD_LOOK_HEIGHT for a 16x2). */
struct ShotPanel {
    const uint8_t* cells;
    const uint32_t* argb; /* null: the classic look */
    int width = LCD_LOOK_WIDTH;
    int height = LCD_LOOK_HEIGHT;
};

/** Draw the panel and save it as a PNG at path, creating
    missing folders and replacing any file there atomically. SHOT_DONE or
    SHOT_ERROR with the reason in error. */
int SaveScreenshot(const ShotPanel& panel, const std::string& path, std::string& error);
/** Draw the panel and compare it with the PNG at golden, which must be a
    regular file. SHOT_DIFFERS when any pixel differs, saying how in error,
    after writing the drawing to actualPath; SHOT_DONE when equal (a stale
    actual image is removed if it is a regular file). SHOT_ERROR when
    something could not be read or written. */
int CompareScreenshot(
    const ShotPanel& panel, const std::string& golden, const std::string& actualPath, std::string& error);

#endif
