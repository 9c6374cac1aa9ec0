// An animated GIF in memory, made with giflib (loaded with the first film): frames of one size in a
// palette of four colours, each shown for its hundredths of a second, the
// whole looping. After the first frame only the box that changed is stored,
// and a frame like the one before it only lengthens that one, so a film of a
// panel that changes a few cells at a time stays small.
#ifndef BRELLIX_RUNNER_GIF_FILM_H
#define BRELLIX_RUNNER_GIF_FILM_H

#include <cstdint>
#include <string>
#include <vector>

struct GiflibCalls;

class GifFilm {
public:
    enum : uint8_t { PALETTE_SIZE = 8 };

    /** A film of width x height pixels in palette (0xAARRGGBB, alpha
        ignored). */
    GifFilm(uint32_t width, uint32_t height, const uint32_t (&palette)[PALETTE_SIZE]);
    ~GifFilm();
    GifFilm(const GifFilm&) = delete;
    GifFilm& operator=(const GifFilm&) = delete;

    /** The next frame, width x height palette indices, shown for
        centiseconds. */
    void Add(const std::vector<uint8_t>& pixels, uint32_t centiseconds);
    /** The whole GIF, after the last frame; false with the reason in error
        when giflib could not make it. */
    bool Finish(std::string& gif, std::string& error);

    /** How many frames were written so far. */
    uint32_t Frames() const { return m_frames; }

private:
    void Write(const std::vector<uint8_t>& pixels, uint32_t centiseconds);
    void Fail(int code);

    uint32_t m_width;
    uint32_t m_height;
    std::string m_error;
    const GiflibCalls* m_gifLib; /* null: giflib could not be loaded, said in m_error */
    void* m_gif = nullptr;       /* giflib's GifFileType, kept out of this header */
    std::string m_bytes;
    std::vector<uint8_t> m_shown;   /* the picture after the frames written */
    std::vector<uint8_t> m_pending; /* the frame waiting for its whole time */
    uint32_t m_pendingTime = 0;
    uint32_t m_frames = 0;
};

#endif
