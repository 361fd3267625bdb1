// The two mesh deformers and their state. Both advance once per call, not by elapsed time.
#include "meshes.h"

#include <cmath>
#include <initializer_list>

double g_wavePrevVertex[3];
float g_wavePhase[3];
float g_morphBlend;
float g_morphCycle;

namespace {

// Whether count values fit every array and form whole vertices.
bool countFits(int count, std::initializer_list<std::size_t> lengths)
{
    if (count <= 0)
        return true; // nothing is read or written
    if (count % 3 != 0)
        return false;
    for (std::size_t n : lengths)
        if (static_cast<std::size_t>(count) > n)
            return false;
    return true;
}

} // namespace

void DeformMeshWave(int count, const double* base, std::size_t baseLength, double* out, std::size_t outLength,
                    float amplitudeX, float amplitudeY, float amplitudeZ, int frequencyX, int frequencyY,
                    int frequencyZ, float speedX, float speedY, float speedZ)
{
    if (!countFits(count, {baseLength, outLength}))
        return;
    for (int i = 0; i < count / 3; ++i) {
        const double px = g_wavePrevVertex[0], py = g_wavePrevVertex[1], pz = g_wavePrevVertex[2];
        // Each angle is kept as a float before its sine or cosine is taken.
        const float a = static_cast<float>(DegreesToRadians(frequencyX * py + g_wavePhase[0]));
        const float b = static_cast<float>(DegreesToRadians(frequencyY * pz + g_wavePhase[1]));
        const float c = static_cast<float>(DegreesToRadians(frequencyZ * px + g_wavePhase[2]));
        const double* in = base + 3 * i;
        double* o = out + 3 * i;
        o[0] = in[0] + amplitudeX * std::sin(static_cast<double>(a));
        o[1] = in[1] + amplitudeY * std::sin(static_cast<double>(b));
        o[2] = in[2] + amplitudeZ * std::cos(static_cast<double>(c));
        g_wavePrevVertex[0] = o[0];
        g_wavePrevVertex[1] = o[1];
        g_wavePrevVertex[2] = o[2];
    }
    g_wavePhase[0] += speedX;
    g_wavePhase[1] += speedY;
    g_wavePhase[2] += speedZ;
}

void DeformMeshMorph(int count, const double* shapeA, std::size_t shapeALength, const double* shapeB,
                     std::size_t shapeBLength, double* out, std::size_t outLength, int steps)
{
    // steps 0 would divide by zero, steps above 100 make k zero.
    if (steps < 1 || steps > 100 || !countFits(count, {shapeALength, shapeBLength, outLength}))
        return;
    const float k = static_cast<float>(100 / steps);
    const double t = g_morphBlend;
    for (int i = 0; i < count; ++i)
        out[i] = shapeA[i] + ((shapeB[i] - shapeA[i]) / k) * t;
    // The cycle: up by d while 0 < c < k, down by d while k < c < 2k, reset past 2k.
    const float d = 0.001f;
    if (g_morphCycle > k + k) {
        g_morphCycle = 0;
    } else {
        if (g_morphCycle > 0 && g_morphCycle < k)
            g_morphBlend = g_morphBlend + d;
        if (g_morphCycle > k && g_morphCycle < k + k)
            g_morphBlend = g_morphBlend - d;
    }
    g_morphCycle = g_morphCycle + d;
}
