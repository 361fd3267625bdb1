#pragma once
// The run's state, shared by run.cpp and the test controls (testing/).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>

#include "headless/run.h"

namespace headless {

struct Run {
    bool enabled = false;
    Settings settings;
    uint32_t clock = 0;
    uint64_t frame = 0;
    size_t nextCapture = 0;  // settings.captureAt is sorted
    std::function<void(uint64_t frame, uint32_t clockMs)> hook;  // set by the test controls
    AudioPump pump = nullptr;
    FILE* wav = nullptr;
    FILE* frameLog = nullptr;
    std::chrono::steady_clock::time_point lastFrameEnd;
    long long mixUs = 0;  // the sound mixed after the last frame, for the log
    uint32_t wavFrames = 0;
    int wavRate = 0;
    std::string environmentError;  // a refused MO_* setting, empty when all are valid
};

Run& R();
// Set once the environment has been read (or a test took over the run).
extern std::once_flag g_environmentRead;
// Closes the frame log and the WAV (its sizes patched).
void FinishFiles();
// Starts a run with these settings: clock 0, files opened. False when the
// frame log cannot be opened (the run goes on without it).
bool Select(const Settings& settings);

}  // namespace headless
