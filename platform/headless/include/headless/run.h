#pragma once
// The deterministic headless run: the real program, drawn offscreen on a frame
// clock that advances by a fixed step per frame, with the sound rendered in step
// with that clock on the main thread. Every sync event, and so every caption and
// cut, is then a fixed function of the frame clock, run after run.
//
// The program never knows: the two platform layers consult this module. It is
// selected by the environment (read once) or, in tests, by the controls in
// headless/testing.h (library headless_testing):
//
//   MO_HEADLESS=1       select the run: SDL's offscreen video driver (unless
//                       SDL_VIDEODRIVER names another), the frame clock for
//                       GetTickCount, swap interval 0, the sound mixed in step
//                       (0: a window, as when unset)
//   MO_FRAME_MS=N       frame step in ms, 1..1000 (default: the nominal 60 Hz
//                       steps 17, 17, 16, 17, 17, 16, ...)
//   MO_CAPTURE_AT=T,... capture the first frame whose clock is at or past each
//                       T (ms, 0..2^31 - 1) as MO_CAPTURE_DIR/frame_<T>.png
//                       (T zero-padded to six digits), the 640 x 480 frame
//                       read back before the swap
//   MO_CAPTURE_DIR=DIR  where the captures go, an existing folder (default: the
//                       working folder)
//   MO_AUDIO_WAV=FILE   also write the mixed sound as a 16-bit stereo WAV (a
//                       regular file, or a new one in an existing folder)
//   MO_FRAME_LOG=FILE   write one line per frame: frame number, frame clock
//                       (ms), the wall time the frame took (us, from the
//                       previous frame's end, or from the program's start for
//                       the first frame; the frame is finished with glFinish
//                       first), and how much of it mixing the sound in step
//                       took (us); a file that may be written, a new one in
//                       an existing folder, or a pipe someone reads
//
// The settings other than MO_HEADLESS apply to the headless run only. A value
// that is set but not one of these stops the program before it opens a window
// (EnvironmentError); an empty value is the same as none.
//
// A GL tracer or debugger that advertises GL_GREMEDY_frame_terminator (apitrace
// does) is told where every frame ends, since the run itself never swaps.
//
// Relative paths are taken from the folder the program was started in (the
// environment is read before the program enters its own folder).
//
// The frame clock starts at 0 and moves only when a frame is swapped; what
// GetTickCount returns is kTickBase plus the clock (never 0, which the demo
// kernel reads as "not started"). The demo clock of frame n is the frame
// clock of frame n - 1 (the kernel starts its clock after the first frame).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

constexpr uint32_t kTickBase = 100000;

struct Settings {
    // Step after frame `frame` (0-based); null: the nominal 60 Hz steps.
    std::function<uint32_t(uint64_t frame)> step;
    std::vector<uint32_t> captureAt;  // frame clock values, ms
    std::string captureDir = ".";
    std::string audioWav;             // empty: none
    std::string frameLog;             // empty: none
};

// Whether the run is selected (the environment is read on the first call).
bool Enabled();
// Why a setting in the environment was refused (read on the first call of
// this or Enabled()); empty when every MO_* setting is valid. A program with a
// refused setting runs neither headless nor in a window: it says why and ends.
const std::string& EnvironmentError();
// Reads the settings from the environment, all of them whether or not the run
// is selected: `selected` is MO_HEADLESS=1. False, with the refused variable
// and what it accepts in `error`, when a value is present but invalid. An
// empty value is the same as none.
bool SettingsFromEnvironment(Settings* settings, bool* selected, std::string* error);

// Frame clock (ms since the run began) and the matching GetTickCount value.
uint32_t Clock();
uint64_t Frame();
uint32_t Ticks();

// The Windows layer calls this in SwapBuffers with the frame's framebuffer
// bound and the context current: captures, the test hook, then the clock
// advance and the sound mixed up to the new clock.
void EndFrame(int width, int height);

// The sound layer's mixer: called after every clock advance with the new clock.
using AudioPump = void (*)(uint32_t clockMs);
void SetAudioPump(AudioPump pump);
// The sound layer hands every mixed block here (interleaved stereo floats) for
// MO_AUDIO_WAV.
void AudioMixed(const float* samples, int frames, int rate);

// The nominal step after a frame: 17, 17, 16, repeating (50 ms per 3 frames).
uint32_t NominalStep(uint64_t frame);

// Writes RGBA pixels (top row first) as a PNG; false when the file cannot be written.
bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height);

}  // namespace headless
