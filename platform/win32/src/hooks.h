#pragma once
// The test hooks inside the layer's calls: the call log, failure injection,
// manual ticks, the peek hook and the message box and title recorders. Only
// the test controls (win32_testing) set them. While none is set, which is
// always the case in the program, a call pays one relaxed load of g_hooked.
#include <windows.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <string>

namespace win32layer {

// Whether any hook below is set; the test controls keep it up to date.
// Constant-initialised, so it is valid before any static constructor runs.
extern std::atomic<bool> g_hooked;

inline bool Hooked()
{
    return g_hooked.load(std::memory_order_relaxed);
}

struct MessageBoxEntry {
    std::string caption;
    std::string text;
    UINT type;
};

struct Hooks {
    static const size_t kMaxEntries = 1 << 16;  // per recorder; the oldest go first

    std::mutex mutex;  // guards everything but the atomics
    bool recording = false;
    std::deque<std::string> calls;
    std::deque<std::string> titles;
    std::deque<MessageBoxEntry> messageBoxes;
    std::set<std::string> failures;
    // GetTickCount may be called from any thread: read without the mutex.
    std::atomic<bool> manualTicks{false};
    std::atomic<DWORD> ticks{0};
    // Main thread only.
    std::function<void()> peek;
};

Hooks& TheHooks();

// The hooked paths, taken only when Hooked() is true.
// Records the call (as `entry`, or its name) and says whether a test makes it fail.
bool HookedCall(const char* name, const char* entry = nullptr);
// The manual tick count, when a test set one.
bool HookedTicks(DWORD* ticks);
void RunPeekHook();
void RecordTitle(const std::string& title);
void RecordMessageBox(const std::string& caption, const std::string& text, UINT type);

// Every layer call begins with one of these.
inline void Log(const char* name)
{
    if (Hooked())
        HookedCall(name);
}
// Logs the call; true when a test makes it fail.
inline bool CallFails(const char* name)
{
    return Hooked() && HookedCall(name);
}

}  // namespace win32layer
