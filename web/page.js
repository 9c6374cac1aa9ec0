// The simulator page: draws every cell the module writes (the classic look)
// or the module's glass dot by dot (the module look), turns clicks, keys and
// a 300 ms clock into the module's events, and offers window.brellix once
// the module is running.
"use strict";
(() => {
    const CELL_GREEN_RGBA = [120, 200, 120, 255];
    const DIALOG_GREY = "rgb(212, 208, 200)";
    const FRAME_GREY = "rgb(128, 128, 128)";
    const CELL_WIDTH = 8; /* the window's 8 x 16 character cell */
    const CELL_HEIGHT = 16;
    const CELL_FONT_PX = 14;
    const CELL_FONT_FAMILY = "'DejaVu Sans Mono', monospace";
    const BLINK_MS = 300;

    /* Dialog units to pixels with fixed base units 6 x 12, rounding halves
       up as MulDiv does, so the page lays out exactly like the window. */
    const mulDiv = (a, b, c) => Math.floor((2 * a * b + c) / (2 * c));
    const dluRect = (x, y, cx, cy) => ({ x: mulDiv(x, 6, 4), y: mulDiv(y, 12, 8), w: mulDiv(cx, 6, 4), h: mulDiv(cy, 12, 8) });

    const AREA = dluRect(0, 0, 185, 165); /* the client area, 278 x 248 as in the page's style */
    const FRAME = dluRect(31, 21, 119, 35); /* the static grey frame */
    /* What the C++ side keeps once, copied when the page was made
       (web/page_tables.cpp): the keys, the code page, the glass. */
    const TABLES = JSON.parse(document.getElementById("brellix-tables").textContent);
    /* The labels in the order plus, minus, switch, ok, cancel: the design's,
       or the firmware's own (brellix_add_firmware KEYS). */
    const LABELS = JSON.parse(document.getElementById("brellix-keys").textContent);
    /* Each key's place and shortcut, in the keys' order (TABLES.keys: plus,
       minus, switch, ok, cancel), which is also the template and tab order. */
    const KEY_PLACES = [
        { rect: dluRect(16, 90, 28, 19), shortcut: "+" },
        { rect: dluRect(16, 128, 28, 19), shortcut: "-" },
        { rect: dluRect(62, 109, 28, 19), shortcut: "S" },
        { rect: dluRect(101, 109, 28, 19), shortcut: "O" },
        { rect: dluRect(140, 109, 28, 19), shortcut: "C" },
    ];
    /* Each key's name and code, label, place and shortcut. */
    const KEYS = TABLES.keys.map((key, i) => ({ ...key, text: LABELS[i], ...KEY_PLACES[i] }));
    /* Keys that press a button from anywhere in the page, as in the window:
       + and - on the main keyboard and keypad alike, s, o and c unshifted. */
    const SHORTCUTS = { "+": "plus", "-": "minus", s: "switch", o: "ok", c: "cancel" };
    /* The names of the look's choices, in the order of the module's
       LcdLook, LcdRomChoice and LcdScheme. */
    const LOOK_NAMES = { look: ["classic", "module"], rom: ["a00", "a02"], colors: ["yellow-green", "blue"] };

    /** The module look's image for a glass of columns x rows cells: a
        margin on each side of the cells. */
    function glassSize({ margin, cellStepX, cellStepY, cellWidth, cellHeight }, columns, rows) {
        return {
            width: 2 * margin + (columns - 1) * cellStepX + cellWidth,
            height: 2 * margin + (rows - 1) * cellStepY + cellHeight,
        };
    }
    const GLASS = glassSize(TABLES.glass, TABLES.glass.columns, TABLES.glass.rows);
    /* The engine's panel: its firmware writes these many cells, folded. */
    const COLUMNS = TABLES.glass.columns;
    const ROWS = TABLES.glass.rows;

    /* Unicode for 0x80-0x9F of Windows-1252, 0 for none (port/cp1252.h);
       0xA0-0xFF are Latin-1 and map to themselves. */
    const CP1252_HIGH = TABLES.cp1252High;

    /** The character a code draws; "" for codes that draw only the box. */
    function glyphFor(ch) {
        if (ch < 0x20 || ch === 0x7f)
            return "";
        if (ch >= 0x80 && ch <= 0x9f)
            return CP1252_HIGH[ch - 0x80] ? String.fromCharCode(CP1252_HIGH[ch - 0x80]) : "";
        if (ch === 0xad)
            return "\u2010"; /* a soft hyphen alone would draw nothing */
        return String.fromCharCode(ch);
    }

    const windowArea = document.getElementById("brellix-window");
    const canvas = document.getElementById("brellix-panel");
    const context = canvas.getContext("2d", { alpha: false });
    let scaleX = 0; /* device pixels per CSS pixel the canvas is drawn for */
    let scaleY = 0;
    const scratch = document.createElement("canvas").getContext("2d", { willReadFrequently: true });
    const cells = new Map();
    let ascent = 13;
    let module = null;
    const glass = document.getElementById("brellix-glass");
    let moduleLook = false;

    /** The page's look: its defaults (brellix_add_web_page LOOK, ROM,
        COLORS), each overridden by a known URL parameter of the same name. */
    function chosenLook() {
        const chosen = JSON.parse(document.getElementById("brellix-look").textContent);
        const params = new URLSearchParams(window.location.search);
        for (const [name, known] of Object.entries(LOOK_NAMES)) {
            const value = params.get(name);
            if (value === null)
                continue;
            if (known.includes(value))
                chosen[name] = value;
            else
                console.warn(`Brellix: ${name}=${value} ignored: not one of ${known.join(", ")}`);
        }
        return Object.fromEntries(Object.entries(LOOK_NAMES).map(([name, known]) => [name, known.indexOf(chosen[name])]));
    }

    /** The module look's glass, when it changed: the module draws it into
        its memory as RGBA bytes, put on the canvas as they are. */
    function paintGlass() {
        if (!moduleLook || !module.lookRender())
            return;
        const pixels = new Uint8ClampedArray(module.memory.buffer, module.lookPixels(), GLASS.width * GLASS.height * 4);
        glass.getContext("2d").putImageData(new ImageData(pixels, GLASS.width, GLASS.height), 0, 0);
    }

    /** The glass canvas keeps one pixel per pixel of the module look's
        image, shown at a whole number of device pixels each (nearest
        neighbour, by the style): one at ratio 1, so the page shows exactly
        what the screenshots show. */
    function fitGlass() {
        const ratio = window.devicePixelRatio || 1;
        const scale = Math.max(1, Math.floor(ratio));
        glass.style.width = `${(GLASS.width * scale) / ratio}px`;
        glass.style.height = `${(GLASS.height * scale) / ratio}px`;
    }

    /** One call into the module, then the glass if it changed. */
    function run(call) {
        const result = call();
        paintGlass();
        return result;
    }

    /** A rectangle in CSS pixels as whole device pixels: edges stay sharp at
        any device pixel ratio and neighbours never overlap. */
    function devicePixels(x, y, w, h) {
        const left = Math.round(x * scaleX);
        const top = Math.round(y * scaleY);
        return [left, top, Math.round((x + w) * scaleX) - left, Math.round((y + h) * scaleY) - top];
    }

    function fill(colour, x, y, w, h) {
        context.fillStyle = colour;
        context.fillRect(...devicePixels(x, y, w, h));
    }

    /** A whole cell, the character in black on its green box, with every
        pixel fully inked or not: the window draws its cells without
        antialiasing, as a bitmap system font would. Kept per code until the
        pixel ratio changes. */
    function cellImage(ch) {
        let image = cells.get(ch);
        if (image === undefined) {
            const { width, height } = scratch.canvas;
            scratch.clearRect(0, 0, width, height);
            scratch.fillText(glyphFor(ch), 0, ascent);
            image = scratch.getImageData(0, 0, width, height);
            const pixels = image.data;
            for (let i = 0; i < pixels.length; i += 4) {
                const inked = pixels[i + 3] >= 128;
                pixels.set(inked ? [0, 0, 0, 255] : CELL_GREEN_RGBA, i);
            }
            cells.set(ch, image);
        }
        return image;
    }

    /** Draws one cell at once, over what the canvas shows: code 0 leaves the
        old pixels, as the device does. Called by the module for every write. */
    function drawCell(col, row, ch) {
        if (ch === 0)
            return;
        const [x, y, w, h] = devicePixels(57 + 10 * col, 40 + 20 * (row % ROWS), CELL_WIDTH, CELL_HEIGHT);
        context.putImageData(cellImage(ch), x, y, 0, 0, w, h); /* the box only: no ink in the gaps */
    }

    function panelText() {
        return new Uint8Array(module.memory.buffer, module.text(), COLUMNS * ROWS);
    }

    /** Gives the canvas width x height device pixels for its 278 x 248 CSS
        pixels; false when it has them already. */
    function resize(width, height) {
        if (width === canvas.width && height === canvas.height && scaleX !== 0)
            return false;
        canvas.width = width;
        canvas.height = height;
        scaleX = width / AREA.w;
        scaleY = height / AREA.h;
        /* A box rounds to one pixel more than its size at most. */
        scratch.canvas.width = Math.ceil(CELL_WIDTH * scaleX) + 1;
        scratch.canvas.height = Math.ceil(CELL_HEIGHT * scaleY) + 1;
        scratch.font = `${CELL_FONT_PX * scaleY}px ${CELL_FONT_FAMILY}`;
        ascent = Math.round(scratch.measureText("0").fontBoundingBoxAscent || 13 * scaleY);
        cells.clear();
        return true;
    }

    /** The whole area from scratch, as a repaint of the window: background,
        frame, then the 32 cells from the text array. */
    function redraw() {
        fill(DIALOG_GREY, 0, 0, AREA.w, AREA.h);
        if (moduleLook)
            return; /* the glass is a canvas of its own */
        fill(FRAME_GREY, FRAME.x, FRAME.y, FRAME.w, 1);
        fill(FRAME_GREY, FRAME.x, FRAME.y + FRAME.h - 1, FRAME.w, 1);
        fill(FRAME_GREY, FRAME.x, FRAME.y, 1, FRAME.h);
        fill(FRAME_GREY, FRAME.x + FRAME.w - 1, FRAME.y, 1, FRAME.h);
        if (module === null)
            return;
        const text = panelText();
        for (let row = 0; row < ROWS; ++row)
            for (let col = 0; col < COLUMNS; ++col)
                drawCell(col, row, text[row * COLUMNS + col]);
    }

    /** The canvas keeps one pixel of its own per device pixel, so the panel
        stays crisp on a high-DPI screen and at any zoom. The browser reports
        the exact device-pixel size where it can; the pixel ratio gives it
        otherwise, and wherever the two disagree (ratios emulated by developer
        tools leave the exact size unscaled). Redrawn in full whenever the
        size changes. */
    function followDevicePixels() {
        let exact = null;
        const fit = () => {
            const ratio = window.devicePixelRatio || 1;
            const width = Math.round(AREA.w * ratio);
            const height = Math.round(AREA.h * ratio);
            const agree = exact && Math.abs(exact[0] - width) <= 1 && Math.abs(exact[1] - height) <= 1;
            return agree ? resize(...exact) : resize(width, height);
        };
        const observer = new ResizeObserver(([entry]) => {
            const size = entry.devicePixelContentBoxSize?.[0];
            exact = size ? [size.inlineSize, size.blockSize] : null;
            if (fit())
                redraw();
        });
        try {
            observer.observe(canvas, { box: "device-pixel-content-box" });
        } catch {
            observer.observe(canvas);
        }
        const watchRatio = () =>
            matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`).addEventListener(
                "change",
                () => {
                    fitGlass();
                    if (fit())
                        redraw();
                    watchRatio();
                },
                { once: true }
            );
        watchRatio();
        fit();
    }

    function keyNamed(name) {
        const key = KEYS.find((k) => k.name === name);
        if (key === undefined)
            throw new RangeError(`no key "${name}": ok, cancel, plus, minus or switch`);
        return key;
    }

    function addButtons() {
        const buttons = KEYS.map((key) => {
            const button = document.createElement("button");
            button.type = "button";
            button.textContent = key.text;
            button.setAttribute("aria-label", key.name);
            button.title = `${key.name} (shortcut ${key.shortcut})`;
            button.dataset.key = key.name;
            /* The window's keys cover their rectangle but the last column
               and row, which stay the dialog's background. */
            Object.assign(button.style, {
                left: `${key.rect.x}px`,
                top: `${key.rect.y}px`,
                width: `${key.rect.w - 1}px`,
                height: `${key.rect.h - 1}px`,
            });
            /* A click, or Enter or Space on the focused key: one key event. */
            button.addEventListener("click", () => run(() => module.key(key.code)));
            windowArea.append(button);
            return button;
        });
        document.addEventListener("keydown", (event) => {
            if (event.ctrlKey || event.altKey || event.metaKey)
                return;
            if (event.key === "Tab") {
                /* Tab and Shift+Tab go round the five keys, as in the dialog. */
                const at = buttons.indexOf(document.activeElement);
                const step = event.shiftKey ? buttons.length - 1 : 1;
                buttons[at < 0 ? 0 : (at + step) % buttons.length].focus();
                event.preventDefault();
            } else if (event.key in SHORTCUTS && !event.repeat) {
                /* One press, one key event: holding a key down does not repeat. */
                run(() => module.key(keyNamed(SHORTCUTS[event.key]).code));
                event.preventDefault();
            }
        });
        buttons[0].focus();
    }

    function showFailure(error) {
        const message = document.createElement("p");
        message.className = "failure";
        message.textContent = `This browser cannot run the simulator: ${error}`;
        windowArea.append(message);
    }

    /** Compiled at once where the browser allows it, so the first panel is
        drawn in the page's first task; a module too large for that is
        compiled in the background. */
    async function instantiate(bytes, imports) {
        try {
            return new WebAssembly.Instance(new WebAssembly.Module(bytes), imports);
        } catch (error) {
            if (!(error instanceof RangeError))
                throw error;
            return (await WebAssembly.instantiate(bytes, imports)).instance;
        }
    }

    async function start() {
        const look = chosenLook();
        moduleLook = look.look === 1;
        if (moduleLook) {
            windowArea.classList.add("module-look");
            glass.width = GLASS.width;
            glass.height = GLASS.height;
            glass.hidden = false;
            fitGlass();
        }
        followDevicePixels();
        redraw();
        const base64 = document.getElementById("brellix-module").textContent.trim();
        const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
        module = (await instantiate(bytes, { brellix: { drawCell } })).exports;
        module.setLook(look.look, look.rom, look.colors);
        run(() => module.powerOn());
        redraw(); /* the first paint: what power-on drew, drawn again in full */
        let clock = setInterval(() => run(() => module.tick()), BLINK_MS);
        addButtons();
        performance.mark("brellix-panel");
        window.brellix = {
            /** The 32 panel bytes, row-major, one character per byte. */
            text: () => String.fromCharCode(...panelText()),
            /** Presses ok, cancel, plus, minus or switch. */
            press: (name) => run(() => module.key(keyNamed(name).code)),
            /** Stops the clock; tick() then moves it on by hand. */
            pause: () => {
                clearInterval(clock);
                clock = 0;
            },
            /** The next blink tick; the phase runs on 0, 1, 0, ... */
            tick: () => run(() => module.tick()),
            /** Writes one cell as the firmware does (fold, store, draw). */
            write: (col, row, ch) => run(() => module.write(col, row, ch)),
        };
    }

    start().catch(showFailure);
})();
