#!/usr/bin/python3
"""brellix-run --report in headless Chromium: one row per scenario file
with its verdict, failed scenarios open with the failed step's expected and
actual text in view, a drawn canvas for every step that ran, the module
look's canvas pixel for pixel the screenshot's image and its cursor drawn,
names shown as text, a chip's 40x4 and its backlight off drawn as their
screenshots, the filter by verdict, and not one request beyond the page itself; for the
engine firmware and, when given, the chip firmware tests/chip builds.
Usage: report_test.py BRELLIX_RUN SCENARIOS_DIR WORK_DIR [COUNTER.elf CHIP_SCENARIOS_DIR]"""

import json
import pathlib
import shutil
import subprocess
import sys

from selenium.webdriver.common.by import By

from chromium import Checks, chromium

# A name that would run script if it reached the page as markup.
EVIL = "<img src=x onerror=\"window.injected=1\"> & case"


def run(brellix_run, work, args):
    result = subprocess.run([brellix_run, *args], cwd=work, capture_output=True, text=True)
    return result.returncode


def engine_files(work, scenarios):
    shutil.copy(scenarios / "edit_parameter2.yaml", work / "case_pass.yaml")
    text = (scenarios / "edit_parameter2.yaml").read_text()
    (work / "case_fail.yaml").write_text(text.replace('text: "21"', 'text: "22"'))
    (work / "case_wait.yaml").write_text(
        "name: case wait\nversion: 1\nsteps:\n  - press: [ok, plus, ok]\n"
        "  - wait-text: {row: 1, col: 7, text: \"99\", timeout: 1s}\n  - press: cancel\n")
    (work / "case_broken.yaml").write_text("name: case broken\nversion: 1\nsteps:\n  - press: jump\n")
    (work / "case_name.yaml").write_text(f"name: '{EVIL}'\nversion: 1\nsteps:\n  - press: ok\n")
    (work / "other.yaml").write_text("name: other\nversion: 1\nsteps:\n  - press: ok\n")


def module_files(brellix_run, work):
    """A golden image of Menu00, and a scenario that saves Parameter2's
    screen and compares it with that image."""
    (work / "golden.yaml").write_text(
        "name: golden\nversion: 1\nsteps:\n  - press: ok\n  - take-screenshot: {save-to: golden.png}\n")
    run(brellix_run, work, ["--look", "module", "golden.yaml"])
    (work / "shots.yaml").write_text(
        "name: shots\nversion: 1\nsteps:\n  - press: [ok, plus, ok]\n  - delay: 600ms\n"
        "  - take-screenshot: {save-to: saved.png}\n  - take-screenshot: {compare-with: golden.png}\n")


def open_report(driver, path, checks):
    url = path.resolve().as_uri()
    driver.get(url)
    events = [json.loads(entry["message"])["message"] for entry in driver.get_log("performance")]
    requests = [event["params"]["request"]["url"] for event in events
                if event["method"] == "Network.requestWillBeSent" and event["params"]["documentURL"] == url]
    fetched = [request for request in requests if request != url and not request.startswith("data:")]
    checks.expect(requests[:1] == [url] and not fetched, f"{path.name}: no request beyond the page: {fetched[:2]}")
    resources = driver.execute_script(
        "return performance.getEntriesByType('resource').map((e) => e.name).filter((n) => !n.startsWith('data:'))")
    checks.expect(resources == [], f"{path.name}: the page loads no resource: {resources[:2]}")


def rows(driver):
    """{file: verdict} of the table of files."""
    return {row.find_element(By.CSS_SELECTOR, ".file").text: row.find_element(By.CSS_SELECTOR, ".verdict").text
            for row in driver.find_elements(By.CSS_SELECTOR, "table.files tr[class^=v-]")}


def check_every_step_drawn(driver, path, checks):
    """Each step that ran has a canvas drawn from its cells once its
    scenario is opened, and a drawn panel is never a blank canvas."""
    closed = driver.execute_script("return document.querySelectorAll('details:not([open]) canvas[data-drawn]').length")
    checks.expect(closed == 0, f"{path.name}: a folded scenario's canvases wait until it opens ({closed} drawn)")
    driver.execute_script("document.querySelectorAll('details').forEach((d) => { d.open = true; })")
    undrawn = driver.execute_script("""
        return [...document.querySelectorAll("tr.step")].filter((row) => {
            const canvas = row.querySelector("canvas[data-drawn]");
            if (!canvas)
                return true;
            const data = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
            return data.every((v, i) => v === data[i % 4]);
        }).length""")
    steps = len(driver.find_elements(By.CSS_SELECTOR, "tr.step"))
    checks.expect(steps > 0 and undrawn == 0, f"{path.name}: {undrawn} of {steps} steps without a drawn panel")


def check_engine(driver, brellix_run, work, scenarios, checks):
    engine_files(work, scenarios)
    status = run(brellix_run, work, ["-q", "-k", "case", "--report", "r.html", "."])
    checks.expect(status == 2, f"the engine run ends 2 (a broken file), not {status}")
    report = work / "r.html"
    open_report(driver, report, checks)
    seen = rows(driver)
    checks.expect(seen == {"./case_broken.yaml": "ERROR", "./case_fail.yaml": "FAIL", "./case_name.yaml": "PASS",
                           "./case_pass.yaml": "PASS", "./case_wait.yaml": "FAIL", "./other.yaml": "deselected"},
                  f"one row per file with its verdict: {seen}")
    summary = driver.find_element(By.CSS_SELECTOR, ".summary").text
    checks.expect(summary.startswith("2 passed, 2 failed, 1 error, 1 deselected in "), f"the summary: {summary}")
    opened = driver.execute_script(
        "return [...document.querySelectorAll('details.scenario')].map((d) => d.className + (d.open ? ' open' : ''))")
    checks.expect(opened == ["scenario v-error open", "scenario v-fail open", "scenario v-pass", "scenario v-pass",
                             "scenario v-fail open"], f"failed scenarios open, passed ones folded: {opened}")

    failed = driver.find_element(By.CSS_SELECTOR, "details.v-fail tr.step.failed")
    failure = failed.find_element(By.CSS_SELECTOR, "pre.failure")
    checks.expect(failure.is_displayed() and 'expected "22" at row 1, col 7' in failure.text
                  and 'actual   "21"' in failure.text, f"the failed step's text shows: {failure.text!r}")
    cells = [figure.text for figure in failed.find_elements(By.CSS_SELECTOR, "figure")]
    checks.expect(len(cells) == 2 and cells[0].startswith("seen") and "21" in cells[0]
                  and cells[1].startswith("expected") and "22" in cells[1],
                  f"the panel seen beside the one expected: {cells}")
    marked = [mark.text for mark in failed.find_elements(By.CSS_SELECTOR, "mark")]
    checks.expect(marked == ["1", "2"], f"only the differing cell is marked: {marked}")
    checks.expect(failed.find_element(By.CSS_SELECTOR, "canvas").get_attribute("data-x") == "24",
                  "the seen panel marks cell 24 (row 1, col 8)")
    waited = driver.find_elements(By.CSS_SELECTOR, "tr.seen figure")
    checks.expect([figure.text for figure in waited] == ["t=0.000s", "t=0.600s"],
                  f"a failed wait's distinct panels with their times: {[f.text for f in waited]}")

    name = driver.find_element(By.CSS_SELECTOR, "details.v-pass summary").text
    checks.expect(EVIL in name and not driver.execute_script("return 'injected' in window"),
                  f"a name shows as text: {name!r}")
    check_every_step_drawn(driver, report, checks)

    driver.find_element(By.ID, "show-pass").click()
    hidden = [row.is_displayed() for row in driver.find_elements(By.CSS_SELECTOR, ".v-pass")]
    checks.expect(hidden and not any(hidden), "clearing 'passed' hides the passed rows and scenarios")
    checks.expect(failed.is_displayed(), "... and leaves the failed ones")


def check_module_look(driver, brellix_run, work, checks):
    module_files(brellix_run, work)
    status = run(brellix_run, work, ["--look", "module", "--report", "m.html", "shots.yaml"])
    checks.expect(status == 1, f"the module look's run fails its comparison: {status}")
    open_report(driver, work / "m.html", checks)
    check_every_step_drawn(driver, work / "m.html", checks)
    differing = canvas_differs_from_screenshot(driver, "saved")
    checks.expect(differing == 0, f"the canvas is the screenshot pixel for pixel ({differing} bytes differ)")
    images = [image.get_attribute("alt") for image in driver.find_elements(By.CSS_SELECTOR, "tr.step.failed img")]
    checks.expect(images == ["golden", "actual"], f"a failed comparison shows both images: {images}")
    check_cursor(driver, checks)


def canvas_differs_from_screenshot(driver, alt):
    """How many bytes of a saved screenshot's step canvas differ from the
    image itself; -1 when their sizes differ."""
    return driver.execute_async_script("""
        const [alt, done] = arguments;
        const row = document.querySelector(`tr.step img[alt=${alt}]`).closest("tr");
        const canvas = row.querySelector("canvas"), image = row.querySelector("img");
        const copy = document.createElement("canvas");
        copy.width = image.naturalWidth;
        copy.height = image.naturalHeight;
        const compare = () => {
            copy.getContext("2d").drawImage(image, 0, 0);
            const a = copy.getContext("2d").getImageData(0, 0, copy.width, copy.height).data;
            const b = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
            done(a.length !== b.length ? -1 : a.filter((v, i) => v !== b[i]).length);
        };
        image.complete ? compare() : image.addEventListener("load", compare);""", alt)


def check_cursor(driver, checks):
    """The module's cursor as a panel's words give it: an underline on the
    cell's last dot row, or the blink's block lighting all its dots."""
    lit = driver.execute_async_script("""
        const done = arguments[0];
        const details = document.querySelector("details.scenario");
        const canvases = [...details.querySelectorAll("canvas")].slice(0, 3);
        const spaces = "20".repeat(32);
        ["-", "3.1.u", "3.1.b"].forEach((cursor, i) => {
            canvases[i].dataset.p = `16 2 m 1 ${cursor} 0 ${spaces}`;
            delete canvases[i].dataset.drawn;
        });
        details.open = false;
        setTimeout(() => {
            details.open = true;
            setTimeout(() => done(canvases.map((canvas) => {
                /* cell (3, 1): its dots' top-left pixels, row by row, lit or not */
                const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
                let rows = "";
                for (let y = 0; y < 8; y++)
                    for (let x = 0; x < 5; x++)
                        rows += pixels[((44 + 4 * y) * canvas.width + 80 + 4 * x) * 4] < 100 ? "#" : ".";
                return rows;
            })), 50);
        }, 50);""")
    checks.expect(lit == ["." * 40, "." * 35 + "#" * 5, "#" * 40],
                  f"no cursor, the underline, the block: {lit}")


def check_chip(driver, brellix_run, work, elf, chip_scenarios, checks):
    for name in ("counter.yaml", "wrong.yaml"):
        shutil.copy(chip_scenarios / name, work / name)
    status = run(brellix_run, work, ["--avr", str(elf), "--report", "c.html", "counter.yaml", "wrong.yaml"])
    checks.expect(status == 1, f"the chip run fails wrong.yaml: {status}")
    open_report(driver, work / "c.html", checks)
    seen = rows(driver)
    checks.expect(seen == {"counter.yaml": "PASS", "wrong.yaml": "FAIL"}, f"the chip's rows: {seen}")
    ends = [cell.text for cell in driver.find_elements(By.CSS_SELECTOR, "table.files td.at")]
    checks.expect(ends[1:] == ["t=0.400000s"], f"the chip's time at the end, to the microsecond: {ends}")
    failure = driver.find_element(By.CSS_SELECTOR, "tr.step.failed pre.failure")
    checks.expect(failure.is_displayed() and 'expected "2" at row 0, col 7' in failure.text
                  and 'actual   "1"' in failure.text, f"the chip's failed step shows: {failure.text!r}")
    check_every_step_drawn(driver, work / "c.html", checks)


def check_chip_sizes(driver, brellix_run, work, elves, chip_scenarios, checks):
    """A 40x4 on two controllers and a 16x2 with its backlight off: each
    step's canvas is the chip's screenshot pixel for pixel."""
    for elf, wiring, name, wait in (("rows_40x4", "rows_40x4", "big", "{row: 3, col: 39, text: \"9\", timeout: 1s}"),
                                    ("rows_dark", "rows", "dark", "{row: 1, col: 15, text: \"5\", timeout: 1s}")):
        (work / f"{name}.yaml").write_text(
            f"name: {name}\nversion: 1\nsteps:\n  - wait-text: {wait}\n  - delay: 200ms\n"
            f"  - take-screenshot: {{save-to: {name}.png}}\n")
        status = run(brellix_run, work, ["--avr", str(elves / f"{elf}.elf"), "--wiring",
                                         str(chip_scenarios / "wirings" / f"{wiring}.yaml"), "--report",
                                         f"{name}.html", f"{name}.yaml"])
        checks.expect(status == 0, f"{name}: the run passes: {status}")
        open_report(driver, work / f"{name}.html", checks)
        driver.execute_script("document.querySelectorAll('details').forEach((d) => { d.open = true; })")
        differing = canvas_differs_from_screenshot(driver, "saved")
        checks.expect(differing == 0, f"{name}: the canvas is the screenshot pixel for pixel ({differing} differ)")


def main():
    brellix_run, scenarios, work = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    shutil.rmtree(work, ignore_errors=True)
    checks = Checks()
    with chromium(width=1200, height=900) as driver:
        for name, check in (("engine", lambda w: check_engine(driver, brellix_run, w, scenarios, checks)),
                            ("module", lambda w: check_module_look(driver, brellix_run, w, checks))):
            (work / name).mkdir(parents=True)
            check(work / name)
        if len(sys.argv) > 5:
            (work / "chip").mkdir()
            check_chip(driver, brellix_run, work / "chip", pathlib.Path(sys.argv[4]), pathlib.Path(sys.argv[5]),
                       checks)
            (work / "sizes").mkdir()
            check_chip_sizes(driver, brellix_run, work / "sizes", pathlib.Path(sys.argv[4]).parent,
                             pathlib.Path(sys.argv[5]), checks)
    sys.exit(1 if checks.failures else 0)


if __name__ == "__main__":
    main()
