#!/usr/bin/python3
"""The page's figures, in one headless Chromium session: time from navigation
to the first complete panel, in the classic look and in the module look
(?look=module), against a blank page that draws one canvas of the same size
(medians of alternating loads), the module's size and the file's: one file
holds both looks.
Usage: page_bench.py PAGE.html MODULE.wasm [RUNS]"""

import gzip
import os
import pathlib
import statistics
import sys
import tempfile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "web"))
from chromium import chromium  # noqa: E402

BLANK = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>blank</title></head>
<body><canvas width="278" height="248"></canvas><script>
const context = document.querySelector("canvas").getContext("2d", { alpha: false });
context.fillStyle = "rgb(212, 208, 200)";
context.fillRect(0, 0, 278, 248);
performance.mark("brellix-panel");
</script></body></html>
"""

# Milliseconds from navigation to the page's "brellix-panel" mark, set once
# the panel is drawn in full.
PANEL_TIME = """
const done = arguments[0];
(function wait() {
    const mark = performance.getEntriesByName("brellix-panel")[0];
    mark ? done(mark.startTime) : setTimeout(wait, 5);
})();
"""


def main():
    page, module = sys.argv[1:3]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 21
    page_url = pathlib.Path(page).resolve().as_uri()
    with tempfile.TemporaryDirectory() as tmp:
        blank = pathlib.Path(tmp, "blank.html")
        blank.write_text(BLANK)
        module_url = page_url + "?look=module"
        times = {page_url: [], module_url: [], blank.as_uri(): []}
        with chromium() as driver:
            for run in range(runs + 1):
                for url in times:
                    driver.get("about:blank")
                    driver.get(url)
                    elapsed = driver.execute_async_script(PANEL_TIME)
                    if run > 0:  # the first round warms the browser up
                        times[url].append(elapsed)
    blank_ms = statistics.median(times[blank.as_uri()])
    page_bytes = pathlib.Path(page).read_bytes()
    print(f"| measure | value | against |\n|---|---|---|")
    for look, url in (("classic", page_url), ("module", module_url)):
        page_ms = statistics.median(times[url])
        print(f"| navigation to the first complete panel, {look} look | {page_ms:.1f} ms | "
              f"{page_ms / blank_ms:.2f} x a blank page with one canvas ({blank_ms:.1f} ms) |")
    print(f"| WebAssembly module | {os.path.getsize(module):,} bytes | |")
    print(f"| the whole page | {len(page_bytes):,} bytes | {len(page_bytes) / 48 / 1024:.2f} x the 48 KB goal "
          f"({len(gzip.compress(page_bytes, 9)):,} bytes gzipped) |")
    print(f"\nMedians of {runs} loads each, alternating, in one headless Chromium session.")


if __name__ == "__main__":
    sys.exit(main())
