// The music player on arbitrary bytes: loads them as its music file (the
// archive hands it the same bytes from a member), seeks, starts and mixes a
// little, then closes, as the program does.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "fmod3/testing.h"
#include "zel_music.h"

namespace {
int MemoryFile()
{
    static int fd = memfd_create("fuzz_music", 0);
    return fd;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool manual = [] {
        fmod3_testing::SetManualOutput(true);
        return true;
    }();
    const int fd = MemoryFile();
    if (!manual || fd < 0 || ftruncate(fd, 0) != 0) return 0;
    if (size > 0 && pwrite(fd, data, size, 0) != static_cast<ssize_t>(size)) return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);

    zel_cMusic music;
    if (music.Load(path.c_str(), nullptr)) {
        if (music.Stream == nullptr && music.Song == nullptr) __builtin_trap();
        music.SetTime(50);
        music.Play();
        fmod3_testing::Render(4096);
        music.Paused = true;
        music.Play();  // already playing: nothing changes
        fmod3_testing::Render(4096);
    } else if (music.Stream != nullptr || music.Song != nullptr) {
        __builtin_trap();
    }
    music.Close();
    if (fmod3_testing::OpenStreams() != 0 || fmod3_testing::OpenModules() != 0) __builtin_trap();
    return 0;
}
