#pragma once
// The state the show carries from frame to frame and from scene to scene,
// written once: X(type, name, extent), extent empty or an array's [n]. Each
// value is defined (with its start value) in the file of its owner; tests
// save and restore the whole list around the scenes they play.
#include <cstdint>

#include "meshes.h"

#define MO_SHOW_STATE(X)                                                                              \
    /* shared angles and pulse, never reset (toolkit.h) */                                            \
    X(float, g_rotX, )                                                                                \
    X(float, g_rotY, )                                                                                \
    X(float, g_rotZ, )                                                                                \
    X(double, g_pulseTime, )                                                                          \
    X(float, g_pulse, )                                                                               \
    /* the neurons' own clock, 0.03 per unit of elapsed */                                            \
    X(float, g_neuronTime, )                                                                          \
    /* the greetings' moving camera coordinate (-500 at start, 0.8 per unit of elapsed) and where the \
       greeted name stands this frame */                                                              \
    X(float, g_greetCamera, )                                                                         \
    X(int32_t, g_greetJitterX, )                                                                      \
    X(int32_t, g_greetJitterY, )                                                                      \
    /* the mesh deformers' state (meshes.h) */                                                        \
    X(double, g_wavePrevVertex, [3])                                                                  \
    X(float, g_wavePhase, [3])                                                                        \
    X(float, g_morphBlend, )                                                                          \
    X(float, g_morphCycle, )                                                                          \
    /* the end scroller: offset in pixels, x of every line, running y inside DrawEndScroller */       \
    X(float, g_ScrollerY, )                                                                           \
    X(int32_t, g_ScrollerX, )                                                                         \
    X(int32_t, g_ScrollerLineY, )

#define MO_DECLARE_STATE(type, name, extent) extern type name extent;
MO_SHOW_STATE(MO_DECLARE_STATE)
#undef MO_DECLARE_STATE
