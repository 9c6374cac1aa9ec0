#!/usr/bin/python3
"""Redraws docs/brellix-web.png, the README's picture of the page as it
opens in headless Chromium, from the page in the dev build.
Usage: scripts/web-screenshot.py   (after building the page)"""

import pathlib
import sys

root = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(root / "tests" / "web"))
from chromium import chromium  # noqa: E402

page = root / "build" / "dev" / "web" / "brellix.html"
if not page.exists():
    sys.exit(f"{page} is missing: cmake --build --preset dev --target brellix-page")
with chromium() as driver:
    driver.get(page.as_uri())
    driver.execute_async_script("""
        const done = arguments[0];
        (function wait() { window.brellix ? done() : setTimeout(wait, 5); })();""")
    driver.execute_script("brellix.pause()")
    shot = root / "docs" / "brellix-web.png"
    driver.find_element("css selector", ".dialog").screenshot(str(shot))
print(f"wrote {shot.relative_to(root)}")
