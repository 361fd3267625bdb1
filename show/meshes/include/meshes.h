// The two vertex-array meshes whose shape changes every frame, the wave sphere and the
// morph object, and their deformers. The constant tables are written by modelgen; the
// deformers rewrite the position tables in place, which the drawing functions then hand
// to OpenGL as client arrays (GL_DOUBLE, tightly packed) with 32-bit indices.
#pragma once

#include <cstddef>

// Wave sphere: 762 vertices, 1520 triangles.
extern const unsigned int g_waveSphereIndices[4560];
extern const double g_waveSphereBase[762 * 3];
extern const double g_waveSphereNormals[762 * 3];
extern const double g_waveSphereTexCoords[762 * 2];
extern double g_waveSpherePositions[762 * 3]; // zero until the first DeformMeshWave

// Morph object: 146 vertices, 223 triangles, shapes A and B.
extern const unsigned int g_morphIndices[669];
extern const double g_morphShapeA[146 * 3];
extern const double g_morphShapeB[146 * 3];
extern const double g_morphNormals[146 * 3];
extern const double g_morphTexCoords[146 * 2];
extern double g_morphPositions[146 * 3]; // zero until the first DeformMeshMorph

// Each enables the vertex, normal and texture-coordinate client arrays (and leaves them
// enabled), points them at the mesh's tables and draws all its indices; nothing else.
void DrawMeshWaveSphere();
void DrawMeshMorph();      // GL_TRIANGLES
void DrawMeshMorphLines(); // the same indices as GL_LINES

// Deformer state, never reset by the show: the position DeformMeshWave wrote last, the
// wave's phases in degrees, and the morph's blend parameter and cycle counter.
extern double g_wavePrevVertex[3];
extern float g_wavePhase[3];
extern float g_morphBlend;
extern float g_morphCycle;

// An angle in degrees in radians, by the show's degree factor: two multiplications, by
// 3.141512 as a float widened and then by 1/180 (not by pi / 180).
inline double DegreesToRadians(double degrees)
{
    return degrees * 3.141511917114258 * 0.005555555555555556;
}

// Writes count / 3 vertices into out: base plus a sine wave whose angles come from the
// vertex written just before (the last vertex of the previous call for vertex 0), then
// advances the phases by the speeds, also when count is 0 or less. A call whose count is
// not a multiple of 3 or exceeds either array writes nothing and changes no state.
void DeformMeshWave(int count, const double* base, std::size_t baseLength, double* out, std::size_t outLength,
                    float amplitudeX, float amplitudeY, float amplitudeZ, int frequencyX, int frequencyY,
                    int frequencyZ, float speedX, float speedY, float speedZ);
template <std::size_t B, std::size_t O>
void DeformMeshWave(int count, const double (&base)[B], double (&out)[O], float amplitudeX, float amplitudeY,
                    float amplitudeZ, int frequencyX, int frequencyY, int frequencyZ, float speedX, float speedY,
                    float speedZ)
{
    DeformMeshWave(count, base, B, out, O, amplitudeX, amplitudeY, amplitudeZ, frequencyX, frequencyY, frequencyZ,
                   speedX, speedY, speedZ);
}

// Writes the blend a + (b - a) / k * t of count values into out (k = 100 / steps, t the
// blend before this call), then moves t one step along its cycle, also when count is 0 or
// less. A call whose steps lie outside 1 to 100, or whose count is not a multiple of 3 or
// exceeds an array, writes nothing and changes no state.
void DeformMeshMorph(int count, const double* shapeA, std::size_t shapeALength, const double* shapeB,
                     std::size_t shapeBLength, double* out, std::size_t outLength, int steps);
template <std::size_t A, std::size_t B, std::size_t O>
void DeformMeshMorph(int count, const double (&shapeA)[A], const double (&shapeB)[B], double (&out)[O], int steps)
{
    DeformMeshMorph(count, shapeA, A, shapeB, B, out, O, steps);
}
