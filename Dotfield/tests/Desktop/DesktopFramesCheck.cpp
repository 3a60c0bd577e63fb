// Checks, from the X server's own view, how the program's windows stand on a
// desktop run by a window manager: every window's frame (the window manager's
// title bar and borders included) lies wholly on the screen, no frame covers
// another, the windows named are there and the main window has the keyboard.
// It reads the state again and again until every check holds over a
// settling time or the deadline passes; then it prints what it saw (and
// what failed) and can save the screen as a PNG file.
//
// dotfield-desktop-check [--expect TITLE]... [--active TITLE] [--while FILE]
//                        [--deadline SECONDS] [--settle SECONDS] [--screenshot FILE]
// TITLE matches a window whose title starts with it. With --while the checks
// count only while FILE exists (the program keeps it while it prints). Exit status 0 when every
// check held, 1 when one still failed at the deadline, 2 on a usage error or
// when the display cannot be opened.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <QImage>
#include <QRect>
#include <QString>

// After Qt: Xlib's macros (Status, None, Bool) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct Frame {
    Window window = 0;
    std::string title;
    QRect frame;
    bool operator==(const Frame&) const = default;
};

struct Desktop {
    QRect screen;
    std::vector<Frame> frames;
    Window active = 0;
    bool operator==(const Desktop&) const = default;
};

struct Options {
    std::vector<std::string> expected;
    std::string active = "Dotfield";
    double deadlineSeconds = 60;
    double settleSeconds = 1;
    std::string screenshot;
    std::string whileFile;
};

// The values of a window property of the given type, or none.
template <typename Value>
std::vector<Value> property(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<Value> values;
    if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
                           &actualType, &format, &count, &remaining, &data) == Success &&
        data != nullptr) {
        if (actualType == type) {
            // Xlib hands 32-bit items as longs.
            for (unsigned long i = 0; i < count; ++i) {
                if (format == 32) {
                    values.push_back(static_cast<Value>(reinterpret_cast<unsigned long*>(data)[i]));
                } else if (format == 8) {
                    values.push_back(static_cast<Value>(data[i]));
                }
            }
        }
        XFree(data);
    }
    return values;
}

std::string titleOf(Display* display, Window window) {
    const auto bytes =
        property<char>(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False));
    return {bytes.begin(), bytes.end()};
}

Desktop readDesktop(Display* display) {
    const Window root = DefaultRootWindow(display);
    Desktop desktop;
    desktop.screen = QRect(0, 0, DisplayWidth(display, DefaultScreen(display)),
                           DisplayHeight(display, DefaultScreen(display)));
    const auto active = property<Window>(display, root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
    desktop.active = active.empty() ? 0 : active.front();
    for (const Window window : property<Window>(display, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.map_state != IsViewable) {
            continue;
        }
        int x = 0;
        int y = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
        // Left, right, top, bottom.
        auto extents = property<long>(display, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        extents.resize(4, 0);
        const QRect inside(x, y, attributes.width, attributes.height);
        desktop.frames.push_back(
            {window, titleOf(display, window),
             inside.adjusted(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]),
                             static_cast<int>(extents[1]), static_cast<int>(extents[3]))});
    }
    return desktop;
}

const Frame* titled(const Desktop& desktop, const std::string& title) {
    for (const Frame& frame : desktop.frames) {
        if (frame.title.rfind(title, 0) == 0) {
            return &frame;
        }
    }
    return nullptr;
}

std::string describe(const QRect& r) {
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + "+" + std::to_string(r.x()) + "+" +
           std::to_string(r.y());
}

// What is wrong with the desktop; empty when every check holds.
std::vector<std::string> faults(const Desktop& desktop, const Options& options) {
    std::vector<std::string> found;
    if (!options.whileFile.empty() && !std::filesystem::exists(options.whileFile)) {
        found.push_back(options.whileFile + " is missing: the program is not printing");
    }
    for (const std::string& title : options.expected) {
        if (titled(desktop, title) == nullptr) {
            found.push_back("no window titled \"" + title + "\"");
        }
    }
    for (std::size_t i = 0; i < desktop.frames.size(); ++i) {
        const Frame& a = desktop.frames[i];
        if (!desktop.screen.contains(a.frame)) {
            found.push_back("\"" + a.title + "\" " + describe(a.frame) + " is not wholly on the screen " +
                            describe(desktop.screen));
        }
        for (std::size_t j = i + 1; j < desktop.frames.size(); ++j) {
            const Frame& b = desktop.frames[j];
            if (a.frame.intersects(b.frame)) {
                found.push_back("\"" + a.title + "\" and \"" + b.title + "\" overlap in " +
                                describe(a.frame.intersected(b.frame)));
            }
        }
    }
    const Frame* active = titled(desktop, options.active);
    if (active == nullptr || active->window != desktop.active) {
        std::string holder = "no window";
        for (const Frame& frame : desktop.frames) {
            if (frame.window == desktop.active) {
                holder = "\"" + frame.title + "\"";
            }
        }
        found.push_back("the keyboard is with " + holder + ", not \"" + options.active + "\"");
    }
    return found;
}

void print(const Desktop& desktop) {
    std::printf("screen %s\n", describe(desktop.screen).c_str());
    for (const Frame& frame : desktop.frames) {
        std::printf("  frame %-14s %s%s\n", describe(frame.frame).c_str(), frame.title.c_str(),
                    frame.window == desktop.active ? "   [has the keyboard]" : "");
    }
}

bool saveScreen(Display* display, const QRect& screen, const std::string& file) {
    XImage* image =
        XGetImage(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(screen.width()),
                  static_cast<unsigned>(screen.height()), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    QImage picture(screen.width(), screen.height(), QImage::Format_RGB32);
    for (int y = 0; y < screen.height(); ++y) {
        for (int x = 0; x < screen.width(); ++x) {
            picture.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000U);
        }
    }
    XDestroyImage(image);
    return picture.save(QString::fromStdString(file), "PNG");
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) {
            return std::nullopt;
        }
        const std::string value = argv[++i];
        if (name == "--expect") {
            options.expected.push_back(value);
        } else if (name == "--active") {
            options.active = value;
        } else if (name == "--deadline") {
            options.deadlineSeconds = std::strtod(value.c_str(), nullptr);
        } else if (name == "--settle") {
            options.settleSeconds = std::strtod(value.c_str(), nullptr);
        } else if (name == "--while") {
            options.whileFile = value;
        } else if (name == "--screenshot") {
            options.screenshot = value;
        } else {
            return std::nullopt;
        }
    }
    return options;
}

// A window may go away between listing and reading it: it is skipped.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--expect TITLE]... [--active TITLE] [--deadline SECONDS] "
                     "[--settle SECONDS] [--screenshot FILE]\n",
                     argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "dotfield-desktop-check: cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(ignoreErrors);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(options->deadlineSeconds);
    const auto settle = std::chrono::duration<double>(options->settleSeconds);
    Desktop desktop = readDesktop(display);
    auto unchangedSince = Clock::now();
    std::vector<std::string> found = faults(desktop, *options);
    // The windows still open, move and take the keyboard while the program
    // starts: the checks must hold on a desktop that has stopped changing.
    while (!(found.empty() && Clock::now() - unchangedSince >= settle) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const Desktop now = readDesktop(display);
        if (!(now == desktop)) {
            desktop = now;
            unchangedSince = Clock::now();
        }
        found = faults(desktop, *options);
    }
    print(desktop);
    for (const std::string& fault : found) {
        std::printf("FAULT: %s\n", fault.c_str());
    }
    int status = found.empty() ? 0 : 1;
    if (!options->screenshot.empty()) {
        if (saveScreen(display, desktop.screen, options->screenshot)) {
            std::printf("screen saved in %s\n", options->screenshot.c_str());
        } else {
            std::fprintf(stderr, "dotfield-desktop-check: could not save %s\n", options->screenshot.c_str());
            status = 1;
        }
    }
    XCloseDisplay(display);
    return status;
}
