/*
 * Runs a timeline of parts against a millisecond demo clock, on top of the base kernel's window
 * and GL loop. AddPart copies each part into Parts, optionally shifted to follow the latest-ending
 * one, and keeps EndTime as the latest end. Each Render clears the frame, keeps last frame's
 * active list, gathers the parts whose window holds CurrentTime (calling Init when one starts),
 * calls Run with the elapsed time in frames, and releases parts that stop or leave their window.
 * SetMode resets the tick pairs, and the clock advances only by GetTickCount deltas while running
 * and not paused.
 */
#include "zel_demokernel.h"

#include <new>

zel_cDemoKernel::zel_cDemoKernel()
    : MsPerFrame(0.0f), FrameRate(0), CurrentTime(0), EndTime(0), PrevTick(0), LastTick(0), Mode(MODE_STOPPED)
{
    // At 60 this gives MsPerFrame = 1000/60 ≈ 16.67.
    SetFrameRate(60);
}

zel_cDemoKernel::~zel_cDemoKernel()
{
    ReleaseParts();
    ActiveParts.RemoveAll();
    PreviousParts.RemoveAll();
    Parts.RemoveAll();
}

void zel_cDemoKernel::SetFrameRate(uint32_t rate)
{
    FrameRate = rate;
    // A rate of zero falls back to 1000 ms per frame instead of dividing by zero; a rate of 50
    // gives 20.0.
    MsPerFrame = rate == 0 ? 1000.0f : float(1000.0 / double(rate));
}

uint32_t zel_cDemoKernel::TimeToMs(uint32_t minutes, uint32_t seconds, uint32_t milliseconds)
{
    // Fields are not normalised, so any seconds simply add: 1 min, 2 s, 300 ms gives 300 + (2 +
    // 60·1)·1000 = 62300.
    return milliseconds + (seconds + 60u * minutes) * 1000u;
}

bool zel_cDemoKernel::AddPart(const zel_sPart* part, bool relative)
{
    // The latest end among the stored parts: the timeline's end, and the shift
    // for a relative part (the first record that reaches it).
    EndTime = 0;
    const zel_sPart* latest = nullptr;
    for (uint32_t i = 0; i < Parts.Count; ++i) {
        const zel_sPart* p = Parts.Items[i];
        if (p == nullptr) continue;
        const uint32_t end = TimeToMs(p->EndMinutes, p->EndSeconds, p->EndMilliseconds);
        if (latest == nullptr || end > EndTime) {
            EndTime = end;
            latest = p;
        }
    }
    // The shift is added field by field, not in ms: a latest end of 0:50:500 plus a relative
    // 0:20:700 stores 0:70:1200, which TimeToMs reads as 71200.
    const uint32_t shiftMinutes = latest ? latest->EndMinutes : 0;
    const uint32_t shiftSeconds = latest ? latest->EndSeconds : 0;
    const uint32_t shiftMilliseconds = latest ? latest->EndMilliseconds : 0;

    zel_sPart* copy = new (std::nothrow) zel_sPart();
    if (copy == nullptr) return false;
    // The copy joins the array before its fields are filled; if Add fails, it is deleted here.
    if (!Parts.Add(copy, true)) {
        delete copy;
        return false;
    }
    copy->Init = part->Init;
    copy->Run = part->Run;
    copy->Release = part->Release;
    copy->StartMinutes = part->StartMinutes;
    copy->StartSeconds = part->StartSeconds;
    copy->StartMilliseconds = part->StartMilliseconds;
    copy->EndMinutes = part->EndMinutes;
    copy->EndSeconds = part->EndSeconds;
    copy->EndMilliseconds = part->EndMilliseconds;
    if (relative) {
        copy->StartMinutes += shiftMinutes;
        copy->StartSeconds += shiftSeconds;
        copy->StartMilliseconds += shiftMilliseconds;
        copy->EndMinutes += shiftMinutes;
        copy->EndSeconds += shiftSeconds;
        copy->EndMilliseconds += shiftMilliseconds;
    }
    const uint32_t end = TimeToMs(copy->EndMinutes, copy->EndSeconds, copy->EndMilliseconds);
    // EndTime only ever grows here; it never shrinks to the new part's end.
    if (end > EndTime) EndTime = end;
    return true;
}

bool zel_cDemoKernel::CollectActiveParts(uint32_t now, zel_cPtrArray<zel_sPart>* list)
{
    list->RemoveAll();
    bool ok = true;
    for (uint32_t i = 0; i < Parts.Count; ++i) {
        zel_sPart* p = Parts.Items[i];
        if (p == nullptr) continue;
        const uint32_t start = TimeToMs(p->StartMinutes, p->StartSeconds, p->StartMilliseconds);
        const uint32_t end = TimeToMs(p->EndMinutes, p->EndSeconds, p->EndMilliseconds);
        // The window is half-open, so at now == end the part is no longer collected.
        if (!(start <= now && now < end)) continue;
        // A zero tick pair marks a part that has not started since the last reset, so Init runs
        // once per start and again after SetMode or a Run that returned false.
        if (p->PrevTick == 0 && p->LastTick == 0) {
            const uint32_t t = GetTickCount();
            p->PrevTick = p->LastTick = t;
            p->StartMs = start;
            p->EndMs = end;
            p->Active = true;
            // An Init that fails keeps the part active: it runs from the next
            // frame on without a second Init.
            if (p->Init != nullptr && !p->Init(p->StartMs, p->EndMs)) continue;
        }
        // A failed Add makes the whole call return false, and Render then skips the rest of that
        // frame.
        if (!list->Add(p, false)) ok = false;
    }
    if (PrevTick == 0 && LastTick == 0) PrevTick = LastTick = GetTickCount();
    return ok;
}

void zel_cDemoKernel::Render()
{
    zel_cKernel::Render();
    if (Mode == MODE_STOPPED) return;

    // This copy of last frame's list lets the end of Render find the parts that dropped out.
    PreviousParts.RemoveAll();
    for (uint32_t i = 0; i < ActiveParts.Count; ++i) {
        if (ActiveParts.Items[i] != nullptr) PreviousParts.Add(ActiveParts.Items[i], false);
    }

    // On failure Render returns before advancing the clock or releasing the parts that left.
    if (!CollectActiveParts(CurrentTime, &ActiveParts)) return;

    if (ActiveParts.Count != 0) {
        for (uint32_t i = 0; i < ActiveParts.Count; ++i) {
            zel_sPart* p = ActiveParts.Items[i];
            if (p == nullptr || !p->Active || p->Run == nullptr) continue;
            p->PrevTick = p->LastTick;
            p->LastTick = GetTickCount();
            const float elapsed =
                Mode == MODE_PAUSED ? 0.0f : float(double(p->LastTick - p->PrevTick) / double(MsPerFrame));
            p->Active = p->Run(elapsed);
            if (!p->Active) {
                // Zeroed ticks let a later frame inside its window start the part again through
                // Init.
                p->PrevTick = p->LastTick = 0;
                if (p->Release != nullptr) p->Release();
            }
        }
    } else if (CurrentTime >= EndTime) {
        if (Mode == MODE_LOOP) {
            SetMode(MODE_STOPPED);
            SetMode(MODE_LOOP);
        } else {
            SetMode(MODE_STOPPED);
        }
    }

    if (IsRunning()) {
        if (PrevTick == 0 && LastTick == 0) PrevTick = LastTick = GetTickCount();
        PrevTick = LastTick;
        LastTick = GetTickCount();
        // While paused the ticks still move, so resuming does not jump the clock by the length of
        // the pause.
        if (Mode != MODE_PAUSED) CurrentTime += LastTick - PrevTick;
    }

    for (uint32_t i = 0; i < PreviousParts.Count; ++i) {
        zel_sPart* p = PreviousParts.Items[i];
        if (p == nullptr || !p->Active) continue;
        bool stillListed = false;
        for (uint32_t j = 0; j < ActiveParts.Count; ++j) {
            if (ActiveParts.Items[j] == p) {
                stillListed = true;
                break;
            }
        }
        // Parts that left their window without Run returning false are released here; a part with
        // no Release keeps Active set.
        if (!stillListed && p->Release != nullptr) {
            p->Release();
            p->Active = false;
        }
    }
}

void zel_cDemoKernel::SetMode(uint32_t mode)
{
    if (mode == Mode) return;
    // Leaving pause changes only the mode, keeping the ticks and the clock so play resumes where
    // it stood.
    if (Mode == MODE_PAUSED) {
        Mode = mode;
        return;
    }
    Mode = mode;
    // With the ticks zeroed, the next CollectActiveParts seeds the kernel ticks again and calls
    // Init anew for parts in their window.
    PrevTick = LastTick = 0;
    if (mode == MODE_STOPPED) {
        CurrentTime = 0;
        return;
    }
    for (uint32_t i = 0; i < Parts.Count; ++i) {
        if (Parts.Items[i] != nullptr) Parts.Items[i]->PrevTick = Parts.Items[i]->LastTick = 0;
    }
}

void zel_cDemoKernel::ReleaseParts()
{
    for (uint32_t i = 0; i < Parts.Count; ++i) {
        zel_sPart* p = Parts.Items[i];
        if (p != nullptr && p->Active && p->Release != nullptr) {
            p->Release();
            p->Active = false;
        }
    }
    Parts.RemoveAll();
}
