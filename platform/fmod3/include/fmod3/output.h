#pragma once
// Where the sound layer's mix goes: nowhere yet, the audio device, a silent
// real-time output (no device), or the caller's thread (tests render it).
namespace fmod3 {

enum class Output { None, Device, Silent, Manual };

}  // namespace fmod3
