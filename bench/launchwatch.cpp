// SPDX-License-Identifier: GPL-3.0-or-later
// Launches programs by turns and watches the X server from outside: the time from launch until
// the server maps a top-level window of the given title, and the peak memory of the program.
// With --listen, it also reads the capturing pipe sink and notes when the program was first
// heard after its window was mapped.
// Usage: bench_launchwatch [--listen FIFO] RUNS KEEP_MS TITLE PROGRAM [TITLE PROGRAM...]
// Prints one line per program: "PROGRAM launch_ms=<median> peak_kb=<median>", and
// "first_sound_ms=<median>" after it for a program heard in every run.
#include "sinklistener.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

bool hasTitle(Display *display, Window window, const char *title)
{
    char *name = nullptr;
    const bool match = XFetchName(display, window, &name) && name && !std::strcmp(name, title);
    if (name)
        XFree(name);
    return match;
}

struct Run
{
    double launchMs = -1;
    long peakKb = 0;
    double firstSoundMs = -1; // after the window was mapped
};

// Launches program and waits (up to 20 s) for its window to be mapped; keeps it keepMs longer.
Run launch(Display *display, const char *title, const char *program, int keepMs, SinkListener *sink)
{
    Run run;
    const Clock::time_point start = Clock::now();
    std::int64_t mapped = 0;
    const pid_t pid = fork();
    if (pid == 0) {
        execl(program, program, static_cast<char *>(nullptr));
        std::perror(program);
        _exit(127);
    }
    while (run.launchMs < 0 && msSince(start) < 20000) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MapNotify && hasTitle(display, event.xmap.window, title)) {
                run.launchMs = msSince(start);
                mapped = SinkListener::now();
            }
        }
        if (run.launchMs >= 0)
            break;
        pollfd p{ ConnectionNumber(display), POLLIN, 0 };
        poll(&p, 1, 5);
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            std::fprintf(stderr, "launchwatch: %s ended before its window showed\n", program);
            return run;
        }
    }
    if (run.launchMs < 0)
        std::fprintf(stderr, "launchwatch: %s showed no window titled \"%s\" in 20 s\n", program,
                     title);
    else
        usleep(useconds_t(keepMs) * 1000);
    if (sink && run.launchMs >= 0) {
        const std::int64_t heard = sink->firstSoundAfter(mapped);
        if (heard >= 0)
            run.firstSoundMs = double(heard - mapped) / 1e6;
    }
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    // A program stuck where it does not take SIGTERM is killed outright.
    const Clock::time_point asked = Clock::now();
    while (wait4(pid, &status, WNOHANG, &usage) != pid) {
        if (msSince(asked) > 2000)
            kill(pid, SIGKILL);
        usleep(10000);
    }
    run.peakKb = usage.ru_maxrss;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    SinkListener listener;
    SinkListener *sink = nullptr;
    if (argc > 2 && !std::strcmp(argv[1], "--listen")) {
        if (!listener.start(argv[2])) {
            std::perror(argv[2]);
            return 1;
        }
        sink = &listener;
        argc -= 2;
        argv += 2;
    }
    if (argc < 5 || (argc - 3) % 2) {
        std::fprintf(stderr,
                     "usage: %s [--listen FIFO] RUNS KEEP_MS TITLE PROGRAM [TITLE PROGRAM...]\n",
                     argv[0]);
        return 2;
    }
    const int runs = std::atoi(argv[1]);
    const int keepMs = std::atoi(argv[2]);
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "launchwatch: cannot open the X display \"%s\"\n",
                     std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);

    const int programs = (argc - 3) / 2;
    std::vector<std::vector<double>> times(static_cast<size_t>(programs)),
        peaks(static_cast<size_t>(programs)), sounds(static_cast<size_t>(programs));
    for (int r = 0; r < runs; ++r) {
        // By turns, so that the machine's moods weigh on every program alike.
        for (int p = 0; p < programs; ++p) {
            const Run run = launch(display, argv[3 + 2 * p], argv[4 + 2 * p], keepMs, sink);
            if (run.launchMs < 0)
                return 1;
            times[size_t(p)].push_back(run.launchMs);
            peaks[size_t(p)].push_back(double(run.peakKb));
            if (run.firstSoundMs >= 0)
                sounds[size_t(p)].push_back(run.firstSoundMs);
            XSync(display, True);
        }
    }
    for (int p = 0; p < programs; ++p) {
        std::printf("%s launch_ms=%.1f peak_kb=%.0f", argv[4 + 2 * p], median(times[size_t(p)]),
                    median(peaks[size_t(p)]));
        if (sounds[size_t(p)].size() == size_t(runs))
            std::printf(" first_sound_ms=%.1f", median(sounds[size_t(p)]));
        std::printf("\n");
    }
    XCloseDisplay(display);
    return 0;
}
