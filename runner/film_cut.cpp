// How long the film shows each panel.
#include "runner/film_cut.h"

void FilmCut::Start(const PanelView& panel, uint64_t ns, bool cut)
{
    m_frame.panel = panel;
    m_frame.ns = ns;
    m_frame.cut = cut;
    m_pending = true;
}

void FilmCut::Emit(uint64_t until)
{
    if (!m_pending)
        return;
    uint64_t shown = until - m_frame.ns;
    if (shown == 0) {
        shown = FILM_BEAT_NS;
    } else if (shown > FILM_HOLD_MAX_NS) {
        shown = FILM_HOLD_MAX_NS;
        m_frame.cut = true;
    }
    if (m_frame.cut && shown < FILM_CUT_MIN_NS)
        shown = FILM_CUT_MIN_NS;
    m_frame.showNs = shown;
    m_pending = false;
    m_sink(m_frame);
}

void FilmCut::Changed(const PanelView& panel, uint64_t ns)
{
    m_lastNs = ns;
    if (m_cutting) {
        m_latest = panel;
        return;
    }
    if (!m_pending) {
        Start(panel, ns, false);
        return;
    }
    if (ns - m_stepNs > FILM_STEP_MAX_NS) {
        Emit(m_stepNs + FILM_STEP_MAX_NS > m_frame.ns ? m_stepNs + FILM_STEP_MAX_NS : ns);
        m_cutting = true;
        m_latest = panel;
        return;
    }
    const uint64_t held = ns - m_frame.ns;
    if (held != 0 && held < FILM_MERGE_NS) {
        m_frame.panel = panel; /* a chip writing a screen: the film shows what it wrote */
        return;
    }
    Emit(ns);
    Start(panel, ns, false);
}

void FilmCut::StepEnded(uint64_t ns)
{
    m_lastNs = ns;
    if (m_cutting) {
        m_cutting = false;
        Start(m_latest, ns, true); /* the step's end, after the cut */
    }
    m_stepNs = ns;
}

void FilmCut::Ended(uint64_t ns)
{
    /* A device lost on the way says no time: the film ends where it was. */
    StepEnded(ns > m_lastNs ? ns : m_lastNs);
    if (m_pending)
        Emit(m_lastNs - m_frame.ns < FILM_END_HOLD_NS ? m_frame.ns + FILM_END_HOLD_NS : m_lastNs);
}
