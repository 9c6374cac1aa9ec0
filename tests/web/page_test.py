#!/usr/bin/python3
"""The page in headless Chromium: it loads from file:// without a network
request, replays the board tour exactly as the host does, answers real
clicks and keys, and draws the panel's pixels as the window does.
Usage: page_test.py PAGE.html BRELLIX_RUN SCENARIO.yaml
       page_test.py --ratio R PAGE.html   (crisp at device pixel ratio R)"""

import json
import math
import pathlib
import subprocess
import sys

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from chromium import Checks, chromium, decode_png, open_page

GREEN, GREY, FRAME = (120, 200, 120), (212, 208, 200), (128, 128, 128)
FRAME_RECT = (47, 32, 179, 53)  # x, y, width, height of the grey frame
KEY_NAMES = {1: "ok", 2: "cancel", 3: "plus", 4: "minus", 5: "switch"}

# Pauses the clock the moment the page offers its API, before any tick can
# fall, so the phases line up with the host's from the first tick.
PAUSE_ON_READY = """
Object.defineProperty(window, "brellix", {
    configurable: true,
    set(api) {
        api.pause();
        Object.defineProperty(window, "brellix", { value: api });
    },
});
"""


def host_replay(brellix_run, scenario):
    """[(event or None for the start, 32-char panel)] from --replay's frames."""
    out = subprocess.run([brellix_run, "--replay", scenario], check=True, capture_output=True,
                         text=True, encoding="utf-8").stdout.splitlines()
    steps, i = [], 0
    while out[i] != "end":
        head, rows = out[i], [out[i + 2][1:-1], out[i + 3][1:-1]]
        i += 5
        cells = list(rows[0] + rows[1])
        if out[i].startswith(" r"):  # bytes the frame shows as dots
            for note in out[i].split():
                where, byte = note.split("=")
                row, col = int(where[1]), int(where[3:])
                cells[row * 16 + col] = chr(int(byte, 16))
            i += 1
        event = None if head == "start" else ("tick" if head.startswith("tick") else KEY_NAMES[int(head.split()[1])])
        steps.append((event, "".join(cells)))
    return steps


def screenshot(driver):
    width, height, rows = decode_png(driver.find_element(By.ID, "brellix-window").screenshot_as_png)
    return lambda x, y: rows[y][x], width, height


def box(col, row, scale=1):
    """Device pixels of a cell's box, its edges rounded to whole pixels."""
    x, y = 57 + 10 * col, 40 + 20 * row
    snap = lambda v: math.floor(v * scale + 0.5)
    return [(px, py) for px in range(snap(x), snap(x + 8)) for py in range(snap(y), snap(y + 16))]


def check_loads_offline(driver, url, start_text, checks):
    open_page(driver, url)
    checks.expect(driver.execute_script("return location.protocol") == "file:", "the page is opened from file://")
    checks.expect(driver.execute_script("return brellix.text()") == start_text,
                  "power-on shows the host's first panel")
    events = [json.loads(entry["message"])["message"] for entry in driver.get_log("performance")]
    requests = [event["params"]["request"]["url"] for event in events
                if event["method"] == "Network.requestWillBeSent" and event["params"]["documentURL"] == url]
    fetched = [request for request in requests if request != url and not request.startswith("data:")]
    checks.expect(len(requests) >= 1 and not fetched, f"no request beyond the page itself: {fetched[:2]}")
    checks.expect(driver.execute_script("return performance.getEntriesByType('resource').length") == 0,
                  "the page loads no resource")


def check_clock(driver, url, checks):
    """The page's own clock: on a value screen the value comes with an on
    phase and goes with the next off phase."""
    open_page(driver, url)
    seen = driver.execute_async_script("""
        const done = arguments[0], seen = [], start = performance.now();
        brellix.press("ok");
        brellix.press("ok");  /* Parameter1, its value at row 1, columns 7-8 */
        (function watch() {
            const value = brellix.text().slice(23, 25);
            if (seen[seen.length - 1] !== value)
                seen.push(value);
            seen.length >= 3 || performance.now() - start > 5000 ? done(seen) : setTimeout(watch, 10);
        })();""")
    checks.expect(seen[:3] == ["  ", "10", "  "], f"the clock blinks the value: {seen}")


def check_replay(driver, url, steps, checks):
    open_page(driver, url)
    checks.expect(driver.execute_script("return brellix.text()") == steps[0][1], "replay: the start panel")
    # One script for the whole tour: the page's panel after every event.
    events = [event for event, _ in steps[1:]]
    panels = driver.execute_script("""
        return arguments[0].map((event) => {
            event === "tick" ? brellix.tick() : brellix.press(event);
            return brellix.text();
        });""", events)
    for n, ((event, expected), actual) in enumerate(zip(steps[1:], panels), 1):
        if actual != expected:
            checks.expect(False, f"replay: after event {n} ({event}) the page shows {actual!r}, "
                                 f"the host {expected!r}")
            break


def check_clicks_and_keys(driver, url, checks):
    open_page(driver, url)
    button = {name: driver.find_element(By.CSS_SELECTOR, f'button[data-key="{name}"]')
              for name in KEY_NAMES.values()}
    top_row = lambda: driver.execute_script("return brellix.text().slice(0, 16)").strip()
    focused = lambda: driver.switch_to.active_element.get_attribute("data-key")
    checks.expect(focused() == "plus", "the focus starts on +")
    labels = [button[name].text for name in ["plus", "minus", "switch", "ok", "cancel"]]
    checks.expect(labels == ["+", "-", "切换", "确定", "取消"], f"the keys are labelled {labels}")
    # Where the window's keys are (their dialog units in pixels), each drawn
    # but its last column and row.
    where = {"plus": [24, 135], "minus": [24, 192], "switch": [93, 164], "ok": [152, 164], "cancel": [210, 164]}
    for name, (x, y) in where.items():
        rect = driver.execute_script("""
            const area = document.getElementById("brellix-window").getBoundingClientRect();
            const key = arguments[0].getBoundingClientRect();
            return [key.x - area.x, key.y - area.y, key.width, key.height];""", button[name])
        checks.expect(rect == [x, y, 41, 28], f"the key {name} is at {rect}, the window's at {[x, y, 41, 28]}")
    keys = ActionChains(driver)
    # How each input is made, and the screen it must lead to from the one before.
    table = [
        ("click 确定", lambda: button["ok"].click(), "Menu00"),
        ("click +", lambda: button["plus"].click(), "Menu01"),
        ("click + again", lambda: button["plus"].click(), "Menu02"),
        ("click -", lambda: button["minus"].click(), "Menu01"),
        ("click 确定", lambda: button["ok"].click(), "Parameter2:"),
        ("click 取消", lambda: button["cancel"].click(), "Menu01"),
        ("click 切换", lambda: button["switch"].click(), "Menu01"),
        ("Enter on the focused key", lambda: (button["plus"].click(), keys.send_keys(Keys.ENTER).perform()),
         "Menu03"),
        ("Tab, then Space", lambda: keys.send_keys(Keys.TAB, Keys.SPACE).perform(), "Menu02"),
        ("+ on the main keyboard", lambda: keys.send_keys("+").perform(), "Menu03"),
        ("- on the main keyboard", lambda: keys.send_keys("-").perform(), "Menu02"),
        ("+ on the keypad", lambda: keys.send_keys(Keys.ADD).perform(), "Menu03"),
        ("- on the keypad", lambda: keys.send_keys(Keys.SUBTRACT).perform(), "Menu02"),
        ("o for 确定", lambda: keys.send_keys("o").perform(), "Parameter3:"),
        ("s for 切换", lambda: keys.send_keys("s").perform(), "Parameter3:"),
        ("c for 取消", lambda: keys.send_keys("c").perform(), "Menu02"),
    ]
    for what, act, screen in table:
        act()
        checks.expect(top_row() == screen, f"{what}: expected {screen}, the page shows {top_row()}")
    order = [focused()]
    for _ in range(5):
        keys.send_keys(Keys.TAB).perform()
        order.append(focused())
    checks.expect(order == ["minus", "switch", "ok", "cancel", "plus", "minus"], f"Tab goes round the keys: {order}")
    keys.key_down(Keys.SHIFT).send_keys(Keys.TAB).key_up(Keys.SHIFT).perform()
    checks.expect(focused() == "plus", "Shift+Tab goes back")
    try:
        driver.execute_script("brellix.press('menu')")
        checks.expect(False, "press refuses a key that does not exist")
    except WebDriverException as error:
        checks.expect('no key "menu"' in error.msg, f"press names the unknown key: {error.msg}")


def check_pixels(driver, url, checks):
    open_page(driver, url)
    # A cell written directly is drawn in the same task, before any repaint.
    drawn = driver.execute_script("""
        const canvas = document.getElementById("brellix-panel");
        brellix.press("ok");  /* row 1, column 0 becomes "o" */
        const pixels = canvas.getContext("2d").getImageData(57, 60, 8, 16).data;
        return pixels.some((v, i) => i % 4 !== 3 && v < 60);""")
    checks.expect(drawn, "a cell write is drawn at once")
    # Row 1 as a table of codes: the empty box, a glyph, and code 0 last.
    empty = [0x20, 0x01, 0x1F, 0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0]
    inked = [0x41, 0x80, 0xAD, 0xE9, 0xFF]
    codes = empty + inked
    driver.execute_script("""
        arguments[0].forEach((code, col) => brellix.write(col, 1, code));
        brellix.write(15, 1, 0x41);
        brellix.write(15, 1, 0);""", codes)
    text = driver.execute_script("return brellix.text()")
    checks.expect([ord(c) for c in text[16:]] == codes + [0], "writes store their codes")
    pixel, width, height = screenshot(driver)
    checks.expect((width, height) == (278, 248), f"the window is 278 x 248 at zoom 1, not {width} x {height}")
    inside_box = set()
    for col in range(16):
        for row in range(2):
            inside_box.update(box(col, row))
    for col, code in enumerate(codes):
        colours = {pixel(x, y) for x, y in box(col, 1)}
        if code in empty:
            checks.expect(colours == {GREEN}, f"code {code:#04x} draws the empty box: {colours}")
        else:
            checks.expect(GREEN in colours and (0, 0, 0) in colours and colours <= {GREEN, (0, 0, 0)},
                          f"code {code:#04x} draws a black character, unblended, on the box: {colours}")
    checks.expect(any(sum(pixel(x, y)) < 200 for x, y in box(15, 1)), "a code 0 leaves the cell as it was")
    x0, y0, w, h = FRAME_RECT
    frame = {(x, y) for x in range(x0, x0 + w) for y in (y0, y0 + h - 1)}
    frame |= {(x, y) for y in range(y0, y0 + h) for x in (x0, x0 + w - 1)}
    wrong_frame = [p for p in frame if pixel(*p) != FRAME]
    checks.expect(not wrong_frame, f"the grey frame: {wrong_frame[:3]}")
    # Everything in and around the frame that is neither box nor frame is the
    # dialog background: the gaps, and no ink outside the boxes.
    wrong_gap = [(x, y) for x in range(x0 - 3, x0 + w + 3) for y in range(y0 - 3, y0 + h + 3)
                 if (x, y) not in inside_box and (x, y) not in frame and pixel(x, y) != GREY]
    checks.expect(not wrong_gap, f"gaps in the dialog background: {wrong_gap[:3]}")
    # Twice the device pixels: a full redraw, edges on whole pixels, and the
    # code-0 cell now without its box.
    driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                           {"width": 640, "height": 480, "deviceScaleFactor": 2, "mobile": False})
    driver.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
    pixel, width, height = screenshot(driver)
    checks.expect((width, height) == (556, 496), f"at ratio 2 the window has 556 x 496 pixels: {width} x {height}")
    checks.expect({pixel(x, y) for x, y in box(0, 1, 2)} == {GREEN}, "a box is sharp at ratio 2")
    edges = [pixel(113, 130), pixel(130, 130), pixel(120, 119), pixel(120, 152)]
    checks.expect(edges == [GREY] * 4, f"around a box at ratio 2: {edges}")
    checks.expect([pixel(94, 100), pixel(95, 100), pixel(96, 100)] == [FRAME, FRAME, GREY], "the frame line at ratio 2")
    checks.expect({pixel(x, y) for x, y in box(15, 1, 2)} == {GREY}, "after a full redraw a code 0 draws nothing")


def check_crisp(url, scale, checks):
    """On a screen of a fractional ratio, where boxes are not whole numbers
    of pixels, every pixel of the panel area is still one of its own colours:
    the canvas was not stretched by the browser."""
    with chromium(scale=scale) as driver:
        open_page(driver, url)
        size = driver.execute_script("""
            const canvas = document.getElementById("brellix-panel");
            return [canvas.width, canvas.height];""")
        pixel, width, height = screenshot(driver)
    checks.expect(abs(size[0] - 278 * scale) <= 1 and abs(size[1] - 248 * scale) <= 1,
                  f"at ratio {scale} the canvas has {size} pixels")
    x0, y0, w, h = FRAME_RECT
    blended = {pixel(x, y) for x in range(math.ceil(x0 * scale) + 1, math.floor((x0 + w) * scale) - 1)
               for y in range(math.ceil(y0 * scale) + 1, math.floor((y0 + h) * scale) - 1)}
    blended -= {GREY, FRAME, GREEN, (0, 0, 0)}
    checks.expect(not blended, f"at ratio {scale} the panel area has blended pixels: {sorted(blended)[:4]}")


def main():
    if sys.argv[1] == "--ratio":
        scale, page = float(sys.argv[2]), sys.argv[3]
        checks = Checks()
        check_crisp(pathlib.Path(page).resolve().as_uri(), scale, checks)
        print(f"{len(checks.failures)} checks failed" if checks.failures else f"crisp at ratio {scale}")
        return 1 if checks.failures else 0
    page, brellix_run, scenario = sys.argv[1:4]
    url = pathlib.Path(page).resolve().as_uri()
    steps = host_replay(brellix_run, scenario)
    checks = Checks()
    with chromium() as driver:
        check_clock(driver, url, checks)
        driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": PAUSE_ON_READY})
        check_loads_offline(driver, url, steps[0][1], checks)
        check_replay(driver, url, steps, checks)
        check_clicks_and_keys(driver, url, checks)
        check_pixels(driver, url, checks)
    if checks.failures:
        print(f"{len(checks.failures)} checks failed")
        return 1
    print(f"the page matches the host over {len(steps) - 1} events and draws as the window does")
    return 0


if __name__ == "__main__":
    sys.exit(main())
