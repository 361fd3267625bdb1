/*
 * Carries out the headless run declared in run.h around one process-wide Run record returned by
 * R(). Enabled or EnvironmentError reads the environment once, through call_once, into Settings,
 * and Select then resets the record and opens the frame log. The windowing layer calls EndFrame
 * once per frame: it writes the captures that are due, logs the frame, tells a GL tracer where the
 * frame ends, calls the test hook, advances the clock and runs the audio pump. The sound layer
 * hands its mixed blocks to AudioMixed, which writes them to the WAV file. FinishFiles, run at
 * exit, closes the log and writes the WAV's sizes into its header.
 */
#include "headless/run.h"
#include "run_state.h"

#include <GL/gl.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace headless {

// A function-local static: one Run for the process, built on first use.
Run& R()
{
    static Run run;
    return run;
}

// Guards the single reading of the environment by Enabled and EnvironmentError.
std::once_flag g_environmentRead;

// Each file pointer is cleared after closing, so a second call does nothing more.
void FinishFiles()
{
    Run& r = R();
    if (r.frameLog != nullptr) {
        std::fclose(r.frameLog);
        r.frameLog = nullptr;
    }
    if (r.wav == nullptr) return;
    // Patch the RIFF and data sizes now that the length is known.
    const uint32_t dataBytes = r.wavFrames * 4u;
    // 36 counts what follows the RIFF size ahead of the samples: the WAVE tag, the 24-byte fmt
    // chunk and the 8-byte data header. Offsets 4 and 40 are the size fields that AudioMixed wrote
    // as zero.
    const uint32_t riff = 36u + dataBytes;
    std::fseek(r.wav, 4, SEEK_SET);
    std::fwrite(&riff, 4, 1, r.wav);
    std::fseek(r.wav, 40, SEEK_SET);
    std::fwrite(&dataBytes, 4, 1, r.wav);
    std::fclose(r.wav);
    r.wav = nullptr;
}

// Starts a run from the given settings. Returns false only when a frame log is asked for and
// cannot be opened; the record is still enabled then, so the caller decides.
bool Select(const Settings& settings)
{
    Run& r = R();
    // Files of an earlier run are finished first, so its WAV gets its sizes before the record is
    // reset.
    FinishFiles();
    r.enabled = true;
    r.settings = settings;
    // Sorted so that EndFrame can walk the list with the single index nextCapture.
    std::sort(r.settings.captureAt.begin(), r.settings.captureAt.end());
    r.clock = 0;
    r.frame = 0;
    r.nextCapture = 0;
    r.wavFrames = 0;
    r.wavRate = 0;
    r.lastFrameEnd = std::chrono::steady_clock::now();
    r.mixUs = 0;
    if (r.frameLog != nullptr) std::fclose(r.frameLog);
    r.frameLog = nullptr;
    if (r.settings.frameLog.empty()) return true;
    // Opened without waiting: a named pipe nobody reads fails here instead.
    const int fd = open(r.settings.frameLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    // Blocking is switched back on for the writes that follow, so a slow reader makes the run wait
    // rather than lose lines.
    const int flags = fd < 0 ? -1 : fcntl(fd, F_GETFL);
    if (flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0) r.frameLog = fdopen(fd, "w");
    // The descriptor is closed only when no FILE took it over.
    if (r.frameLog == nullptr && fd >= 0) close(fd);
    return r.frameLog != nullptr;
}

namespace {

// Digits only, so signs, spaces and empty text are refused before strtoul, and an overflowing
// value sets errno. For MO_FRAME_MS, "1000" passes while "1001" and "+5" do not.
bool ParseNumber(const char* text, uint32_t low, uint32_t high, uint32_t* value)
{
    if (text == nullptr || *text == '\0') return false;
    for (const char* c = text; *c != '\0'; ++c)
        if (*c < '0' || *c > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < low || v > high) return false;
    *value = uint32_t(v);
    return true;
}

// A setting's value; null when it is not set or set empty (both mean the default).
const char* Setting(const char* name)
{
    const char* value = std::getenv(name);
    return value == nullptr || *value == '\0' ? nullptr : value;
}

// True for an existing directory that may be written to and searched.
bool WritableFolder(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && access(path.c_str(), W_OK | X_OK) == 0;
}

// Whether a file can be written at `path` (absolute): an existing file that
// may be written (a regular one when `regularOnly`; otherwise also a terminal
// or a pipe, such as /dev/stderr), or a new name in a folder that may be
// written. Folders are refused.
bool WritableFile(const std::string& path, bool regularOnly)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        // With regularOnly, only a regular file passes; otherwise anything but a folder does.
        const bool kind = S_ISREG(st.st_mode) || (!regularOnly && !S_ISDIR(st.st_mode));
        return kind && access(path.c_str(), W_OK) == 0;
    }
    // A stat failure other than absence, or a name ending in a slash, is refused.
    if (errno != ENOENT || path.back() == '/') return false;
    const size_t slash = path.rfind('/');
    // A new file needs a writable parent folder; a file directly under the root has its slash at
    // 0.
    return WritableFolder(slash == 0 ? "/" : path.substr(0, slash));
}

// Runs once. An invalid setting leaves its message in environmentError and the run off; a valid
// set of settings without MO_HEADLESS=1 also leaves the run off.
void ReadEnvironment()
{
    Run& r = R();
    Settings settings;
    bool selected = false;
    if (!SettingsFromEnvironment(&settings, &selected, &r.environmentError) || !selected) return;
    if (!Select(settings)) {
        // Select fails only on the frame log, and frameLog is filled only when MO_FRAME_LOG is
        // set, so getenv returns a value here.
        r.environmentError = "MO_FRAME_LOG must be a file the program may write, in an existing folder, not \"" +
                             std::string(std::getenv("MO_FRAME_LOG")) + "\"";
        r.enabled = false;
        return;
    }
    // The log and the WAV sizes are finished at process exit.
    std::atexit(FinishFiles);
}

// Reads the bottom-left width x height pixels of the bound framebuffer as RGBA and writes them as
// a PNG in the capture folder; a failure is reported on stderr and the run goes on.
void Capture(uint32_t at, int width, int height)
{
    Run& r = R();
    std::vector<unsigned char> pixels(size_t(width) * height * 4);
    std::vector<unsigned char> flipped(pixels.size());
    GLint pack = 4;
    glGetIntegerv(GL_PACK_ALIGNMENT, &pack);
    // Pack alignment 1 makes each row exactly width * 4 bytes, matching the buffer; the caller's
    // alignment is restored after the read.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, pack);
    const size_t row = size_t(width) * 4;
    // GL returns the bottom row first, while the PNG wants the top row first.
    for (int y = 0; y < height; ++y) std::memcpy(&flipped[size_t(y) * row], &pixels[size_t(height - 1 - y) * row], row);
    for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;  // the frame as seen: opaque
    char name[64];
    // Zero-padded to six digits: a capture at 1500 ms is frame_001500.png, and wider values keep
    // all their digits.
    std::snprintf(name, sizeof name, "/frame_%06u.png", at);
    const std::string path = r.settings.captureDir + name;
    if (!WritePng(path, flipped, width, height)) std::fprintf(stderr, "headless run: cannot write %s\n", path.c_str());
}

// A GL tracer or debugger that advertises GL_GREMEDY_frame_terminator is told
// where each frame ends: the headless run never swaps, so without it a trace
// of the run is one long frame. Looked up once, with the first frame's
// context current; without such a tool this stays null.
using FrameTerminator = void (*)();

FrameTerminator TracerFrameTerminator()
{
    // Evaluated once, on the first call. glGetString needs the context current at that point, and
    // RTLD_DEFAULT searches every loaded library.
    static const FrameTerminator terminator = []() -> FrameTerminator {
        const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        if (extensions == nullptr || std::strstr(extensions, "GL_GREMEDY_frame_terminator") == nullptr) return nullptr;
        return reinterpret_cast<FrameTerminator>(dlsym(RTLD_DEFAULT, "glFrameTerminatorGREMEDY"));
    }();
    return terminator;
}

// Prefixes the working folder to a relative path; when getcwd fails, the path is returned as it
// is.
std::string Absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd) == nullptr) return path;
    return std::string(cwd) + "/" + path;
}

}  // namespace

// Frames 0, 1 and 2 step 17, 17 and 16 ms, which is 50 ms per three frames, so 60 frames take 1000
// ms.
uint32_t NominalStep(uint64_t frame)
{
    return frame % 3 == 2 ? 16u : 17u;
}

// Checks the settings in a fixed order and stops at the first refused one, which leaves the later
// ones unread and settings partly filled.
bool SettingsFromEnvironment(Settings* settings, bool* selected, std::string* error)
{
    *selected = false;
    auto refuse = [error](const char* name, const char* accepts, const char* value) {
        *error = std::string(name) + " must be " + accepts + ", not \"" + value + "\"";
        return false;
    };
    // Only 1 selects the run; 0 is accepted and means a window.
    if (const char* headless = Setting("MO_HEADLESS")) {
        if (std::strcmp(headless, "1") != 0 && std::strcmp(headless, "0") != 0)
            return refuse("MO_HEADLESS", "1 (the headless run) or 0 (a window)", headless);
        *selected = headless[0] == '1';
    }
    if (const char* step = Setting("MO_FRAME_MS")) {
        uint32_t ms = 0;
        if (!ParseNumber(step, 1, 1000, &ms)) return refuse("MO_FRAME_MS", "a whole number of ms from 1 to 1000", step);
        // A fixed step replaces the nominal cycle for every frame.
        settings->step = [ms](uint64_t) { return ms; };
    }
    if (const char* list = Setting("MO_CAPTURE_AT")) {
        const char* accepts = "whole numbers of ms from 0 to 2147483647 separated by commas";
        std::string text(list);
        // getline would never yield a trailing comma as an empty item, so it is refused here. An
        // empty item elsewhere, as in 1,,2 or ,1, reaches ParseNumber and is refused there.
        if (text.back() == ',') return refuse("MO_CAPTURE_AT", accepts, list);
        std::stringstream in(text);
        std::string item;
        while (std::getline(in, item, ',')) {
            uint32_t at = 0;
            if (!ParseNumber(item.c_str(), 0, 0x7FFFFFFF, &at)) return refuse("MO_CAPTURE_AT", accepts, list);
            settings->captureAt.push_back(at);
        }
    }
    // Relative paths name places in the folder the run was started from.
    if (const char* dir = Setting("MO_CAPTURE_DIR")) {
        settings->captureDir = Absolute(dir);
        if (!WritableFolder(settings->captureDir))
            return refuse("MO_CAPTURE_DIR", "an existing folder the program may write in", dir);
    } else {
        // The default folder is not checked for writing; a failed capture is only reported.
        settings->captureDir = Absolute(".");
    }
    if (const char* wav = Setting("MO_AUDIO_WAV")) {
        settings->audioWav = Absolute(wav);
        if (!WritableFile(settings->audioWav, true))
            return refuse("MO_AUDIO_WAV", "a regular file the program may write, in an existing folder", wav);
    }
    if (const char* log = Setting("MO_FRAME_LOG")) {
        settings->frameLog = Absolute(log);
        if (!WritableFile(settings->frameLog, false))
            return refuse("MO_FRAME_LOG", "a file the program may write, in an existing folder", log);
    }
    return true;
}

const std::string& EnvironmentError()
{
    std::call_once(g_environmentRead, ReadEnvironment);
    return R().environmentError;
}

bool Enabled()
{
    std::call_once(g_environmentRead, ReadEnvironment);
    return R().enabled;
}

// The clock moves only in EndFrame.
uint32_t Clock() { return R().clock; }
uint64_t Frame() { return R().frame; }
uint32_t Ticks() { return kTickBase + R().clock; }

// Does nothing unless the run is selected. The order is captures, log, tracer, hook, then the
// clock step and the audio pump.
void EndFrame(int width, int height)
{
    Run& r = R();
    if (!r.enabled) return;
    const auto& at = r.settings.captureAt;
    // Captures every listed value at or below the current clock. With steps 17, 17, 16 the clocks
    // are 0, 17, 34 and 50, so a capture at 20 is taken on the frame whose clock is 34. A size of
    // 0 skips the file but still uses up the value.
    while (r.nextCapture < at.size() && at[r.nextCapture] <= r.clock) {
        // Several listed values may fall on one frame: one file each.
        if (width > 0 && height > 0) Capture(at[r.nextCapture], width, height);
        ++r.nextCapture;
    }
    if (r.frameLog != nullptr) {
        // The GL work of the frame is done when its pixels could be read.
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        // Wall time since the previous logged frame. The mix time printed is the one measured when
        // the pump ran at the end of the previous call, which falls inside this interval.
        const auto us = std::chrono::duration_cast<std::chrono::microseconds>(now - r.lastFrameEnd).count();
        std::fprintf(r.frameLog, "%llu %u %lld %lld\n", static_cast<unsigned long long>(r.frame), r.clock,
                     static_cast<long long>(us), r.mixUs);
        r.lastFrameEnd = now;
    }
    if (const FrameTerminator terminator = TracerFrameTerminator()) terminator();
    // The hook sees the clock of the frame just drawn, before the step.
    if (r.hook) r.hook(r.frame, r.clock);
    // The step is chosen by the index of the frame just drawn.
    const uint32_t step = r.settings.step ? r.settings.step(r.frame) : NominalStep(r.frame);
    r.clock += step;
    ++r.frame;
    if (r.pump != nullptr) {
        // Timed for the log: a watched show mixes on the sound output's thread.
        const auto start = std::chrono::steady_clock::now();
        // The pump mixes the sound up to the new clock.
        r.pump(r.clock);
        r.mixUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    }
}

void SetAudioPump(AudioPump pump) { R().pump = pump; }

void AudioMixed(const float* samples, int frames, int rate)
{
    Run& r = R();
    // Only a selected run with MO_AUDIO_WAV set writes anything, and empty blocks are ignored.
    if (!r.enabled || r.settings.audioWav.empty() || frames <= 0) return;
    if (r.wav == nullptr) {
        // The file is opened on the first block, and that block's rate goes into the header. A
        // nonzero wavRate with no file means the open already failed, so it is not tried again.
        if (r.wavRate != 0) return;  // could not be opened
        r.wavRate = rate;
        r.wav = std::fopen(r.settings.audioWav.c_str(), "wb");
        if (r.wav == nullptr) {
            std::fprintf(stderr, "headless run: cannot write %s\n", r.settings.audioWav.c_str());
            return;
        }
        // A 44-byte PCM header with both size fields zero, to be filled in by FinishFiles; at 4
        // bytes per frame, 48000 Hz gives a byte rate of 192000.
        const uint32_t fmtSize = 16, byteRate = uint32_t(rate) * 4u, zero = 0, srate = uint32_t(rate);
        const uint16_t pcm = 1, channels = 2, align = 4, bits = 16;
        std::fwrite("RIFF", 1, 4, r.wav);
        std::fwrite(&zero, 4, 1, r.wav);
        std::fwrite("WAVEfmt ", 1, 8, r.wav);
        std::fwrite(&fmtSize, 4, 1, r.wav);
        std::fwrite(&pcm, 2, 1, r.wav);
        std::fwrite(&channels, 2, 1, r.wav);
        std::fwrite(&srate, 4, 1, r.wav);
        std::fwrite(&byteRate, 4, 1, r.wav);
        std::fwrite(&align, 2, 1, r.wav);
        std::fwrite(&bits, 2, 1, r.wav);
        std::fwrite("data", 1, 4, r.wav);
        std::fwrite(&zero, 4, 1, r.wav);
    }
    std::vector<int16_t> pcm(size_t(frames) * 2);
    for (size_t i = 0; i < pcm.size(); ++i) {
        // Each sample is clamped to -1..1, scaled by 32767 and rounded to nearest: 0.5 becomes
        // 16384 and -1 becomes -32767.
        const float v = std::max(-1.0f, std::min(1.0f, samples[i]));
        pcm[i] = int16_t(std::lrint(v * 32767.0f));
    }
    std::fwrite(pcm.data(), sizeof(int16_t), pcm.size(), r.wav);
    r.wavFrames += uint32_t(frames);
}

// Refuses a size that does not match width * height * 4 before touching the file; also returns
// false when libpng fails or fclose does.
bool WritePng(const std::string& path, const std::vector<unsigned char>& rgba, int width, int height)
{
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * height * 4) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    // libpng reports an error by a longjmp back to this setjmp, which then returns nonzero, so the
    // else branch marks the write as failed.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, uint32_t(width), uint32_t(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_compression_level(png, 3);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) png_write_row(png, &rgba[size_t(y) * width * 4]);
        png_write_end(png, info);
    } else {
        ok = false;
    }
    // Frees whatever was created, passing null for the parts that were not.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return std::fclose(f) == 0 && ok;
}

}  // namespace headless
