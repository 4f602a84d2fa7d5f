/*
 * Looks at and drives an X server's windows through one Xlib connection, opened by Open and closed
 * by the destructor. The title searches walk the window tree from the root, and the waiting
 * methods repeat such one-time looks through WaitUntil. Window state is asked from the server
 * afresh on each look, so a window may vanish between two calls. The X error is then swallowed by
 * the handler, and the failed call's return value becomes an empty or false result.
 */
#include "x_display.h"

#include <QImage>
#include <vector>

// Xlib after Qt: its macros (Bool, Status, None) would break Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace e2e {
namespace {

// Windows come and go while the harness looks at them: an X error about a window that has
// just been destroyed must not end the test process (Xlib's default handler would).
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

std::string Utf8Property(Display* display, Window window, Atom property, Atom type) {
  Atom actualType = None;
  int actualFormat = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string value;
  // The length 1024 counts 32-bit units, so at most 4096 bytes are read and a longer title comes
  // back cut.
  if (XGetWindowProperty(display, window, property, 0, 1024, False, type, &actualType, &actualFormat,
                         &count, &after, &data) == Success &&
      data != nullptr) {
    // With format 8 the count is in bytes. A property of another type still returns Success, so
    // the type is compared too.
    if (actualType == type && actualFormat == 8) value.assign(reinterpret_cast<char*>(data), count);
    XFree(data);
  }
  return value;
}

}  // namespace

std::unique_ptr<XDisplay> XDisplay::Open(const std::string& name) {
  // Xlib keeps one error handler for the whole process, not one per connection.
  XSetErrorHandler(IgnoreXError);
  Display* display = XOpenDisplay(name.c_str());
  if (display == nullptr) return nullptr;
  return std::unique_ptr<XDisplay>(new XDisplay(display));
}

XDisplay::~XDisplay() { XCloseDisplay(display_); }

std::string XDisplay::Title(Window window) {
  const Atom netWmName = XInternAtom(display_, "_NET_WM_NAME", False);
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  std::string title = Utf8Property(display_, window, netWmName, utf8);
  // Only programs that set no UTF-8 title get here; a WM_NAME of a type other than STRING still
  // gives "".
  if (title.empty()) title = Utf8Property(display_, window, XA_WM_NAME, XA_STRING);
  return title;
}

std::string XDisplay::WmClass(Window window) {
  XClassHint hint{};
  // On success Xlib allocates both strings for the caller, so each is freed, after the class has
  // been copied out.
  if (XGetClassHint(display_, window, &hint) == 0) return {};
  std::string name = hint.res_class != nullptr ? hint.res_class : "";
  if (hint.res_name != nullptr) XFree(hint.res_name);
  if (hint.res_class != nullptr) XFree(hint.res_class);
  return name;
}

bool XDisplay::Viewable(Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return false;
  // IsViewable also needs every ancestor to be mapped: a mapped window inside an unmapped one is
  // not viewable.
  return attributes.map_state == IsViewable;
}

std::optional<Window> XDisplay::FindIn(Window parent, const std::string& title) {
  Window root = None, parentOfParent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, parent, &root, &parentOfParent, &children, &count) == 0) return std::nullopt;
  // Copied so that Xlib's list can be freed before the recursion and the early returns.
  const std::vector<Window> windows(children, children + count);
  if (children != nullptr) XFree(children);
  // Topmost first: the children come bottom to top.
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    // Skipping a window skips all that is inside it, since nothing there can be viewable either.
    if (!Viewable(*it)) continue;
    if (Title(*it) == title) return *it;
    // With a window manager the programs' windows sit inside its frames.
    if (std::optional<Window> inside = FindIn(*it, title)) return inside;
  }
  return std::nullopt;
}

std::optional<Window> XDisplay::FindWindow(const std::string& title) {
  return FindIn(DefaultRootWindow(display_), title);
}

std::vector<Window> XDisplay::FindWindows(const std::string& title) {
  std::vector<Window> found;
  CollectIn(DefaultRootWindow(display_), title, &found);
  return found;
}

std::optional<Window> XDisplay::WaitForWindow(const std::string& title, std::chrono::milliseconds timeout) {
  std::optional<Window> found;
  // The condition stores each result, so `found` holds the match that ended the wait, or nothing
  // after a timeout.
  WaitUntil([&] { return (found = FindWindow(title)).has_value(); }, timeout);
  return found;
}

bool XDisplay::WaitUntilViewable(Window window, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return Viewable(window); }, timeout);
}

bool XDisplay::WaitUntilGone(Window window, std::chrono::milliseconds timeout) {
  return WaitUntil([&] { return !Viewable(window); }, timeout);
}

std::optional<ScreenRect> XDisplay::Geometry(Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0) return std::nullopt;
  int x = 0, y = 0;
  Window child = None;
  // The attributes give a position relative to the parent, which may be a window manager's frame;
  // translating the window's own corner (0, 0) gives its place on the root.
  if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  return ScreenRect{x, y, attributes.width, attributes.height};
}

platform::status_t XDisplay::Focus(Window window, std::chrono::milliseconds timeout) {
  // Setting the focus to an unviewable window is an X error, which the handler would hide, leaving
  // the wait below to run out.
  if (!Viewable(window)) return platform::B_ENTRY_NOT_FOUND;
  XRaiseWindow(display_, window);
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
  const bool focused = WaitUntil(
      [&] {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(display_, &focus, &revert);
        // The focus must be on this very window; on a child of it does not count.
        return focus == window;
      },
      timeout);
  return focused ? platform::B_OK : platform::B_TIMED_OUT;
}

void XDisplay::Click(int x, int y) {
  // Screen -1 means the one the pointer is on. The motion goes first, so that the press lands at
  // the new place.
  XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
  XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
  XSync(display_, False);
}

QImage XDisplay::CaptureArea(Window drawable, int width, int height) {
  XImage* pixels = XGetImage(display_, drawable, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (pixels == nullptr) return QImage();
  QImage image;
  // The test server runs at depth 24 with 32-bit pixels, which is Qt's RGB32.
  if (pixels->bits_per_pixel == 32) {
    // QImage only wraps the given buffer, and XDestroyImage frees it, so the deep copy must come
    // first.
    image = QImage(reinterpret_cast<const uchar*>(pixels->data), width, height, pixels->bytes_per_line,
                   QImage::Format_RGB32)
                .copy();
  }
  XDestroyImage(pixels);
  return image;
}

bool XDisplay::WaitUntilDrawn(Window window, const QImage& screenBefore, std::chrono::milliseconds timeout) {
  if (!WaitUntilViewable(window, timeout)) return false;
  // Asked only once the window is viewable; the same rectangle is then cut from the earlier screen
  // for comparison.
  const std::optional<ScreenRect> frame = Geometry(window);
  if (!frame) return false;
  const QImage beneath = screenBefore.copy(frame->x, frame->y, frame->width, frame->height);
  return WaitUntil([&] { return Capture(window) != beneath; }, timeout);
}

QImage XDisplay::Capture() {
  Screen* screen = DefaultScreenOfDisplay(display_);
  return CaptureArea(DefaultRootWindow(display_), WidthOfScreen(screen), HeightOfScreen(screen));
}

QImage XDisplay::Capture(Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display_, window, &attributes) == 0 || attributes.map_state != IsViewable) {
    return QImage();
  }
  return CaptureArea(window, attributes.width, attributes.height);
}

void XDisplay::CollectIn(Window parent, const std::string& title, std::vector<Window>* found) {
  Window root = None, parentOfParent = None;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display_, parent, &root, &parentOfParent, &children, &count) == 0) return;
  const std::vector<Window> windows(children, children + count);
  if (children != nullptr) XFree(children);
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    if (!Viewable(*it)) continue;
    // Unlike FindIn, the search goes on inside a match: a frame and the window in it with the same
    // title give two entries, the frame first.
    if (Title(*it) == title) found->push_back(*it);
    CollectIn(*it, title, found);
  }
}

}  // namespace e2e
