// Preloaded into a GLUT program: its first glutSwapBuffers completes the frame
// (glFinish), writes "first-frame NS" with the CLOCK_MONOTONIC time in
// nanoseconds to standard output and ends the program.
#include <GL/gl.h>

#include <dlfcn.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

extern "C" void glutSwapBuffers(void)
{
    using Swap = void (*)(void);
    const Swap swap = reinterpret_cast<Swap>(dlsym(RTLD_NEXT, "glutSwapBuffers"));
    if (swap)
        swap();
    glFinish();
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    char line[64];
    const int n = std::snprintf(line, sizeof line, "first-frame %lld\n",
                                static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec);
    if (write(STDOUT_FILENO, line, n) != n)
        _exit(1);
    _exit(0);
}
