// mo_listen: the figures of a rendered mix (a 16-bit stereo WAV at 44,100 Hz,
// such as the music test's build/music/marble_orchestra.wav) per scene of the
// show, and with --png a spectrogram of it: time across at 6 pixels a second,
// 30 Hz to 16 kHz up on a logarithmic scale, the scenes marked.
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "music/mix_figures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Little-endian unsigned value of n bytes, p[0] lowest: bytes 44 AC 00 00 hex give 44,100.
uint32_t Le(const unsigned char* p, int n)
{
    uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

// Interleaved stereo frames of a 16-bit PCM WAV; false with a message.
bool ReadWav(const std::string& path, std::vector<float>* stereo, int* rate, std::string* error)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" || std::string(b.begin() + 8, b.begin() + 12) != "WAVE") {
        *error = "not a RIFF/WAVE file";
        return false;
    }
    bool format = false;
    // Each chunk after the 12-byte header has a 4-byte id, a 4-byte size and its body, plus a pad
    // byte after odd sizes, hence size & 1.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::string id(b.begin() + long(at), b.begin() + long(at) + 4);
        const std::size_t size = Le(&b[at + 4], 4);
        const std::size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= b.size()) {
            // Audio format 1 (PCM), 2 channels and 16 bits sit at body offsets 0, 2 and 14; the
            // sample rate is at offset 4.
            if (Le(&b[body], 2) != 1 || Le(&b[body + 2], 2) != 2 || Le(&b[body + 14], 2) != 16) {
                *error = "only 16-bit PCM stereo is read";
                return false;
            }
            *rate = int(Le(&b[body + 4], 4));
            format = true;
        } else if (id == "data" && format) {
            const std::size_t end = std::min(b.size(), body + size);
            // Samples are scaled by 1/32768, so -32768 reads -1.0; a chunk size past the file end
            // is cut to the file.
            for (std::size_t i = body; i + 1 < end; i += 2) stereo->push_back(int16_t(Le(&b[i], 2)) / 32768.0f);
            return true;
        }
        at = body + size + (size & 1);
    }
    *error = "no format or data chunk";
    return false;
}

// Dark blue through purple and orange to pale yellow, for x in [0, 1].
void Heat(double x, double* r, double* g, double* b)
{
    // The blue factor fades out below 0.02, so x = 0 is black; x = 1 gives red and green 1 and
    // blue 0.
    x = std::clamp(x, 0.0, 1.0);
    *r = std::clamp(1.6 * x - 0.1, 0.0, 1.0);
    *g = std::clamp(1.7 * x * x - 0.15, 0.0, 1.0);
    *b = std::clamp(0.35 + 0.9 * std::sin(kPi * x) - 0.6 * x, 0.0, 1.0) * (x > 0.02 ? 1.0 : x / 0.02);
}

bool WriteSpectrogram(const std::vector<float>& stereo, int rate, const std::string& path)
{
    constexpr int kPixelsPerSecond = 6, kHeight = 480, kFft = 4096;
    constexpr double kLowHz = 30.0, kHighHz = 16000.0, kFloorDb = -94.0, kTopDb = -4.0;
    const std::size_t frames = stereo.size() / 2;
    // One column per sixth of a second; 20 rows under the 480 spectrum rows hold the scene names.
    const int width = int(double(frames) / rate * kPixelsPerSecond);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, kHeight + 20);
    unsigned char* pixels = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    // Flush before the raw pixel writes and mark dirty after them; each RGB24 pixel is a 32-bit
    // word with red in bits 16-23.
    cairo_surface_flush(surface);
    std::vector<double> power(kFft / 2 + 1);
    // A Hann window halves a sine's amplitude, so a full-scale sine peaks at |X| = N/4, power
    // N²/16, which this factor scales to 1.
    const double norm = 16.0 / (double(kFft) * kFft);  // a full-scale sine reads 0 dB
    for (int x = 0; x < width; ++x) {
        std::fill(power.begin(), power.end(), 0.0);
        const std::size_t from = std::size_t(double(x) / kPixelsPerSecond * rate);
        const std::size_t to = std::min(frames, std::size_t(double(x + 1) / kPixelsPerSecond * rate));
        int blocks = 0;
        // Blocks start within the column but may run past it, and each start adds both channels
        // and counts 2. At 44,100 Hz a 7,350-frame column starts blocks at 0, 2048, 4096 and 6144,
        // so blocks reaches 8; a column with no whole block left in the file is drawn at the
        // floor.
        for (std::size_t at = from; at + kFft <= frames && at < to; at += kFft / 2, blocks += 2) {
            music::AddBlockPower(stereo, 0, at, kFft, &power);
            music::AddBlockPower(stereo, 1, at, kFft, &power);
        }
        for (int y = 0; y < kHeight; ++y) {
            // Row y covers a band of frequencies; take the strongest bin in it.
            const double hzHigh = kLowHz * std::pow(kHighHz / kLowHz, double(kHeight - y) / kHeight);
            const double hzLow = kLowHz * std::pow(kHighHz / kLowHz, double(kHeight - y - 1) / kHeight);
            // k1 is at least k0 so narrow bands still read a bin: at 44,100 Hz the bottom row, 30
            // to about 30.4 Hz, reads bin 2 alone.
            int k0 = int(hzLow * kFft / rate), k1 = std::max(k0, int(hzHigh * kFft / rate));
            double p = 0.0;
            for (int k = k0; k <= k1 && k <= kFft / 2; ++k) p = std::max(p, power[std::size_t(k)]);
            // Takes the mean power over blocks, then maps -94 to -4 dB onto 0 to 1 for Heat.
            const double db = blocks > 0 && p > 0.0 ? 10.0 * std::log10(p * norm / blocks) : kFloorDb;
            double r, g, b;
            Heat((db - kFloorDb) / (kTopDb - kFloorDb), &r, &g, &b);
            uint32_t* px = reinterpret_cast<uint32_t*>(pixels + std::size_t(y) * std::size_t(stride)) + x;
            *px = (uint32_t(r * 255) << 16) | (uint32_t(g * 255) << 8) | uint32_t(b * 255);
        }
    }
    cairo_surface_mark_dirty(surface);
    cairo_t* cr = cairo_create(surface);
    cairo_set_line_width(cr, 1.0);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 12.0);
    for (const music::Span& s : music::ShowSections()) {
        // The half-pixel offset keeps the 1-pixel line on a single pixel column.
        const double x = std::floor(s.from * kPixelsPerSecond) + 0.5;
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, x, 0);
        cairo_line_to(cr, x, kHeight + 20);
        cairo_stroke(cr);
        cairo_move_to(cr, x + 3, kHeight + 14);
        cairo_show_text(cr, s.name.c_str());
    }
    // Frequency marks: 50, 100, 200, 500 Hz, 1, 2, 5, 10 kHz.
    for (double hz : {50.0, 100.0, 200.0, 500.0, 1000.0, 2000.0, 5000.0, 10000.0}) {
        // Inverse of the row mapping, so each mark sits where its frequency is drawn.
        const double y = kHeight - kHeight * std::log(hz / kLowHz) / std::log(kHighHz / kLowHz);
        cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, 8, y);
        cairo_stroke(cr);
        cairo_move_to(cr, 10, y + 4);
        cairo_show_text(cr, hz >= 1000 ? (std::to_string(int(hz / 1000)) + " kHz").c_str() : (std::to_string(int(hz)) + " Hz").c_str());
    }
    cairo_destroy(cr);
    const bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string wavPath, pngPath;
    // --png takes the next argument, and the first argument not starting with a dash is the WAV.
    // Any other argument, or a trailing --png, clears the path and stops parsing, so usage is
    // printed with exit 2.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--png" && i + 1 < argc)
            pngPath = argv[++i];
        else if (wavPath.empty() && arg[0] != '-')
            wavPath = arg;
        else
            wavPath.clear(), i = argc;
    }
    if (wavPath.empty()) {
        std::fprintf(stderr, "usage: mo_listen MIX.wav [--png SPECTROGRAM.png]\n");
        return 2;
    }
    std::vector<float> stereo;
    int rate = 0;
    std::string error;
    // A read failure here, like a PNG write failure below, exits with 1.
    if (!ReadWav(wavPath, &stereo, &rate, &error)) {
        std::fprintf(stderr, "mo_listen: %s: %s\n", wavPath.c_str(), error.c_str());
        return 1;
    }
    // Scenes come from ShowSections, and the after-silence peak is taken from 226.5 s on.
    const music::MixFigures figures = music::MeasureMix(stereo, rate, music::ShowSections(), 226.5);
    std::fputs(music::FormatMix(figures).c_str(), stdout);
    if (!pngPath.empty() && !WriteSpectrogram(stereo, rate, pngPath)) {
        std::fprintf(stderr, "mo_listen: cannot write %s\n", pngPath.c_str());
        return 1;
    }
    return 0;
}
