/* Loaded into the program by startup_bench (LD_PRELOAD): at the end of the
 * first frame, the first SDL_GL_SwapWindow on a window or the first glFinish of
 * a headless run with a frame log, it writes the time since
 * STARTUP_PROBE_T0 (CLOCK_MONOTONIC, ns, taken by the bench before it started
 * the program) to the file STARTUP_PROBE_OUT and ends the process. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static void FirstFrameDone(const char* what)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* start = getenv("STARTUP_PROBE_T0");
    const char* out = getenv("STARTUP_PROBE_OUT");
    const long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec - (start ? atoll(start) : 0);
    FILE* file = out ? fopen(out, "w") : NULL;
    if (file != NULL) {
        fprintf(file, "%s %.3f\n", what, (double)ns / 1e6);
        fclose(file);
    }
    _exit(0);
}

void SDL_GL_SwapWindow(void* window)
{
    void (*real)(void*) = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    if (real != NULL) real(window);
    FirstFrameDone("swap");
}

void glFinish(void)
{
    void (*real)(void) = (void (*)(void))dlsym(RTLD_NEXT, "glFinish");
    if (real != NULL) real();
    FirstFrameDone("finish");
}
