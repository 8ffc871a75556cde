/* Preloaded into a GL program: measures the CPU time of the whole process (all threads) over a run of
 * its frames, counted by eglSwapBuffers or glXSwapBuffers. After SWAP_CPU_WARMUP swaps it starts, after SWAP_CPU_FRAMES more
 * it writes "<frames> <milliseconds>" to the file SWAP_CPU_OUT and lets the program go on. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

typedef void (*SwapFunction)(void*, unsigned long);

static double ProcessCpuMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1.0e6;
}

static long Setting(const char* name, long fallback) {
    const char* text = getenv(name);
    long value = text ? atol(text) : 0;
    return value > 0 ? value : fallback;
}

typedef unsigned (*EglSwapFunction)(void*, void*);

static void Counted(void) {
    static long swaps;
    static double start;
    const long warmUp = Setting("SWAP_CPU_WARMUP", 30), frames = Setting("SWAP_CPU_FRAMES", 300);
    ++swaps;
    if (swaps == warmUp) start = ProcessCpuMs();
    if (swaps == warmUp + frames) {
        const char* path = getenv("SWAP_CPU_OUT");
        FILE* out = path ? fopen(path, "w") : NULL;
        if (out) {
            fprintf(out, "%ld %.3f\n", frames, ProcessCpuMs() - start);
            fclose(out);
        }
    }
}

void glXSwapBuffers(void* display, unsigned long drawable) {
    static SwapFunction next;
    if (!next) next = (SwapFunction)dlsym(RTLD_NEXT, "glXSwapBuffers");
    if (next) next(display, drawable);
    Counted();
}

unsigned eglSwapBuffers(void* display, void* surface) {
    static EglSwapFunction next;
    if (!next) next = (EglSwapFunction)dlsym(RTLD_NEXT, "eglSwapBuffers");
    const unsigned ok = next ? next(display, surface) : 0;
    Counted();
    return ok;
}
