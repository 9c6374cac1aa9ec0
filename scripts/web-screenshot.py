#!/usr/bin/python3
"""Redraws docs/brellix-web.png, the README's picture of the page as it
opens in headless Chromium, from the page in the dev build.
Usage: scripts/web-screenshot.py   (after building the page)"""

import pathlib
import sys

root = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(root / "tests" / "web"))
from chromium import chromium, open_page  # noqa: E402

page = root / "build" / "dev" / "web" / "brellix.html"
if not page.exists():
    sys.exit(f"{page} is missing: cmake --build --preset dev --target brellix-page")
with chromium() as driver:
    open_page(driver, page.as_uri())
    driver.execute_script("brellix.pause()")
    shot = root / "docs" / "brellix-web.png"
    driver.find_element("css selector", ".dialog").screenshot(str(shot))
print(f"wrote {shot.relative_to(root)}")
