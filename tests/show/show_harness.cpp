/*
 * Runs the show's WinMain in this process and records every part callback it makes. On the first
 * main-loop turn, WrapParts swaps each registered part's Init, Run and Release for templated
 * wrappers. Each wrapper appends a Call (frame, demo clock, sync counter) to the Result that
 * g_recording points at, then reads the GL state and the texture names. RunShow owns that Result
 * for one run: it installs the headless and win32 hooks, runs WinMain in a temporary folder
 * holding Data.bin, and then clears everything. The other helpers build inputs (Data.bin archives,
 * a sync module, step functions) or inspect the output (frames, ink boxes, texture names).
 */
#include "show_harness.h"

#include <GL/glext.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <fmod3/testing.h>
#include <headless/testing.h>

#include "datagen_pack.h"
#include "show.h"
#include "show_state.h"
#include "toolkit.h"
#include "xm/synth.h"
#include "xm/xm_writer.h"
#include "zel_demokernel.h"

namespace showtest {

namespace {

// The run being recorded, and the original callbacks of every part.
struct Recording {
    // Points at RunShow's local Result while a run is in progress and is null otherwise; every
    // wrapper writes through it.
    Result* result = nullptr;
    bool recordTextures = true;
    // Indexed by part and filled by WrapAll before any callback is replaced, so each wrapper can
    // still call the script's own function.
    zel_sPart originals[kPartCount];
};
Recording g_recording;

// The kernel's clock, or 0 before any kernel exists.
uint32_t DemoTime()
{
    auto* kernel = static_cast<zel_cDemoKernel*>(zel_cKernel::GetKernel());
    return kernel ? kernel->CurrentTime.load() : 0;
}

// The returned reference is to the vector's last element, so any later push_back can reallocate
// and leave it dangling. Wrappers that run the original callback first keep the index instead.
Call& Record(char kind, int part)
{
    Call call;
    call.frame = headless::Frame();
    call.kind = kind;
    call.part = part;
    call.demoTime = DemoTime();
    call.sync = sync_buffer.load();
    g_recording.result->calls.push_back(call);
    return g_recording.result->calls.back();
}

void After(Call& call)
{
    call.state = ReadGlState();
    // Texture recording is optional because TexturesHoldingNames rebinds every show texture on
    // each call.
    if (g_recording.recordTextures) call.textures = TexturesHoldingNames();
}

template <int I>
bool InitWrap(uint32_t startMs, uint32_t endMs)
{
    // An Init's record holds the state before it.
    After(Record('I', I));
    // The record and its state read come before the original Init runs, so the Call shows what
    // Init found.
    return g_recording.originals[I].Init(startMs, endMs);
}

template <int I>
bool RunWrap(float elapsed)
{
    // Kept as an index because the original Run may append more calls before After reads the
    // entry.
    const size_t index = g_recording.result->calls.size();
    Record('R', I);
    const bool result = g_recording.originals[I].Run(elapsed);
    After(g_recording.result->calls[index]);
    return result;
}

template <int I>
void ReleaseWrap()
{
    const size_t index = g_recording.result->calls.size();
    Record('X', I);
    g_recording.originals[I].Release();
    // After a tear-down the context may be gone: then nothing is read.
    if (wglGetCurrentContext() != nullptr) After(g_recording.result->calls[index]);
}

template <int... I>
void WrapAll(zel_cDemoKernel* kernel, std::integer_sequence<int, I...>)
{
    auto wrap = [&](int index, auto init, auto run, auto release) {
        zel_sPart* part = kernel->Parts.Items[index];
        g_recording.originals[index] = *part;
        g_recording.result->hasInit[index] = part->Init != nullptr;
        g_recording.result->hasRun[index] = part->Run != nullptr;
        g_recording.result->hasRelease[index] = part->Release != nullptr;
        // Only non-null callbacks are replaced, so the kernel still sees a missing callback as
        // missing. The has* flags are taken from the script's pointers before the swap.
        if (part->Init) part->Init = init;
        if (part->Run) part->Run = run;
        if (part->Release) part->Release = release;
    };
    (wrap(I, &InitWrap<I>, &RunWrap<I>, &ReleaseWrap<I>), ...);
}

void WrapParts()
{
    auto* kernel = static_cast<zel_cDemoKernel*>(zel_cKernel::GetKernel());
    // The count check guarantees that indices 0 to kPartCount-1 exist in Parts.Items for WrapAll.
    if (kernel == nullptr || kernel->Parts.Count != kPartCount)
        throw std::runtime_error("the script did not register the parts of show_parts.h");
    WrapAll(kernel, std::make_integer_sequence<int, kPartCount>());
}

// The texture name an object holds, read through a member pointer.
struct NamePeek : zel_cTexture {
    using zel_cTexture::m_TextureName;
};
uint32_t HeldName(const zel_cTexture& texture)
{
    // The using-declaration makes the member nameable through NamePeek. Its address still has type
    // pointer-to-zel_cTexture-member, so it applies to any texture object.
    constexpr uint32_t zel_cTexture::*name = &NamePeek::m_TextureName;
    return texture.*name;
}

std::string MakeWorkFolder()
{
    // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array. The returned
    // pointer aims into it and is copied into the string before the array goes out of scope.
    char pattern[] = "/tmp/mo_show_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (dir == nullptr) throw std::runtime_error("cannot make a working folder");
    return dir;
}

std::vector<unsigned char> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

namespace {

template <typename T>
void CopyValue(T& to, const T& from)
{
    to = from;
}
// Arrays cannot be assigned, so this overload copies array members of the state element by
// element. Overload resolution prefers it for T[N].
template <typename T, size_t N>
void CopyValue(T (&to)[N], const T (&from)[N])
{
    std::copy(from, from + N, to);
}

}  // namespace

ShowState ShowState::Save()
{
    ShowState s;
// Each state entry expands to a copy from the global of the same name into the member.
#define MO_SAVE_STATE(type, name, extent) CopyValue(s.name, ::name);
    MO_SHOW_STATE(MO_SAVE_STATE)
#undef MO_SAVE_STATE
    return s;
}

void ShowState::Restore() const
{
#define MO_RESTORE_STATE(type, name, extent) CopyValue(::name, name);
    MO_SHOW_STATE(MO_RESTORE_STATE)
#undef MO_RESTORE_STATE
}

const char* PartName(int part)
{
    // Any part outside 0 to kPartCount-1 is described as "?".
    return part >= 0 && part < kPartCount ? kShowParts[part].name : "?";
}

GlState ReadGlState()
{
    GlState s;
    s.blend = glIsEnabled(GL_BLEND);
    s.depthTest = glIsEnabled(GL_DEPTH_TEST);
    s.cullFace = glIsEnabled(GL_CULL_FACE);
    glGetIntegerv(GL_BLEND_SRC, &s.blendSrc);
    glGetIntegerv(GL_BLEND_DST, &s.blendDst);
    glGetFloatv(GL_CURRENT_COLOR, s.colour);
    s.texGenS = glIsEnabled(GL_TEXTURE_GEN_S);
    s.texGenT = glIsEnabled(GL_TEXTURE_GEN_T);
    s.lighting = glIsEnabled(GL_LIGHTING);
    s.rescaleNormal = glIsEnabled(GL_RESCALE_NORMAL);
    s.vertexArray = glIsEnabled(GL_VERTEX_ARRAY);
    s.normalArray = glIsEnabled(GL_NORMAL_ARRAY);
    s.texCoordArray = glIsEnabled(GL_TEXTURE_COORD_ARRAY);
    s.light0 = glIsEnabled(GL_LIGHT0);
    s.light1 = glIsEnabled(GL_LIGHT1);
    glGetIntegerv(GL_MATRIX_MODE, &s.matrixMode);
    // Indexed by matching held names, not by the raw GL name, so it compares across runs.
    s.texture = BoundShowTexture();
    glGetDoublev(GL_MODELVIEW_MATRIX, s.modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, s.projection);
    return s;
}

std::string Describe(const Call& call)
{
    return std::string(1, call.kind) + " " + PartName(call.part);
}

std::vector<std::string> Result::FrameCalls(uint64_t frame) const
{
    std::vector<std::string> out;
    for (const Call& c : calls)
        if (c.frame == frame) out.push_back(Describe(c));
    return out;
}

// Calls are appended in frame order, so the first match has the earliest frame.
int64_t Result::FirstRunFrame(int part) const
{
    for (const Call& c : calls)
        if (c.kind == 'R' && c.part == part) return int64_t(c.frame);
    return -1;
}

std::vector<unsigned char> ReadFrame()
{
    std::vector<unsigned char> pixels(640 * 480 * 4);
    glReadPixels(0, 0, 640, 480, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

InkBox Ink(const std::vector<unsigned char>& frame, int y0, int y1)
{
    InkBox box;
    // Rows are clamped to the frame: y0 = -10 and y1 = 600 scan rows 0 to 479. If no pixel
    // qualifies, the box keeps its initial values and Empty() is true.
    for (int y = std::max(0, y0); y < std::min(480, y1); ++y)
        for (int x = 0; x < 640; ++x) {
            const unsigned char* p = &frame[size_t(y * 640 + x) * 4];
            if (p[0] > 128 || p[1] > 128 || p[2] > 128) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                // Row 0 is the bottom of the GL frame, so bottom is the smallest y.
                box.bottom = std::min(box.bottom, y);
                box.top = std::max(box.top, y);
            }
        }
    return box;
}

std::vector<int> TexturesHoldingNames()
{
    // A texture with a name binds it; one without leaves the binding alone.
    GLint saved = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &saved);
    std::vector<int> held;
    for (int i = 0; i < kShowTextureCount; ++i) {
        // Unbinding first means a texture whose Bind binds nothing shows up as 0.
        glBindTexture(GL_TEXTURE_2D, 0);
        g_ShowTextures[i]->Bind();
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        if (bound != 0) held.push_back(i);
    }
    // Restores the caller's binding, so recording does not change what the show draws next.
    glBindTexture(GL_TEXTURE_2D, GLuint(saved));
    return held;
}

int TextureIndex(const char* globalName)
{
    for (int i = 0; i < kShowTextureCount; ++i)
        if (std::strcmp(kShowTextureNames[i], globalName) == 0) return i;
    return -1;
}

const char* TextureName(int index)
{
    return index >= 0 && index < kShowTextureCount ? kShowTextureNames[index] : "?";
}

int BoundShowTexture()
{
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    for (int i = 0; i < kShowTextureCount; ++i)
        if (HeldName(*g_ShowTextures[i]) == uint32_t(bound)) return i;
    return -1;
}

Result RunShow(const Options& options)
{
    Result result;
    g_recording.result = &result;
    g_recording.recordTextures = options.recordTextures;

    win32test::Reset();
    // Every run starts with the sync counter the program starts with.
    sync_buffer = 0;
    fmod3_testing::SetManualOutput(false);
    if (!options.realTime) {
        headless::Settings settings;
        settings.step = options.step;
        headless::Enable(settings);
        headless::SetFrameHook([&](uint64_t frame, uint32_t clock) {
            // Frames are numbered from 0, so frame + 1 is the count of swaps so far.
            result.frames = frame + 1;
            if (options.atSwap) options.atSwap(frame, clock);
        });
    }
    bool wrapped = false;
    uint64_t turns = 0;
    // Runs at the top of every main-loop turn. Parts are wrapped on the first turn, after the
    // script has registered them, and WrapParts throws if it has not.
    win32test::SetPeekHook([&]() {
        if (!wrapped) {
            WrapParts();
            wrapped = true;
        }
        if (options.realTime) result.frames = turns++;
        if (options.beforeTurn) options.beforeTurn(result.frames);
        // The flag makes sure quit is injected only once even though later turns still exceed
        // maxFrames.
        if (result.frames >= options.maxFrames && !result.closedBySafetyNet) {
            result.closedBySafetyNet = true;
            win32test::InjectQuit();
        }
    });
    if (options.escapeFromStart) win32test::HoldKey(VK_ESCAPE);

    const std::string folder = MakeWorkFolder();
    if (options.withDataBin) {
        std::ofstream out(folder + "/Data.bin", std::ios::binary);
        out.write(reinterpret_cast<const char*>(options.dataBin.data()), std::streamsize(options.dataBin.size()));
    }
    char previous[4096];
    // If getcwd fails, the empty string is kept, and the later chdir back reports an error through
    // perror.
    if (getcwd(previous, sizeof previous) == nullptr) previous[0] = '\0';
    if (chdir(folder.c_str()) != 0) throw std::runtime_error("cannot enter " + folder);

    // The working directory is the temporary folder, so the show finds Data.bin there by a
    // relative name.
    result.exitCode = WinMain(nullptr, nullptr, const_cast<char*>(""), SW_SHOWDEFAULT);

    result.boxes = win32test::MessageBoxes();
    result.titles = win32test::Titles();
    if (chdir(previous) != 0) std::perror("chdir");
    // Removing a Data.bin that was never written simply fails. rmdir succeeds only if the show
    // left nothing else in the folder.
    std::remove((folder + "/Data.bin").c_str());
    rmdir(folder.c_str());

    // After WinMain, without a context: the objects' own names.
    for (int i = 0; i < kShowTextureCount; ++i)
        if (HeldName(*g_ShowTextures[i]) != ZEL_NO_TEXTURE) result.texturesAfter.push_back(i);
    win32test::SetPeekHook(nullptr);
    headless::SetFrameHook(nullptr);
    headless::Disable();
    g_recording.result = nullptr;
    return result;
}

std::function<uint32_t(uint64_t)> LandOn(std::vector<uint32_t> clocks, uint32_t stride)
{
    std::sort(clocks.begin(), clocks.end());
    // upper_bound finds the first clock strictly after now, so a value already reached is skipped.
    // With clocks {13007}, stride 17 and now 13000, the step is 7; at 13007 the step is back to
    // 17. With no clocks, every step is the stride.
    return [clocks, stride](uint64_t) -> uint32_t {
        const uint32_t now = headless::Clock();
        auto next = std::upper_bound(clocks.begin(), clocks.end(), now);
        if (next != clocks.end() && *next - now < stride) return *next - now;
        return stride;
    };
}

std::vector<uint32_t> SceneChanges()
{
    std::vector<uint32_t> clocks;
    // Every part after the intro and before the quit part contributes its start.
    for (int part = kIntro + 1; part < kQuit; ++part) clocks.push_back(kShowParts[part].startMs);
    return clocks;
}

std::vector<unsigned char> PackDataBin(const std::vector<Member>& members)
{
    std::vector<datagen::Member> packed;
    for (const Member& m : members) packed.push_back(datagen::Member{m.name, m.bytes});
    std::vector<unsigned char> out;
    std::string error;
    if (!datagen::BuildArchive(packed, &out, &error)) throw std::runtime_error("cannot pack: " + error);
    return out;
}

std::vector<Member> BuiltContent(const std::vector<std::string>& without)
{
    std::vector<Member> members;
    DIR* dir = opendir(MO_CONTENT_DIR);
    if (dir == nullptr) throw std::runtime_error("no content folder " MO_CONTENT_DIR);
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        // Skips names shorter than five characters as well as dot entries, including "." and "..".
        if (name.size() < 5 || name[0] == '.') continue;
        if (std::find(without.begin(), without.end(), name) != without.end()) continue;
        names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    // A name found inside a later one must come first for the archive's
    // lookup; the packer refuses the other order.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // Puts a before b when a is contained in a different name b. For example, "logo.png" moves
        // ahead of "big_logo.png" even though the alphabetical sort put it after.
        return b.find(a) != std::string::npos && a != b;
    });
    for (const std::string& name : names) members.push_back(Member{name, ReadFile(std::string(MO_CONTENT_DIR) + "/" + name)});
    return members;
}

std::vector<unsigned char> SyncModule(const std::vector<int>& syncRows, int rows)
{
    xm::Module m;
    m.name = "sync fixture";
    m.channels = 2;
    m.speed = 1;
    m.tempo = 125;
    // Patterns hold at most 256 rows. For 11400 rows this gives 44 full patterns plus one of 136
    // rows, played in order.
    for (int start = 0; start < rows; start += 256) {
        m.patterns.emplace_back(std::min(256, rows - start), 2);
        m.orders.push_back(uint8_t(m.patterns.size() - 1));
    }
    xm::Instrument tone;
    tone.name = "tone";
    xm::Sample s;
    s.data = xm::Synthesize(xm::Waveform::Sine, 32 * 16, 32, 0.2);
    s.loop = xm::Loop::Forward;
    s.loopLength = uint32_t(s.data.size());
    tone.samples.push_back(s);
    m.instruments.push_back(tone);
    // The tone starts on row 0 of channel 0 and keeps playing through its forward loop.
    m.patterns[0].At(0, 0).note = xm::Note(0, 4);
    m.patterns[0].At(0, 0).instrument = 1;
    for (int row : syncRows) {
        // A row named twice has its second event on the tone's channel.
        xm::Cell* c = &m.patterns[size_t(row / 256)].At(row % 256, 1);
        if (c->effect == xm::kSync) c = &m.patterns[size_t(row / 256)].At(row % 256, 0);
        xm::Cell& cell = *c;
        cell.effect = xm::kSync;
        // The parameter is the row's low byte: row 50 gives 50, and row 300 gives 44.
        cell.param = uint8_t(row & 0xFF);
    }
    const std::vector<uint8_t> bytes = xm::Write(m);
    // Write returns nothing for a module it rejects, and Validate supplies the reason.
    if (bytes.empty()) throw std::runtime_error("bad module: " + xm::Validate(m));
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

std::vector<int> ShowSyncRows()
{
    std::vector<int> ms = {1000, 2500, 4500, 6500, 8500, 10500};      // 1..6
    for (int v = 7; v <= 18; ++v) ms.push_back(14000 + (v - 7) * 4000);   // 14.0..58.0 s
    ms.push_back(65500);                                                 // 19
    ms.push_back(67500);                                                 // 20
    for (int v = 21; v <= 35; ++v) ms.push_back(69000 + (v - 21) * 1700);  // 69.0..92.8 s
    ms.push_back(93500);                                                 // 36
    ms.push_back(94500);                                                 // 37
    for (int v = 38; v <= 43; ++v) ms.push_back(96000 + (v - 38) * 3000);  // 96..111 s
    for (int v = 44; v <= 48; ++v) ms.push_back(117000 + (v - 44) * 2500); // 117..127 s
    ms.push_back(133000);                                                // 49
    std::vector<int> rows;
    // At speed 1 and tempo 125, a row lasts 20 ms, so 1000 ms maps to row 50 and 133000 ms to row
    // 6650, within kShowRows.
    for (int t : ms) rows.push_back(t / 20);
    return rows;
}

}  // namespace showtest
