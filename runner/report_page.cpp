// The report's style, tables and script.
#include "runner/report_page.h"

#include <cstdio>

#include "module/lcd_look.h"
#include "module/lcd_rom.h"
#include "port/cp1252.h"

namespace {

const char STYLE[] = R"(
body { font: 14px/1.4 sans-serif; margin: 1em 2em; color: #1d1d1d; background: #fafaf8; }
h1 { font-size: 1.4em; margin: 0 0 .3em; }
.summary { font-size: 1.1em; margin: 0 0 .8em; }
.filter { margin: 0 0 1em; }
.filter label { margin-right: 1em; }
table { border-collapse: collapse; }
td, th { padding: .2em .6em; text-align: left; vertical-align: top; }
.files td, .files th { border-bottom: 1px solid #ddd; }
.verdict { font-weight: bold; }
.v-pass .verdict { color: #1b7d2b; }
.v-fail .verdict, .v-error .verdict { color: #c0261c; }
.v-skip .verdict { color: #777; }
details.scenario { border: 1px solid #ccc; border-radius: 4px; margin: .6em 0; background: #fff; }
details.scenario > summary { padding: .4em .6em; cursor: pointer; }
details.scenario > :not(summary) { margin: .4em .8em; }
.file, .at, .line { color: #555; font-family: monospace; }
code { white-space: pre-wrap; }
pre { margin: .2em 0; font: 13px/1.25 monospace; white-space: pre-wrap; }
pre.report, pre.failure { background: #fff3f1; border-left: 3px solid #c0261c; padding: .3em .5em; }
table.steps { width: calc(100% - 1.6em); }
.steps td:nth-child(3) { width: 24em; }
.steps tr.failed td { background: #fff3f1; }
.steps tr.failed td:first-child { border-left: 3px solid #c0261c; }
.steps tr.not-run td { color: #999; }
canvas, img { image-rendering: pixelated; display: block; }
figure { display: inline-block; margin: 0 1em .3em 0; vertical-align: top; }
figcaption { font-size: 12px; color: #555; }
pre.cells { display: inline-block; background: #f1f1ee; padding: .1em .3em; }
mark { background: #f7b9b2; }
.serial pre { background: #f1f1ee; padding: .3em .5em; }
body:has(#show-pass:not(:checked)) .v-pass, body:has(#show-fail:not(:checked)) .v-fail,
body:has(#show-error:not(:checked)) .v-error, body:has(#show-skip:not(:checked)) .v-skip { display: none; }
)";

/* Draws each canvas when it first shows: a folded scenario's on opening. */
const char SCRIPT[] = R"(
"use strict";
(() => {
    const T = JSON.parse(document.getElementById("tables").textContent);
    const bytes = (hex) => Uint8Array.from(hex.match(/../g) || [], (h) => parseInt(h, 16));
    const rgb = (c) => [(c >> 16) & 255, (c >> 8) & 255, c & 255];
    const ROM = bytes(T.rom);
    const GLYPHS = T.glyphs.map(bytes);
    const G = T.glass;
    const C = T.classic;
    const shades = (c) => [c.background, c.unlit, c.lit].map(rgb);
    const [LIGHT, DARK] = [shades(T.colors), shades(T.colors.dark)];

    /* "cols rows look display cursor glyphs cells", as PanelCanvas writes it;
       the look m is the module lit, d with its backlight off, c classic. */
    function panelOf(code) {
        const [cols, rows, look, display, cursor, glyphs, cells] = code.split(" ");
        const [col, row, marks] = cursor === "-" ? [-1, -1, ""] : cursor.split(".");
        return { cols: +cols, rows: +rows, glass: look !== "c", lit: look === "m", on: display === "1", col: +col, row: +row,
                 underline: marks.includes("u"), block: marks.includes("b"), cgram: GLYPHS[+glyphs],
                 cells: bytes(cells) };
    }

    function dotRows(p, col, row) {
        if (!p.on)
            return [0, 0, 0, 0, 0, 0, 0, 0];
        const code = p.cells[row * p.cols + col];
        const dots = [];
        for (let y = 0; y < 8; y++)
            dots.push((code < 16 ? p.cgram[(code & 7) * 8 + y] : ROM[code * 8 + y]) & 0x1f);
        if (col === p.col && row === p.row) {
            if (p.underline)
                dots[7] = 0x1f;
            if (p.block)
                dots.fill(0x1f);
        }
        return dots;
    }

    function drawGlass(canvas, p) {
        const context = canvas.getContext("2d");
        const image = context.createImageData(canvas.width, canvas.height);
        const fill = (x, y, w, h, colour) => {
            for (let j = y; j < y + h; j++)
                for (let i = x; i < x + w; i++)
                    image.data.set(colour, (j * canvas.width + i) * 4);
        };
        const [BACK, UNLIT, LIT] = p.lit ? LIGHT : DARK;
        image.data.fill(255);
        fill(0, 0, canvas.width, canvas.height, BACK);
        for (let row = 0; row < p.rows; row++)
            for (let col = 0; col < p.cols; col++) {
                const dots = dotRows(p, col, row);
                const left = G.margin + G.cellStepX * col, top = G.margin + G.cellStepY * row;
                for (let y = 0; y < 8; y++)
                    for (let x = 0; x < 5; x++)
                        fill(left + G.dotStep * x, top + G.dotStep * y, G.dotSize, G.dotSize,
                             dots[y] & (0x10 >> x) ? LIT : UNLIT);
            }
        context.putImageData(image, 0, 0);
    }

    function classicText(code) {
        if (code < 0x20 || code === 0x7f)
            return "";
        if (code >= 0x80 && code <= 0x9f)
            return T.cp1252High[code - 0x80] ? String.fromCharCode(T.cp1252High[code - 0x80]) : "";
        return String.fromCharCode(code === 0xad ? 0x2010 : code);
    }

    function drawClassic(canvas, p) {
        const context = canvas.getContext("2d");
        context.fillStyle = C.face;
        context.fillRect(0, 0, canvas.width, canvas.height);
        context.strokeStyle = C.frame;
        context.strokeRect(0.5, 0.5, canvas.width - 1, canvas.height - 1);
        context.font = C.font;
        context.textAlign = "center";
        context.textBaseline = "middle";
        for (let row = 0; row < p.rows; row++)
            for (let col = 0; col < p.cols; col++) {
                const code = p.cells[row * p.cols + col];
                if (code === 0)
                    continue;
                const left = C.marginX + C.pitchX * col, top = C.marginY + C.pitchY * row;
                context.fillStyle = C.cell;
                context.fillRect(left, top, C.boxWidth, C.boxHeight);
                context.fillStyle = "#000";
                context.fillText(classicText(code), left + C.boxWidth / 2, top + C.boxHeight / 2);
            }
    }

    function markCells(canvas, p, cells) {
        const context = canvas.getContext("2d");
        context.strokeStyle = T.mark;
        context.lineWidth = 2;
        for (const cell of cells) {
            const col = cell % p.cols, row = Math.floor(cell / p.cols);
            if (p.glass)
                context.strokeRect(G.margin + G.cellStepX * col - 2, G.margin + G.cellStepY * row - 2,
                                   G.cellWidth + 4, G.cellHeight + 4);
            else
                context.strokeRect(C.marginX + C.pitchX * col - 2, C.marginY + C.pitchY * row - 2,
                                   C.boxWidth + 4, C.boxHeight + 4);
        }
    }

    function draw(canvas) {
        if (canvas.dataset.drawn)
            return;
        const p = panelOf(canvas.dataset.p);
        (p.glass ? drawGlass : drawClassic)(canvas, p);
        if (canvas.dataset.x)
            markCells(canvas, p, canvas.dataset.x.split(" ").map(Number));
        canvas.dataset.drawn = "1";
    }

    const drawIn = (root) => root.querySelectorAll("canvas[data-p]").forEach(draw);
    for (const details of document.querySelectorAll("details")) {
        if (details.open)
            drawIn(details);
        details.addEventListener("toggle", () => details.open && drawIn(details));
    }
    /* A scenario's link opens it. */
    const openTarget = () => {
        const target = location.hash && document.getElementById(location.hash.slice(1));
        if (target && target.tagName === "DETAILS")
            target.open = true;
    };
    window.addEventListener("hashchange", openTarget);
    openTarget();
})();
)";

std::string Color(uint32_t argb)
{
    return std::to_string(argb & 0xFFFFFFU);
}

} // namespace

std::string ReportPageHead(const std::string& title)
{
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; img-src data:; "
           "style-src 'unsafe-inline'; script-src 'unsafe-inline'\">\n"
           "<meta name=\"viewport\" content=\"width=device-width\">\n<title>"
        + title + "</title>\n<style>" + STYLE + "</style>\n</head>\n<body>\n";
}

std::string ReportFilter(const size_t (&counts)[4])
{
    static const char* const verdicts[][2]
        = {{"pass", "passed"}, {"fail", "failed"}, {"error", "errors"}, {"skip", "deselected"}};
    std::string html = "<p class=\"filter\">Show:";
    for (size_t i = 0; i < 4; ++i)
        html += std::string(" <label><input type=\"checkbox\" id=\"show-") + verdicts[i][0] + "\" checked> "
            + verdicts[i][1] + " (" + std::to_string(counts[i]) + ")</label>";
    return html + "</p>\n";
}

std::string ReportPageTail(const RunGlass& glass, const GlyphRams& glyphs)
{
    const LcdRomTable rom = LcdRomOf(glass.look.rom);
    const LcdLookColors colors = LcdLookColorsOf(glass.look.scheme);
    const LcdLookColors dark = LcdLookColorsOf(glass.look.scheme, false);
    std::string tables = "{\"rom\":\"" + Hex(&rom[0][0], size_t{256} * LCD_GLYPH_ROWS) + "\",\"cp1252High\":[";
    for (size_t i = 0; i < sizeof CP1252_HIGH / sizeof CP1252_HIGH[0]; ++i)
        tables += (i == 0 ? "" : ",") + std::to_string(CP1252_HIGH[i]);
    char geometry[640];
    std::snprintf(geometry, sizeof geometry,
        "],\"colors\":{\"background\":%s,\"unlit\":%s,\"lit\":%s,"
        "\"dark\":{\"background\":%s,\"unlit\":%s,\"lit\":%s}},\"mark\":\"#e0201c\","
        "\"glass\":{\"margin\":%u,\"cellStepX\":%u,\"cellStepY\":%u,\"dotStep\":%u,\"dotSize\":%u,"
        "\"cellWidth\":%u,\"cellHeight\":%u},"
        "\"classic\":{\"marginX\":%u,\"marginY\":%u,\"pitchX\":%u,\"pitchY\":%u,\"boxWidth\":%u,\"boxHeight\":%u,"
        "\"face\":\"#d4d0c8\",\"frame\":\"#808080\",\"cell\":\"#78c878\",\"font\":\"28px monospace\"},\"glyphs\":",
        Color(colors.background).c_str(), Color(colors.unlit).c_str(), Color(colors.lit).c_str(),
        Color(dark.background).c_str(), Color(dark.unlit).c_str(), Color(dark.lit).c_str(), unsigned{LCD_LOOK_MARGIN},
        unsigned{LCD_LOOK_CELL_STEP_X}, unsigned{LCD_LOOK_CELL_STEP_Y}, unsigned{LCD_LOOK_DOT_STEP},
        unsigned{LCD_LOOK_DOT_SIZE}, unsigned{LCD_LOOK_CELL_WIDTH}, unsigned{LCD_LOOK_CELL_HEIGHT},
        unsigned{CLASSIC_MARGIN_X}, unsigned{CLASSIC_MARGIN_Y}, unsigned{CLASSIC_PITCH_X}, unsigned{CLASSIC_PITCH_Y},
        unsigned{CLASSIC_BOX_WIDTH}, unsigned{CLASSIC_BOX_HEIGHT});
    tables += geometry + glyphs.Json() + "}";
    return "<script type=\"application/json\" id=\"tables\">" + tables + "</script>\n<script>" + SCRIPT
        + "</script>\n</body>\n</html>\n";
}
