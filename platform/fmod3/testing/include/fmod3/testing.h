#pragma once
// Test controls of the sound layer, in the library fmod3_testing. Tests only:
// the program neither includes this header nor links the library.
#include <cstdint>
#include <vector>

#include "fmod3/output.h"

namespace fmod3_testing {

using Output = fmod3::Output;

// Chosen before FSOUND_Init, kept until changed: in manual mode FSOUND_Init
// opens no device and starts no thread; the test renders with Render().
void SetManualOutput(bool manual);
// Makes the audio device fail to open, so FSOUND_Init falls back to the
// silent real-time output.
void SetDeviceFailure(bool fail);
// What the running output is.
Output CurrentOutput();

// Manual mode: mixes `frames` stereo frames on the caller's thread, firing
// the callbacks there, and returns them interleaved (left, right). Empty when
// the output is not running in manual mode.
std::vector<float> Render(int frames);

// Frames mixed since FSOUND_Init. Inside a callback: the frame at which the
// chunk that raised it ends.
int64_t FramePosition();

// Streams and modules currently open (to check that nothing leaks).
int OpenStreams();
int OpenModules();

}  // namespace fmod3_testing
