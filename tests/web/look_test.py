#!/usr/bin/python3
"""The page's module look in headless Chromium: at a device pixel ratio of 1
its glass shows exactly the pixels LcdLookRender draws for the same firmware
in a native module panel (look_pixels), ROM and colours follow the URL, at
ratio 2 every pixel is a whole 2 x 2 square, an unknown URL value is
ignored with a console warning, and a firmware's custom characters reach
the page's module panel (GLYPH_PAGE, drawn natively by GLYPH_PIXELS).
Usage: look_test.py PAGE.html LOOK_PIXELS WORK_DIR GLYPH_PAGE.html GLYPH_PIXELS"""

import pathlib
import subprocess
import sys

from selenium.webdriver.common.by import By

from chromium import Checks, chromium, decode_png, open_page

# Pauses the clock as soon as the page offers its API, and keeps the
# page's console warnings where the test can read them.
PREPARE = """
window.brellixWarnings = [];
const warn = console.warn.bind(console);
console.warn = (...args) => { window.brellixWarnings.push(args.join(" ")); warn(...args); };
Object.defineProperty(window, "brellix", {
    configurable: true,
    set(api) {
        api.pause();
        Object.defineProperty(window, "brellix", { value: api });
    },
});
"""
CELL_0_0 = [(x, y) for x in range(8, 8 + 19) for y in range(8, 8 + 31)]  # cell (0, 0)'s dots


def expected(look_pixels, work, rom, colors, *writes):
    """LcdLookRender's pixels as rows of (r, g, b), from look_pixels' PPM."""
    out = work / f"{rom}-{colors}-{len(writes)}.ppm"
    subprocess.run([look_pixels, rom, colors, str(out), *writes], check=True)
    data = out.read_bytes()
    header, body = data.split(b"\n", 3)[:3], data.split(b"\n", 3)[3]
    width, height = map(int, header[1].split())
    return [[tuple(body[(y * width + x) * 3:(y * width + x) * 3 + 3]) for x in range(width)] for y in range(height)]


def glass(driver):
    width, height, rows = decode_png(driver.find_element(By.ID, "brellix-glass").screenshot_as_png)
    return width, height, [[tuple(p[:3]) for p in row] for row in rows]


def first_difference(a, b):
    for y, (row_a, row_b) in enumerate(zip(a, b)):
        for x, (pa, pb) in enumerate(zip(row_a, row_b)):
            if pa != pb:
                return f"first at ({x}, {y}): {pa}, not {pb}"
    return "sizes differ" if len(a) != len(b) else "none"


def check_ratio_1(url, look_pixels, work, checks):
    start = expected(look_pixels, work, "a00", "yellow-green")
    a02 = expected(look_pixels, work, "a02", "blue", "0:0:5c")
    a00 = expected(look_pixels, work, "a00", "blue", "0:0:5c")
    checks.expect(any(a02[y][x] != a00[y][x] for x, y in CELL_0_0), "the two ROMs draw 0x5C differently")
    with chromium() as driver:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PREPARE})
        open_page(driver, url + "?look=module")
        checks.expect(driver.execute_script("return document.getElementById('brellix-glass').hidden") is False,
                      "?look=module shows the glass")
        width, height, shown = glass(driver)
        checks.expect((width, height) == (395, 83), f"the glass is 395 x 83 at ratio 1, not {width} x {height}")
        checks.expect(shown == start, f"the start screen is LcdLookRender's: {first_difference(shown, start)}")

        open_page(driver, url + "?look=module&rom=a02&colors=blue")
        driver.execute_script("brellix.write(0, 0, 0x5C)")
        _, _, shown = glass(driver)
        checks.expect(shown == a02, f"?rom=a02&colors=blue, 0x5C at (0, 0): {first_difference(shown, a02)}")

        # The classic page is untouched, and an unknown value leaves the default.
        open_page(driver, url + "?look=glass&rom=a00")
        checks.expect(driver.execute_script("return document.getElementById('brellix-glass').hidden") is True,
                      "?look=glass keeps the classic look")
        warnings = driver.execute_script("return window.brellixWarnings")
        checks.expect(len(warnings) == 1 and "look=glass" in warnings[0] and "classic, module" in warnings[0],
                      f"one warning names the unknown look and the known ones: {warnings}")


def check_ratio_2(url, look_pixels, work, checks):
    start = expected(look_pixels, work, "a00", "yellow-green")
    with chromium(scale=2) as driver:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PREPARE})
        open_page(driver, url + "?look=module")
        width, height, shown = glass(driver)
        checks.expect((width, height) == (790, 166), f"the glass is 790 x 166 at ratio 2, not {width} x {height}")
        if (width, height) == (790, 166):
            doubled = [[start[y // 2][x // 2] for x in range(790)] for y in range(166)]
            checks.expect(shown == doubled, f"each pixel is a 2 x 2 square: {first_difference(shown, doubled)}")


def check_custom_characters(url, look_pixels, work, checks):
    start = expected(look_pixels, work / "glyphs", "a00", "yellow-green")
    with chromium() as driver:
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PREPARE})
        open_page(driver, url + "?look=module")
        _, _, shown = glass(driver)
        checks.expect(shown == start, f"the bar graph's glyphs as LcdLookRender draws them: "
                                      f"{first_difference(shown, start)}")


def main():
    page, look_pixels, work, glyph_page, glyph_pixels = sys.argv[1:6]
    work = pathlib.Path(work)
    work.mkdir(parents=True, exist_ok=True)
    url = pathlib.Path(page).resolve().as_uri()
    checks = Checks()
    check_ratio_1(url, look_pixels, work, checks)
    check_ratio_2(url, look_pixels, work, checks)
    (work / "glyphs").mkdir(exist_ok=True)
    check_custom_characters(pathlib.Path(glyph_page).resolve().as_uri(), glyph_pixels, work, checks)
    if checks.failures:
        print(f"{len(checks.failures)} checks failed")
        return 1
    print("the module look shows LcdLookRender's pixels, at ratio 1 and 2, in either ROM, custom characters too")
    return 0


if __name__ == "__main__":
    sys.exit(main())
