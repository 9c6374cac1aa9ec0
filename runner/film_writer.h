// --film DIR: an animated GIF of each scenario's panel over its whole run,
// every change a frame on the device's time as FilmCut shortens it, the
// module look's glass in every frame (an engine firmware's classic panel is
// drawn in the module look too: the film needs no window and no font), a
// module's blinking cursor in its phases, and a small clock in the corner
// where time was cut. Named after the scenario file as --artifacts names
// its files, with ".gif".
#ifndef BRELLIX_RUNNER_FILM_WRITER_H
#define BRELLIX_RUNNER_FILM_WRITER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "runner/film_cut.h"
#include "runner/gif_film.h"
#include "runner/run_glass.h"
#include "scenario/run_observer.h"

class FilmWriter : public RunObserver {
public:
    FilmWriter(std::string folder, const RunGlass& glass);

    bool WantsSteps() const override { return true; }
    bool WantsPanels() const override { return true; }
    void ScenarioStarted(const Scenario& scenario) override;
    void StepEnded(const Scenario& scenario, const StepEnd& end) override;
    void PanelChanged(const Scenario& scenario, const PanelView& panel, uint64_t ns) override;
    void ScenarioEnded(const Scenario& scenario, const RunResult& result) override;
    bool RunEnded() override { return m_written; }

private:
    /** A frame of the cut onto the film, in its blink phases. */
    void Shoot(const FilmFrame& frame);
    /** One picture of the film, shown for showNs of film time. */
    void Picture(const PanelView& panel, uint64_t ns, bool cut, uint64_t showNs);
    uint8_t IndexOf(uint32_t color) const; /* the palette's entry of a glass colour */

    std::string m_folder;
    RunGlass m_glass;
    uint32_t m_palette[GifFilm::PALETTE_SIZE];
    FilmCut m_cut;
    std::unique_ptr<GifFilm> m_film; /* made at the first frame, at the panel's size */
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint64_t m_filmNs = 0; /* the film's time so far, so rounding never drifts */
    std::vector<uint32_t> m_argb;
    std::vector<uint8_t> m_pixels;
    size_t m_stdinReadings = 0; /* "-" among the files so far: each reading has a film of its own */
    bool m_written = true;
};

/** Whether films can be made into folder, asked before anything runs:
    giflib loads, and folder is missing (made when the first film is
    written) or a folder, links followed. False with one line in error. */
bool FilmsCanBeMade(const std::string& folder, std::string& error);

#endif
