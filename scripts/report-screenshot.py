#!/usr/bin/python3
"""Redraws docs/report.png, a report of a real run as headless Chromium
shows it, and docs/edit_parameter2.gif, the film of the demonstration's
Parameter2 edit: the runner of the dev build on tests/scenarios/
edit_parameter2.yaml and a copy of it that expects 22, in the module look.
Usage: scripts/report-screenshot.py   (after building brellix-run)"""

import base64
import pathlib
import shutil
import subprocess
import sys
import tempfile

root = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(root / "tests" / "web"))
from chromium import chromium  # noqa: E402

runner = root / "build" / "dev" / "runner" / "brellix-run"
if not runner.exists():
    sys.exit(f"{runner} is missing: cmake --build --preset dev --target brellix-run")
with tempfile.TemporaryDirectory(prefix="brellix-report-") as work:
    work = pathlib.Path(work)
    scenario = root / "tests" / "scenarios" / "edit_parameter2.yaml"
    shutil.copy(scenario, work / "edit_parameter2.yaml")
    (work / "edit_parameter2_wrong.yaml").write_text(
        scenario.read_text().replace("name: Edit Parameter2", "name: Edit Parameter2, expecting 22")
        .replace('text: "21"', 'text: "22"'))
    subprocess.run([runner, "-q", "--look", "module", "--report", "report.html", "--film", "films",
                    "edit_parameter2.yaml", "edit_parameter2_wrong.yaml"], cwd=work, stdout=subprocess.DEVNULL)
    shutil.copy(work / "films" / "edit_parameter2.yaml.gif", root / "docs" / "edit_parameter2.gif")
    with chromium(width=1440, height=900) as driver:
        driver.get((work / "report.html").as_uri())
        # The whole page, past the window's height.
        size = driver.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
        shot = driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1}})
        (root / "docs" / "report.png").write_bytes(base64.b64decode(shot["data"]))
print("wrote docs/report.png and docs/edit_parameter2.gif")
