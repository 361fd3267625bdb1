/*
 * Lets tests select, stop and hook the headless run in-process, marking the environment as already
 * read so it cannot override their settings.
 */
#include "headless/testing.h"

#include "../run_state.h"

#include <cstdio>

namespace headless {

void Enable(const Settings& settings)
{
    // An empty call_once still marks the flag done, so any later call_once on it runs nothing.
    std::call_once(g_environmentRead, [] {});
    if (!Select(settings)) std::fprintf(stderr, "headless run: cannot write %s\n", settings.frameLog.c_str());
}

void Disable()
{
    std::call_once(g_environmentRead, [] {});
    FinishFiles();
    Run& r = R();
    r.enabled = false;
    r.hook = nullptr;
    r.clock = 0;
    r.frame = 0;
}

void SetFrameHook(FrameHook hook) { R().hook = std::move(hook); }

}  // namespace headless
