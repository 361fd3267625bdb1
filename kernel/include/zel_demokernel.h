#pragma once
// The timeline: parts with a time window on the demo clock and three
// callbacks, run frame by frame against GetTickCount.
#include <atomic>
#include <cstdint>

#include "zel_kernel.h"
#include "zel_ptrarray.h"

struct zel_sPart {
    bool (*Init)(uint32_t startMs, uint32_t endMs);
    bool (*Run)(float elapsed);
    void (*Release)();
    uint32_t StartMinutes;
    uint32_t StartSeconds;
    uint32_t StartMilliseconds;
    uint32_t EndMinutes;
    uint32_t EndSeconds;
    uint32_t EndMilliseconds;
    // Runtime state, owned by the kernel.
    bool Active;
    uint32_t PrevTick;
    uint32_t LastTick;
    uint32_t StartMs;
    uint32_t EndMs;

    zel_sPart()
        : Init(nullptr),
          Run(nullptr),
          Release(nullptr),
          StartMinutes(0),
          StartSeconds(0),
          StartMilliseconds(0),
          EndMinutes(0),
          EndSeconds(0),
          EndMilliseconds(0),
          Active(false),
          PrevTick(0),
          LastTick(0),
          StartMs(0),
          EndMs(0)
    {
    }
    zel_sPart(bool (*init)(uint32_t, uint32_t), bool (*run)(float), void (*release)(), uint32_t startMinutes,
              uint32_t startSeconds, uint32_t startMilliseconds, uint32_t endMinutes, uint32_t endSeconds,
              uint32_t endMilliseconds)
        : Init(init),
          Run(run),
          Release(release),
          StartMinutes(startMinutes),
          StartSeconds(startSeconds),
          StartMilliseconds(startMilliseconds),
          EndMinutes(endMinutes),
          EndSeconds(endSeconds),
          EndMilliseconds(endMilliseconds),
          Active(false),
          PrevTick(0),
          LastTick(0),
          StartMs(0),
          EndMs(0)
    {
    }
};

enum zel_eDemoMode : uint32_t {
    MODE_STOPPED = 0,
    MODE_PAUSED = 1,
    MODE_PLAY_ONCE = 2,
    MODE_LOOP = 3,
};

class zel_cDemoKernel : public zel_cKernel {
public:
    zel_cDemoKernel();
    ~zel_cDemoKernel() override;

    void Render() override;

    void SetFrameRate(uint32_t rate);
    static uint32_t TimeToMs(uint32_t minutes, uint32_t seconds, uint32_t milliseconds);
    bool AddPart(const zel_sPart* part, bool relative);
    bool CollectActiveParts(uint32_t now, zel_cPtrArray<zel_sPart>* list);
    void SetMode(uint32_t mode);
    bool IsRunning() const { return Mode != MODE_STOPPED; }
    void ReleaseParts();

    float MsPerFrame;
    uint32_t FrameRate;
    // The demo clock in ms. Only the main thread writes it; the sound thread's
    // sync callback reads it, so it is atomic (a plain aligned word otherwise).
    std::atomic<uint32_t> CurrentTime;
    uint32_t EndTime;
    uint32_t PrevTick;
    uint32_t LastTick;
    uint32_t Mode;
    zel_cPtrArray<zel_sPart> Parts;
    zel_cPtrArray<zel_sPart> PreviousParts;
    zel_cPtrArray<zel_sPart> ActiveParts;
};
