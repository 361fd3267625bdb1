#pragma once
// State behind the test controls, shared by the layer and win32/testing.h.
#include <win32/testing.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace win32layer {

struct Ticks {
    std::atomic<bool> manual{false};
    std::atomic<DWORD> value{0};
};
Ticks& TickSource();

std::vector<std::string> LogCopy();
void ClearLog();
void SetFailure(const std::string& name, bool fail);
void ClearFailureSet();

std::mutex& RecorderMutex();

// The hook of SetPeekHook, and whether one is set (checked on every call).
std::function<void()>& PeekHook();
extern bool g_peekHookSet;
std::vector<win32test::MessageBoxRecord>& MessageBoxRecord();

}  // namespace win32layer
