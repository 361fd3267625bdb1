/*
 * Measures a rendered interleaved stereo mix. For the whole mix it finds the peak, clipped frames,
 * last audible moment, the peak after a given time and a DC figure per window. For each named time
 * span it finds the RMS, peak, side-to-mid ratio and the share of spectral power in a 20-60 Hz and
 * a 2-6 kHz band. Spectral figures come from Hann-windowed, half-overlapping FFT blocks whose bin
 * powers AddBlockPower sums into one vector for both channels. FormatMix renders the resulting
 * MixFigures as a fixed-width text table, and ShowSections gives the show's named spans for
 * MeasureMix.
 */
#include "music/mix_figures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>

namespace music {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Power ratio to decibels, so 0.01 gives -20; zero or negative power gives -200 rather than minus
// infinity.
double Db(double power) { return power > 0.0 ? 10.0 * std::log10(power) : -200.0; }

// In-place radix-2 FFT; the size is a power of two.
void Fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    // Bit-reversal reorder: j counts i with its bits reversed, so for n = 8 index 1 swaps with 4
    // and 3 with 6, and the i < j test swaps each pair once.
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    // Butterfly passes of doubling length with the negative-exponent twiddle w, giving a forward
    // transform with no scaling.
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> w = std::polar(1.0, -2.0 * kPi / double(len));
        for (std::size_t i = 0; i < n; i += len) {
            std::complex<double> wk = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k) {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * wk;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
                wk *= w;
            }
        }
    }
}

constexpr std::size_t kSize = 8192;

}  // namespace

// Adds the Hann-windowed power spectrum of one channel's block of size frames starting at frame
// at; at + size must stay within the buffer and size must be a power of two for Fft.
void AddBlockPower(const std::vector<float>& stereo, int channel, std::size_t at, std::size_t size, std::vector<double>* power)
{
    std::vector<std::complex<double>> a(size);
    for (std::size_t i = 0; i < size; ++i) {
        const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(size));
        a[i] = w * stereo[2 * (at + i) + std::size_t(channel)];
    }
    Fft(a);
    // resize keeps existing sums and only appends zeros, so repeated calls accumulate over blocks
    // and channels.
    power->resize(size / 2 + 1, 0.0);
    for (std::size_t k = 0; k <= size / 2; ++k) (*power)[k] += std::norm(a[k]);
}

namespace {

// Power per FFT bin of one channel over frames [from, to): blocks of kSize
// with half overlap, summed.
void AddSpectrum(const std::vector<float>& stereo, int channel, std::size_t from, std::size_t to, std::vector<double>* power)
{
    // Blocks step by 4096 frames and only whole ones count, so a range under 8192 frames adds
    // nothing.
    for (std::size_t at = from; at + kSize <= to; at += kSize / 2) AddBlockPower(stereo, channel, at, kSize, power);
}

}  // namespace

std::vector<Span> ShowSections()
{
    return {{"intro", 0.0, 13.007},      {"neurons", 13.007, 28.009},   {"wave", 28.009, 41.0},
            {"cubes", 41.0, 53.006},     {"machine", 53.006, 66.009},   {"greetings", 66.009, 95.006},
            {"morph", 95.006, 115.005},  {"tunnel", 115.005, 132.0},    {"end", 132.0, 227.0}};
}

MixFigures MeasureMix(const std::vector<float>& stereo, int rate, const std::vector<Span>& spans, double silenceFrom)
{
    MixFigures m;
    const std::size_t frames = stereo.size() / 2;
    const std::size_t window = std::size_t(m.windowSeconds * rate);
    m.silenceFrom = silenceFrom;
    double peakAfter = 0.0;
    const std::size_t silenceFrame = std::size_t(std::max(0.0, silenceFrom * rate));
    for (std::size_t i = 0; i < frames; ++i) {
        const double l = stereo[2 * i], r = stereo[2 * i + 1];
        const double most = std::max(std::fabs(l), std::fabs(r));
        m.peak = std::max(m.peak, most);
        // A frame is clipped when either channel reaches 1.0; the 0.001 threshold is -60 dBFS.
        if (most >= 1.0) ++m.clipped;
        if (most >= 0.001) m.lastAudibleSeconds = double(i) / rate;
        if (i >= silenceFrame) peakAfter = std::max(peakAfter, most);
    }
    m.peakAfterDb = peakAfter > 0.0 ? 20.0 * std::log10(peakAfter) : -200.0;
    // Stores the larger of the two channels' absolute means for each window; the last window may
    // be shorter than the rest.
    for (std::size_t w = 0; w * window < frames; ++w) {
        const std::size_t from = w * window, to = std::min(frames, from + window);
        double l = 0.0, r = 0.0;
        for (std::size_t i = from; i < to; ++i) {
            l += stereo[2 * i];
            r += stereo[2 * i + 1];
        }
        m.dc.push_back(std::max(std::fabs(l), std::fabs(r)) / double(to - from));
    }
    for (const Span& s : spans) {
        SpanFigures f;
        f.span = s;
        // Seconds truncate to frames clamped to the buffer; an empty or out-of-range span keeps
        // its default figures.
        const std::size_t from = std::min(frames, std::size_t(s.from * rate));
        const std::size_t to = std::min(frames, std::size_t(s.to * rate));
        if (to <= from) {
            m.spans.push_back(f);
            continue;
        }
        double sum = 0.0, mid = 0.0, side = 0.0, peak = 0.0;
        for (std::size_t i = from; i < to; ++i) {
            const double l = stereo[2 * i], r = stereo[2 * i + 1];
            // sum averages both channels' squares; mid and side are squared (l+r)/2 and (l-r)/2,
            // so identical channels give side 0 and opposite ones mid 0, both ending at -200 dB.
            sum += 0.5 * (l * l + r * r);
            mid += 0.25 * (l + r) * (l + r);
            side += 0.25 * (l - r) * (l - r);
            peak = std::max({peak, std::fabs(l), std::fabs(r)});
        }
        f.rmsDb = Db(sum / double(to - from));
        f.peakDb = peak > 0.0 ? 20.0 * std::log10(peak) : -200.0;
        f.sideDb = mid > 0.0 ? Db(side / mid) : -200.0;
        std::vector<double> power(kSize / 2 + 1, 0.0);
        AddSpectrum(stereo, 0, from, to, &power);
        AddSpectrum(stereo, 1, from, to, &power);
        double all = 0.0, low = 0.0, presence = 0.0;
        // Bin 0 (DC) stays out of the total; bin k lies at k·rate/8192 Hz, so at 44,100 Hz the
        // 20-60 Hz band is bins 4 to 11 (21.5 to 59.2 Hz).
        for (std::size_t k = 1; k <= kSize / 2; ++k) {
            const double hz = double(k) * rate / double(kSize);
            all += power[k];
            if (hz >= 20.0 && hz < 60.0) low += power[k];
            if (hz >= 2000.0 && hz < 6000.0) presence += power[k];
        }
        // A span with no whole FFT block leaves all at zero and the two band figures at their
        // defaults.
        if (all > 0.0) {
            f.lowDb = Db(low / all);
            f.presenceDb = Db(presence / all);
        }
        m.spans.push_back(f);
    }
    return m;
}

std::string FormatMix(const MixFigures& m)
{
    std::string out;
    char line[200];
    std::snprintf(line, sizeof line, "%-10s %15s %9s %9s %10s %10s %9s\n", "section", "seconds", "RMS dBFS", "peak dBFS",
                  "20-60 Hz", "2-6 kHz", "side/mid");
    out += line;
    for (const SpanFigures& f : m.spans) {
        // The two %7.1f fields and the dash fill 15 characters, lining up under the %15s heading.
        std::snprintf(line, sizeof line, "%-10s %7.1f-%7.1f %9.1f %9.1f %10.1f %10.1f %9.1f\n", f.span.name.c_str(),
                      f.span.from, f.span.to, f.rmsDb, f.peakDb, f.lowDb, f.presenceDb, f.sideDb);
        out += line;
    }
    std::snprintf(line, sizeof line, "peak %.4f (%.2f dBFS), %d frames clipped\n", m.peak,
                  m.peak > 0.0 ? 20.0 * std::log10(m.peak) : -200.0, m.clipped);
    out += line;
    out += "DC per " + std::to_string(int(m.windowSeconds)) + " s window (|mean|, full scale 1):";
    for (std::size_t w = 0; w < m.dc.size(); ++w) {
        // Eight DC values per line, each line opening with a newline and two spaces.
        std::snprintf(line, sizeof line, "%s%.4f", w % 8 == 0 ? "\n  " : " ", m.dc[w]);
        out += line;
    }
    std::snprintf(line, sizeof line, "\nlast frame at or above -60 dBFS: %.3f s; peak from %.1f s on: %.1f dBFS\n",
                  m.lastAudibleSeconds, m.silenceFrom, m.peakAfterDb);
    out += line;
    return out;
}

}  // namespace music
