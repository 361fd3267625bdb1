#pragma once
// Runs the real show in-process on the deterministic headless run: the frame
// clock steps as the test says, the music is mixed in step on this thread, and
// every part callback is wrapped so that the test sees the call order, the GL
// state each Run leaves and the textures that hold a GL name at that moment.
#include <GL/gl.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <win32/testing.h>

#include "show_parts.h"
#include "show_state.h"
#include "show_textures.h"

namespace showtest {

// The parts in script order (show_parts.h): kMusic, kIntro, ..., kQuit.
#define MO_HARNESS_PART(id, ...) k##id = kPart##id,
enum Part { MO_SHOW_PARTS(MO_HARNESS_PART) kPartCount = kShowPartCount };
#undef MO_HARNESS_PART
const char* PartName(int part);

// The state the show carries between frames and scenes (show_state.h), saved
// whole and put back, so that a test leaves it as it found it.
struct ShowState {
#define MO_STATE_MEMBER(type, name, extent) type name extent;
    MO_SHOW_STATE(MO_STATE_MEMBER)
#undef MO_STATE_MEMBER
    static ShowState Save();
    void Restore() const;
};

struct GlState {
    bool blend = false;
    bool depthTest = false;
    bool cullFace = false;
    GLint blendSrc = 0;
    GLint blendDst = 0;
    float colour[4] = {};
    bool texGenS = false;
    bool texGenT = false;
    bool lighting = false;
    bool rescaleNormal = false;
    bool vertexArray = false;
    bool normalArray = false;
    bool texCoordArray = false;
    bool light0 = false;
    bool light1 = false;
    GLint matrixMode = 0;
    int texture = -1;  // the bound texture's index in g_ShowTextures, -1 for none of them
    double modelview[16] = {};
    double projection[16] = {};
};
// The GL state now (outside glBegin/glEnd): what a part callback leaves, and
// what a draw is made in (gl_recorder.h).
GlState ReadGlState();

// One part callback as the kernel called it.
struct Call {
    uint64_t frame = 0;
    char kind = 0;  // 'I' Init, 'R' Run, 'X' Release
    int part = 0;
    uint32_t demoTime = 0;  // the kernel's clock when it was called
    uint32_t sync = 0;      // sync_buffer then
    // Before an Init, after a Run or a Release: the state and the textures holding a name
    // (indices into g_ShowTextures).
    GlState state;
    std::vector<int> textures;
};
std::string Describe(const Call& call);  // "I intro", "R music", ...

struct Options {
    // The Data.bin of the run (copied into a fresh working folder); empty: none.
    std::vector<unsigned char> dataBin;
    bool withDataBin = true;
    // Step of the frame clock after frame n; null: the nominal 60 Hz steps.
    std::function<uint32_t(uint64_t frame)> step;
    // Called at the top of every turn of the main loop (before PeekMessageA)
    // with the number of frames drawn so far; may inject events.
    std::function<void(uint64_t framesDrawn)> beforeTurn;
    // Called at every swap, with the frame's framebuffer bound.
    std::function<void(uint64_t frame, uint32_t clock)> atSwap;
    bool escapeFromStart = false;
    bool recordTextures = true;
    // Safety net: a run that has not ended by then is closed from outside.
    uint64_t maxFrames = 200000;
    // The show as when watched: the real clock, the music mixed on the sound
    // output's own thread. `step` and `atSwap` are not used; `frames` counts
    // the turns of the main loop, and every call is in frame 0.
    bool realTime = false;
};

struct Result {
    int exitCode = -1;
    uint64_t frames = 0;  // frames swapped
    std::vector<Call> calls;
    std::vector<win32test::MessageBoxRecord> boxes;
    std::vector<std::string> titles;
    std::vector<int> texturesAfter;  // holding a name after WinMain returned
    bool closedBySafetyNet = false;
    // Which callbacks the script gave each part.
    bool hasInit[kPartCount] = {};
    bool hasRun[kPartCount] = {};
    bool hasRelease[kPartCount] = {};

    // The calls of one frame, described, in order.
    std::vector<std::string> FrameCalls(uint64_t frame) const;
    // The first frame whose calls include a Run of the part (or -1).
    int64_t FirstRunFrame(int part) const;
};

Result RunShow(const Options& options);

// Step functions. Nominal 60 Hz steps, except that the clock lands exactly on
// each of the given values (sorted) on its way; then `after` ms per frame.
std::function<uint32_t(uint64_t)> LandOn(std::vector<uint32_t> clocks, uint32_t stride = 17);
// The clocks at which a scene takes over from the one before (the neurons' start
// to the end scene's), from the show's list of parts.
std::vector<uint32_t> SceneChanges();

// Data.bin builders: the members given, packed with the packer.
struct Member {
    std::string name;
    std::vector<unsigned char> bytes;
};
std::vector<unsigned char> PackDataBin(const std::vector<Member>& members);
// The built content (logo, font and whatever else the build made), each file
// of the content folder except those named in `without`.
std::vector<Member> BuiltContent(const std::vector<std::string>& without = {});
// A small module: one pattern row per 20 ms (speed 1, tempo 125), a Zxx event
// on channel 2 at each of the given rows (a row given twice: also on
// channel 1), a quiet tone on channel 1.
std::vector<unsigned char> SyncModule(const std::vector<int>& syncRows, int rows);
// The sync events of a whole show, as the show's music places them: counter
// values 2..6 inside the intro, 19..37 inside the greetings, 44..48 inside
// the tunnel, the others between. Rows of SyncModule, whose length for them is
// kShowRows (a little over 3:47).
std::vector<int> ShowSyncRows();
constexpr int kShowRows = 11400;

// The 640 x 480 frame of the current context, RGBA, bottom row first.
std::vector<unsigned char> ReadFrame();
// The bounding box of the frame's ink (pixels with a channel above half)
// within its rows [y0, y1).
struct InkBox {
    int left = 640, right = -1, bottom = 480, top = -1;
    bool Empty() const { return right < 0; }
};
InkBox Ink(const std::vector<unsigned char>& frame, int y0, int y1);

// Which of the show's textures hold a GL name now (needs the context).
std::vector<int> TexturesHoldingNames();
int TextureIndex(const char* globalName);  // "g_texFont" -> its index in g_ShowTextures
const char* TextureName(int index);        // and back
// The show's texture whose name is bound now (index into g_ShowTextures), or -1.
int BoundShowTexture();

}  // namespace showtest
