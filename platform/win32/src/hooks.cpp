// The hooked paths of the layer's calls; see hooks.h.
#include "hooks.h"

namespace win32layer {

// Set by the test controls whenever any hook is set; the inline Log and CallFails in hooks.h test
// it before any of these paths runs.
std::atomic<bool> g_hooked{false};

namespace {

// Keeps a recorder bounded. At kMaxEntries (65536) entries the oldest one is dropped before the
// new one is added, so the size never passes the cap.
template <typename Record, typename Entry>
void Keep(Record& record, Entry&& entry)
{
    if (record.size() >= Hooks::kMaxEntries)
        record.pop_front();
    record.push_back(std::forward<Entry>(entry));
}

}  // namespace

Hooks& TheHooks()
{
    static Hooks* hooks = new Hooks;  // calls may come during static destruction
    return *hooks;
}

bool HookedCall(const char* name, const char* entry)
{
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (h.recording)
        Keep(h.calls, entry ? entry : name);
    // A name fails only while it is listed in failures; the empty check skips the set lookup when
    // no failure is set.
    return !h.failures.empty() && h.failures.count(name) != 0;
}

bool HookedTicks(DWORD* ticks)
{
    Hooks& h = TheHooks();
    // Read without the mutex, since both fields are atomics.
    if (!h.manualTicks.load())
        return false;
    *ticks = h.ticks.load();
    return true;
}

void RunPeekHook()
{
    std::function<void()> hook;
    {
        Hooks& h = TheHooks();
        std::lock_guard<std::mutex> lock(h.mutex);
        hook = h.peek;  // a copy: the hook may replace itself
    }
    if (hook)
        hook();
}

void RecordTitle(const std::string& title)
{
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (h.recording)
        Keep(h.titles, title);
}

void RecordMessageBox(const std::string& caption, const std::string& text, UINT type)
{
    Hooks& h = TheHooks();
    std::lock_guard<std::mutex> lock(h.mutex);
    if (h.recording)
        Keep(h.messageBoxes, MessageBoxEntry{caption, text, type});
}

}  // namespace win32layer
