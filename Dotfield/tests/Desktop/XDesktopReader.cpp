/*
 * Reads the desktop through Xlib on one display connection, opened at construction and closed at
 * destruction. read() takes the default screen's size, the keyboard holder and the bottom-to-top
 * order of the root's children. It then turns each viewable client of the program's class in
 * _NET_CLIENT_LIST into a frame: its outer rectangle grown by _NET_FRAME_EXTENTS, its inner size,
 * its minimum size hint and its stacking index. saveScreen grabs the root window into a PNG. Xlib
 * errors are swallowed, so a window that vanishes mid-read is skipped.
 */
#include "Dotfield/tests/Desktop/XDesktopReader.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include <QImage>
#include <QString>

// After Qt: Xlib's macros (Status, None, Bool) would break Qt's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace Dotfield::DesktopCheck {

namespace {

// The values of a window property of the given type, or none.
template <typename Value>
std::vector<Value> property(Display* display, Window window, const char* name, Atom type) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    std::vector<Value> values;
    // At most 4096 32-bit units are asked for, from offset 0, without deleting the property. A
    // property of another type, or any failure, gives an empty vector.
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
    // The bytes are taken as they are; a window without the property gives an empty title.
    return {bytes.begin(), bytes.end()};
}

// The window's WM_CLASS class, if it has one.
bool classOf(Display* display, Window window, std::string& windowClass) {
    XClassHint hint{};
    // Zero means the window carries no WM_CLASS, and keyboardHolder then keeps climbing to the
    // parent.
    if (XGetClassHint(display, window, &hint) == 0) {
        return false;
    }
    windowClass = hint.res_class != nullptr ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    return true;
}

Window parentOf(Display* display, Window window) {
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, window, &root, &parent, &children, &count) == 0) {
        // A zero parent ends the upward walks in keyboardHolder and in read's stacking lookup.
        return 0;
    }
    if (children != nullptr) {
        XFree(children);
    }
    return parent;
}

// A window may go away between listing and reading it: it is skipped.
int ignoreErrors(Display*, XErrorEvent*) {
    // Xlib ignores the handler's return value. Replacing the default handler keeps an error about
    // a vanished window from ending the process.
    return 0;
}

} // namespace

XDesktopReader::XDesktopReader(std::string programClass)
    : display_(XOpenDisplay(nullptr)), programClass_(std::move(programClass)) {
    // The handler is process-wide in Xlib, so it applies to every display connection in the
    // process, not only this one.
    XSetErrorHandler(ignoreErrors);
}

XDesktopReader::~XDesktopReader() {
    if (display_ != nullptr) {
        XCloseDisplay(display_);
    }
}

bool XDesktopReader::windowManagerRuns() {
    const Window root = DefaultRootWindow(display_);
    const auto check = property<Window>(display_, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    // A window manager following the freedesktop hints puts its own check window's id in this root
    // property. A missing property or a zero id counts as none running.
    return !check.empty() && check.front() != 0;
}

KeyboardHolder XDesktopReader::keyboardHolder() {
    Window focus = 0;
    int revert = 0;
    // The focus may be None (0), PointerRoot or the root. Each of these ends the walk at once and
    // yields the empty holder, whose window 0 KeyboardWatch ignores.
    XGetInputFocus(display_, &focus, &revert);
    const Window root = DefaultRootWindow(display_);
    // The focus may lie on a window inside a client: the client is the
    // nearest window up the tree with a class.
    for (Window window = focus; window != 0 && window != PointerRoot && window != root;
         window = parentOf(display_, window)) {
        std::string windowClass;
        if (classOf(display_, window, windowClass)) {
            return {window, titleOf(display_, window), windowClass == programClass_};
        }
    }
    return {};
}

Desktop XDesktopReader::read() {
    const Window root = DefaultRootWindow(display_);
    Desktop desktop;
    desktop.screen = QRect(0, 0, DisplayWidth(display_, DefaultScreen(display_)),
                           DisplayHeight(display_, DefaultScreen(display_)));
    desktop.keyboard = keyboardHolder();
    // The X server's own stacking, bottom to top, of the root's children:
    // each client stands where its frame (the child of the root holding it)
    // does. Some window managers' stacking lists lag behind it.
    std::vector<Window> stacking;
    {
        Window rootOfTree = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (XQueryTree(display_, root, &rootOfTree, &parent, &children, &count) != 0 && children != nullptr) {
            stacking.assign(children, children + count);
            XFree(children);
        }
    }
    const auto stackedAt = [this, root, &stacking](Window window) {
        // Climbs until the parent is the root, so a reparented client maps to the window manager's
        // frame. The result is -1 when that frame is not among the root's children.
        Window frame = window;
        for (Window parent = parentOf(display_, frame); parent != 0 && parent != root;
             parent = parentOf(display_, frame)) {
            frame = parent;
        }
        const auto found = std::find(stacking.begin(), stacking.end(), frame);
        return found == stacking.end() ? -1 : static_cast<int>(found - stacking.begin());
    };
    for (const Window window : property<Window>(display_, root, "_NET_CLIENT_LIST", XA_WINDOW)) {
        std::string windowClass;
        XWindowAttributes attributes{};
        if (!classOf(display_, window, windowClass) || windowClass != programClass_ ||
            XGetWindowAttributes(display_, window, &attributes) == 0 || attributes.map_state != IsViewable) {
            continue;
        }
        int x = 0;
        int y = 0;
        Window child = 0;
        // The client's own origin in root coordinates, inside any frame decorations.
        XTranslateCoordinates(display_, window, root, 0, 0, &x, &y, &child);
        // Left, right, top, bottom.
        auto extents = property<long>(display_, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        // A missing property leaves zero extents, so the frame equals the client area. For
        // example, a client at 100,50 of 640x480 with extents 2, 2, 28, 2 gives a frame at 98,22
        // of 644x510.
        extents.resize(4, 0);
        const QRect inside(x, y, attributes.width, attributes.height);
        QSize minimum;
        XSizeHints hints{};
        long supplied = 0;
        // Without the PMinSize flag the minimum stays an invalid QSize.
        if (XGetWMNormalHints(display_, window, &hints, &supplied) != 0 && (hints.flags & PMinSize) != 0) {
            minimum = QSize(hints.min_width, hints.min_height);
        }
        desktop.frames.push_back(
            {window, titleOf(display_, window),
             inside.adjusted(-static_cast<int>(extents[0]), -static_cast<int>(extents[2]),
                             static_cast<int>(extents[1]), static_cast<int>(extents[3])),
             inside.size(), minimum, stackedAt(window)});
    }
    return desktop;
}

bool XDesktopReader::saveScreen(const QRect& screen, const std::string& file) {
    XImage* image =
        XGetImage(display_, DefaultRootWindow(display_), 0, 0, static_cast<unsigned>(screen.width()),
                  static_cast<unsigned>(screen.height()), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    QImage picture;
    // Only a 32-bit little-endian image is taken directly. copy() detaches the pixels from the
    // XImage's buffer, which XDestroyImage frees below.
    if (image->bits_per_pixel == 32 && image->byte_order == LSBFirst) {
        // Quick, so that the keyboard is read again soon: the pixels as they are.
        picture = QImage(reinterpret_cast<const uchar*>(image->data), screen.width(), screen.height(),
                         image->bytes_per_line, QImage::Format_RGB32)
                      .copy();
    } else {
        picture = QImage(screen.width(), screen.height(), QImage::Format_RGB32);
        for (int y = 0; y < screen.height(); ++y) {
            for (int x = 0; x < screen.width(); ++x) {
                // Each pixel is read through Xlib and its top byte forced to 0xff, the opaque
                // alpha that RGB32 expects there.
                picture.setPixel(x, y, static_cast<QRgb>(XGetPixel(image, x, y)) | 0xff000000U);
            }
        }
    }
    XDestroyImage(image);
    // False also when the PNG cannot be written, as well as when XGetImage fails above.
    return picture.save(QString::fromStdString(file), "PNG");
}

} // namespace Dotfield::DesktopCheck
