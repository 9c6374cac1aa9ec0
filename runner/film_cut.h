// The film's time: a scenario's changes of the panel, on its device's time,
// turned into frames and how long the film shows each. Device time is kept
// where a viewer can follow it and shortened where nobody would watch: a
// burst of changes a chip makes while it writes a screen shows as its last
// panel, a panel the device showed for no time at all (an engine firmware
// takes a key at once) for a beat, a long hold and a long step only in part,
// with the cut marked. So a 24 h wait makes a film of seconds.
#ifndef BRELLIX_RUNNER_FILM_CUT_H
#define BRELLIX_RUNNER_FILM_CUT_H

#include <cstdint>
#include <functional>

#include "scenario/device.h"

/** A frame of the film: a panel from device time ns on, shown for showNs. */
struct FilmFrame {
    PanelView panel;
    uint64_t ns = 0;
    uint64_t showNs = 0;
    bool cut = false; /* device time was left out here: the film marks it */
};

/** The film's rules, in device and film nanoseconds. */
enum : uint64_t {
    FILM_MERGE_NS = 20000000ULL,      /* changes closer than this show as the last of them */
    FILM_BEAT_NS = 200000000ULL,      /* a panel shown for no time */
    FILM_HOLD_MAX_NS = 3000000000ULL, /* a longer hold is cut to this */
    FILM_STEP_MAX_NS = 5000000000ULL, /* of a step's time; the rest is cut */
    FILM_CUT_MIN_NS = 1000000000ULL,  /* a cut's frame at least, to be seen */
    FILM_END_HOLD_NS = 1500000000ULL, /* the last frame at least, before the film starts again */
};

class FilmCut {
public:
    using Sink = std::function<void(const FilmFrame&)>;

    /** Frames go to sink as their time on film is known. */
    explicit FilmCut(Sink sink)
        : m_sink(std::move(sink))
    { }

    /** The panel shows something else from device time ns on. */
    void Changed(const PanelView& panel, uint64_t ns);
    /** A step ended at device time ns: the next one's time starts. */
    void StepEnded(uint64_t ns);
    /** The scenario ended at device time ns: the last frame goes out. */
    void Ended(uint64_t ns);

private:
    void Start(const PanelView& panel, uint64_t ns, bool cut);
    /** The frame now pending, shown until device time until. */
    void Emit(uint64_t until);

    Sink m_sink;
    FilmFrame m_frame; /* pending until the next change says how long it shows */
    bool m_pending = false;
    uint64_t m_stepNs = 0;  /* where the step under way began */
    uint64_t m_lastNs = 0;  /* the latest device time heard of */
    bool m_cutting = false; /* the step ran past what the film shows of it */
    PanelView m_latest;     /* ... and showed this last */
};

#endif
