// The program's player is a global object destroyed after main returns. This
// program leaves it holding music that still plays, with Zxx callbacks
// firing, and returns from main: the process must end cleanly, and no
// callback may run once the player's destructor has returned.
//
// Usage: exit_player module|stream device|silent
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "fmod3/testing.h"
#include "sound_fixtures.h"
#include "zel_music.h"

namespace {

std::atomic<int> g_events{0};
std::string g_path;

void CountZxx(FMUSIC_MODULE*, unsigned char) { ++g_events; }

// Destroyed after the player (constructed before it): checks that the
// player's destructor left nothing running.
struct AfterPlayer {
    ~AfterPlayer()
    {
        if (!g_path.empty()) std::remove(g_path.c_str());
        const int seen = g_events;
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        if (g_events != seen) {
            std::fprintf(stderr, "a callback ran after the player was destroyed\n");
            std::_Exit(4);
        }
        if (fmod3_testing::CurrentOutput() != fmod3_testing::Output::None) {
            std::fprintf(stderr, "the sound output still runs\n");
            std::_Exit(5);
        }
    }
} g_afterPlayer;

}  // namespace

zel_cMusic g_Music;

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (argc != 3) return 2;
    const bool stream = std::strcmp(argv[1], "stream") == 0;
    fmod3_testing::SetDeviceFailure(std::strcmp(argv[2], "silent") == 0);

    // A looping module with Z on every row at speed 1, or 10 s of WAVE.
    std::vector<uint8_t> bytes;
    if (stream) {
        bytes = sound_fixtures::MakeWave(441000, 2);
    } else {
        auto m = sound_fixtures::MakeModule({64});
        m.patterns[0].At(0, 0).note = xm::Note(0, 4);
        m.patterns[0].At(0, 0).instrument = 1;
        for (int r = 0; r < 64; ++r) sound_fixtures::SetEffect(m, 0, r, 1, xm::kSync, uint8_t(r));
        bytes = xm::Write(m);
    }
    g_path = "exit_player_" + std::to_string(getpid()) + (stream ? ".wav" : ".xm");
    FILE* f = std::fopen(g_path.c_str(), "wb");
    if (f == nullptr || std::fwrite(bytes.data(), bytes.size(), 1, f) != 1) return 2;
    std::fclose(f);

    if (!g_Music.Load(g_path.c_str(), nullptr)) return 3;
    if ((g_Music.Stream != nullptr) != stream) return 3;
    const auto expected = std::strcmp(argv[2], "silent") == 0 ? fmod3_testing::Output::Silent
                                                              : fmod3_testing::Output::Device;
    if (fmod3_testing::CurrentOutput() != expected) return 3;
    FMUSIC_SetZxxCallback(g_Music.Song, &CountZxx);
    g_Music.Play();
    if (g_Music.Channel < 0) return 3;
    if (!stream) {
        // Wait until the callbacks run on the output's thread.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (g_events < 3)
            if (std::chrono::steady_clock::now() > end) return 3;
            else std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;  // the music still plays
}
