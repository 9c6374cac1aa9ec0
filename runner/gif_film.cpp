// giflib's encoder behind GifFilm, writing into a string.
#include "runner/gif_film.h"

#include <algorithm>

#include "runner/giflib_calls.h"

namespace {

// Encodes pictures of palette indices as an animated GIF in memory, calling giflib through a table
// of functions. The constructor writes the screen, palette and loop; Add holds the newest picture
// back until a different one comes, and Write then encodes just the box that changed. Finish
// writes the last picture, closes the encoder and hands over the bytes. The first error is kept in
// m_error and stops further frames, so callers learn of it from Finish.
constexpr uint32_t DELAY_MAX = 65535; /* a GIF frame's delay field */

int AppendToString(GifFileType* gif, const GifByteType* bytes, int size)
{
    // UserData is the m_bytes given to open, so the film must not move while the encoder is open.
    // giflib takes a count other than size for a failed write.
    static_cast<std::string*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(size));
    return size;
}

GifFileType* Gif(void* gif)
{
    return static_cast<GifFileType*>(gif);
}

} // namespace

GifFilm::GifFilm(uint32_t width, uint32_t height, const uint32_t (&palette)[PALETTE_SIZE])
    : m_width(width)
    , m_height(height)
    , m_gifLib(Giflib(m_error))
{
    if (m_gifLib == nullptr)
        return;
    const GiflibCalls& lib = *m_gifLib;
    int code = 0;
    GifFileType* gif = lib.open(&m_bytes, AppendToString, &code);
    if (gif == nullptr) {
        Fail(code);
        return;
    }
    // Kept before the header is written, so the encoder is still closed when one of those writes
    // fails.
    m_gif = gif;
    GifColorType colors[PALETTE_SIZE];
    // Each entry is 0xRRGGBB and the casts keep the low byte: 0x12AB34 gives 0x12, 0xAB, 0x34.
    for (int i = 0; i < PALETTE_SIZE; ++i)
        colors[i] = {static_cast<GifByteType>(palette[i] >> 16), static_cast<GifByteType>(palette[i] >> 8),
            static_cast<GifByteType>(palette[i])};
    ColorMapObject* map = lib.makeMap(PALETTE_SIZE, colors);
    /* The loop is an application block of the Netscape kind, which every
       viewer reads: sub-block 1, then the count, 0 for ever. */
    const GifByteType loop[] = {1, 0, 0};
    // Chooses GIF89a, which the extension blocks need, before putScreen writes the version.
    lib.setVersion(gif, true);
    if (map == nullptr || lib.putScreen(gif, static_cast<int>(width), static_cast<int>(height), 3, 0, map) != GIF_OK
        || lib.putLeader(gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK || lib.putBlock(gif, 11, "NETSCAPE2.0") != GIF_OK
        || lib.putBlock(gif, sizeof loop, loop) != GIF_OK || lib.putTrailer(gif) != GIF_OK)
        Fail(map == nullptr ? E_GIF_ERR_NOT_ENOUGH_MEM : gif->Error);
    // giflib made its own copy of the map in putScreen, so this one is freed on success and
    // failure alike.
    lib.freeMap(map);
}

GifFilm::~GifFilm()
{
    if (m_gif != nullptr)
        m_gifLib->close(Gif(m_gif), nullptr);
}

void GifFilm::Fail(int code)
{
    const char* text = m_gifLib->errorText(code);
    // The first error stays, as later ones may only follow from it.
    if (m_error.empty())
        m_error = text != nullptr ? text : "giflib failed";
}

void GifFilm::Add(const std::vector<uint8_t>& pixels, uint32_t centiseconds)
{
    // The same picture again only lengthens the one held: 4 and then 6 centiseconds make one frame
    // of 10.
    if (!m_pending.empty() && pixels == m_pending) {
        m_pendingTime += centiseconds;
        return;
    }
    if (!m_pending.empty())
        Write(m_pending, m_pendingTime);
    m_pending = pixels;
    m_pendingTime = centiseconds;
}

void GifFilm::Write(const std::vector<uint8_t>& pixels, uint32_t centiseconds)
{
    if (!m_error.empty() || m_gif == nullptr)
        return;
    /* The box of what differs from the picture so far: everything at first. */
    uint32_t left = 0;
    uint32_t top = 0;
    uint32_t right = m_width;
    uint32_t bottom = m_height;
    if (!m_shown.empty()) {
        // The box starts inside out, so the first difference sets all four sides; right and bottom
        // lie one past it. Differences at (3,5) and (7,2) give 3 to 8 across and 2 to 6 down, a 5
        // by 4 box.
        left = m_width;
        right = 0;
        top = m_height;
        bottom = 0;
        for (uint32_t y = 0; y < m_height; ++y)
            for (uint32_t x = 0; x < m_width; ++x)
                if (pixels[size_t{y} * m_width + x] != m_shown[size_t{y} * m_width + x]) {
                    left = std::min(left, x);
                    right = std::max(right, x + 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y + 1);
                }
        if (right == 0) { /* the same picture: one dot stands for the frame and its time */
            left = top = 0;
            right = bottom = 1;
        }
    }
    GifFileType* gif = Gif(m_gif);
    // DISPOSE_DO_NOT leaves the earlier picture standing, which is why drawing the changed box is
    // enough.
    GraphicsControlBlock control
        = {DISPOSE_DO_NOT, false, static_cast<int>(std::min(centiseconds, DELAY_MAX)), NO_TRANSPARENT_COLOR};
    GifByteType extension[4];
    const size_t length = m_gifLib->controlBlock(&control, extension);
    if (m_gifLib->putExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) != GIF_OK
        || m_gifLib->putImage(gif, static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
               static_cast<int>(bottom - top), false, nullptr)
            != GIF_OK) {
        Fail(gif->Error);
        return;
    }
    std::vector<GifPixelType> line(right - left);
    for (uint32_t y = top; y < bottom; ++y) {
        std::copy_n(pixels.begin() + static_cast<ptrdiff_t>(size_t{y} * m_width + left), line.size(), line.begin());
        if (m_gifLib->putLine(gif, line.data(), static_cast<int>(line.size())) != GIF_OK) {
            Fail(gif->Error);
            return;
        }
    }
    // Updated only after every row went out, as the next box is measured against it.
    m_shown = pixels;
    ++m_frames;
}

bool GifFilm::Finish(std::string& gif, std::string& error)
{
    if (!m_pending.empty())
        Write(m_pending, m_pendingTime);
    m_pending.clear();
    if (m_gif != nullptr) {
        int code = 0;
        // Closing writes the GIF's last byte through AppendToString, so m_bytes is complete only
        // after it.
        if (m_gifLib->close(Gif(m_gif), &code) != GIF_OK)
            Fail(code);
        // Keeps the destructor from closing the encoder a second time.
        m_gif = nullptr;
    }
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    gif = std::move(m_bytes);
    return true;
}
