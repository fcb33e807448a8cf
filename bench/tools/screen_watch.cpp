// Watches the X screen while a program starts: runs COMMAND, samples rows of
// the window's area every millisecond or two, and prints one JSON line with
// the times (ms after the launch) of the first change, of the first white
// frame and how long white frames showed, of the first frame in the
// interface's dark background, and of the last change before the screen,
// dark by then, stayed still for QUIET ms. Then ends the program and waits for it.
//   inkwarden-bench-screen WIDTH HEIGHT QUIET_MS -- COMMAND...
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Sample {
    std::uint64_t hash = 0;
    double white = 0; // share of pixels that are (near) white
    double dark = 0;  // share of pixels in the interface's background colour, #020617
};

Sample sample(Display* display, Window root, int width, int height) {
    Sample s;
    std::uint64_t hash = 1469598103934665603ull;
    long pixels = 0, white = 0, dark = 0;
    constexpr int rows = 12;
    for (int r = 0; r < rows; ++r) {
        const int y = 2 + (height - 4) * r / (rows - 1);
        XImage* image = XGetImage(display, root, 0, y, static_cast<unsigned>(width), 1, AllPlanes, ZPixmap);
        if (!image) continue;
        for (int x = 0; x < width; x += 2) {
            const unsigned long p = XGetPixel(image, x, 0);
            const unsigned red = (p >> 16) & 0xff, green = (p >> 8) & 0xff, blue = p & 0xff;
            hash = (hash ^ p) * 1099511628211ull;
            ++pixels;
            if (red > 240 && green > 240 && blue > 240) ++white;
            if (red < 12 && green < 16 && blue >= 15 && blue <= 35) ++dark;
        }
        XDestroyImage(image);
    }
    s.hash = hash;
    s.white = pixels ? static_cast<double>(white) / pixels : 0;
    s.dark = pixels ? static_cast<double>(dark) / pixels : 0;
    return s;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6 || std::strcmp(argv[4], "--") != 0) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT QUIET_MS -- COMMAND...\n", argv[0]);
        return 2;
    }
    const int width = std::atoi(argv[1]), height = std::atoi(argv[2]);
    const double quiet = std::atof(argv[3]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    const Sample before = sample(display, root, width, height);

    const auto start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        execvp(argv[5], argv + 5);
        _exit(127);
    }
    const auto ms = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };

    double first_change = -1, first_dark = -1, last_change = -1, white_ms = 0, first_white = -1;
    std::uint64_t last_hash = before.hash;
    double last_time = 0;
    bool last_white = false;
    while (ms() < 30000) {
        const Sample s = sample(display, root, width, height);
        const double now = ms();
        if (last_white) white_ms += now - last_time;
        last_time = now;
        last_white = s.white > 0.5;
        if (last_white && first_white < 0) first_white = now;
        if (s.hash != last_hash) {
            last_hash = s.hash;
            last_change = now;
            if (first_change < 0) first_change = now;
        }
        if (first_dark < 0 && first_change >= 0 && s.dark > 0.5) first_dark = now;
        if (first_dark >= 0 && now - last_change > quiet) break;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
    XCloseDisplay(display);
    std::printf("{\"firstChange\":%.1f,\"firstWhite\":%.1f,\"whiteMs\":%.1f,\"firstDark\":%.1f,\"settled\":%.1f}\n",
                first_change, first_white, white_ms, first_dark, last_change);
    return 0;
}
