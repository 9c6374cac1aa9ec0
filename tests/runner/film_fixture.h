// A film read back with giflib, each frame as the whole picture a viewer
// sees then (after the boxes before it), and the module look of given rows
// drawn as a film frame of the same run must be.
#ifndef BRELLIX_TESTS_FILM_FIXTURE_H
#define BRELLIX_TESTS_FILM_FIXTURE_H

#include <gif_lib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "module/lcd_look.h"
#include "runner/run_glass.h"
#include "scenario/device.h"

struct Film {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<std::vector<uint32_t>> frames; /* ARGB, as shown */
    std::vector<int> centiseconds;
    bool loops = false;
};

/* The film at path; false when giflib cannot read it. */
inline bool ReadFilm(const std::string& path, Film& film)
{
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    if (gif == nullptr)
        return false;
    if (DGifSlurp(gif) != GIF_OK || gif->SColorMap == nullptr) {
        DGifCloseFile(gif, &error);
        return false;
    }
    film.width = static_cast<uint32_t>(gif->SWidth);
    film.height = static_cast<uint32_t>(gif->SHeight);
    std::vector<uint32_t> shown(size_t{film.width} * film.height, 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& box = image.ImageDesc;
        for (int y = 0; y < box.Height; ++y)
            for (int x = 0; x < box.Width; ++x) {
                const GifColorType& c = gif->SColorMap->Colors[image.RasterBits[y * box.Width + x]];
                shown[size_t(box.Top + y) * film.width + size_t(box.Left + x)]
                    = 0xFF000000U | uint32_t{c.Red} << 16 | uint32_t{c.Green} << 8 | c.Blue;
            }
        GraphicsControlBlock control{};
        DGifSavedExtensionToGCB(gif, i, &control);
        film.frames.push_back(shown);
        film.centiseconds.push_back(control.DelayTime);
        for (int e = 0; e < image.ExtensionBlockCount; ++e)
            film.loops = film.loops
                || (image.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE
                    && std::memcmp(image.ExtensionBlocks[e].Bytes, "NETSCAPE2.0", 11) == 0);
    }
    DGifCloseFile(gif, &error);
    return true;
}

/* A panel of two rows of text, padded with spaces. */
inline PanelView PanelOf(const std::string& top, const std::string& bottom)
{
    PanelView panel;
    std::memset(panel.cells, ' ', sizeof panel.cells);
    std::memcpy(panel.cells, top.data(), top.size());
    std::memcpy(panel.cells + panel.cols, bottom.data(), bottom.size());
    return panel;
}

/* panel at device time ns as the module look draws it, a00 and yellow-green. */
inline std::vector<uint32_t> LookOf(const PanelView& panel, uint64_t ns = 0, bool chip = false)
{
    std::vector<uint32_t> argb;
    RenderGlass(panel, RunGlass{DeviceLook{}, chip}, ns, argb);
    argb.resize(size_t{GlassWidth(panel.cols)} * GlassHeight(panel.rows));
    return argb;
}

#endif
