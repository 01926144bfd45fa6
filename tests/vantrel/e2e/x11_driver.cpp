/*
 * Drives an X server through one Xlib connection, opened in the constructor, and three XTEST
 * fake-event calls looked up at run time from libXtst.so.6 with dlopen and dlsym. Every title
 * lookup starts at the default root window and searches depth first for the first viewable window
 * whose WM_NAME matches. windowOrigin, windowShown and focusWindow all go through that search.
 * click and key send fake events and then call XSync, so the server has handled them before the
 * call returns. The event methods call the bound pointers directly, so ready() returning true is
 * their precondition.
 */
#include "x11_driver.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <functional>

// The XTEST calls, bound from the runtime library (its development headers are not needed).
struct X11Driver::Impl {
    // Null when XOpenDisplay fails; ready() then reports false, and the destructor closes it only
    // when it is set.
    Display* display = nullptr;
    // The library handle stays open for the driver's lifetime because the three function pointers
    // point into it.
    void* xtst = nullptr;
    // The last argument of each XTEST call is a delay in milliseconds; every call here passes
    // CurrentTime, which is 0, so events go out at once.
    int (*fakeKey)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fakeButton)(Display*, unsigned int, Bool, unsigned long) = nullptr;
    int (*fakeMotion)(Display*, int, int, int, unsigned long) = nullptr;

    // Depth-first search of viewable windows whose WM_NAME equals `title`.
    Window find(Window from, const QByteArray& title) const {
        XWindowAttributes attributes;
        char* name = nullptr;
        // A window without a WM_NAME gives no name; the search still descends into its children.
        if (XFetchName(display, from, &name) && name) {
            const bool same = title == name;
            XFree(name);
            // A matching window that is not IsViewable (unmapped, or with an unmapped ancestor) is
            // passed over, and the search continues below it.
            if (same && XGetWindowAttributes(display, from, &attributes) && attributes.map_state == IsViewable)
                return from;
        }
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        // If the tree cannot be queried, this branch counts as not found.
        if (!XQueryTree(display, from, &root, &parent, &children, &count)) return 0;
        Window found = 0;
        // The loop stops at the first hit; XQueryTree lists children bottom-most first, so the
        // lowest matching sibling subtree wins.
        for (unsigned int i = 0; i < count && !found; ++i) found = find(children[i], title);
        if (children) XFree(children);
        return found;
    }
    Window find(const QString& title) const { return find(DefaultRootWindow(display), title.toUtf8()); }
};

X11Driver::X11Driver() : d_(std::make_unique<Impl>()) {
    d_->display = XOpenDisplay(nullptr);
    d_->xtst = dlopen("libXtst.so.6", RTLD_NOW);
    if (d_->xtst) {
        d_->fakeKey = reinterpret_cast<decltype(d_->fakeKey)>(dlsym(d_->xtst, "XTestFakeKeyEvent"));
        d_->fakeButton = reinterpret_cast<decltype(d_->fakeButton)>(dlsym(d_->xtst, "XTestFakeButtonEvent"));
        d_->fakeMotion = reinterpret_cast<decltype(d_->fakeMotion)>(dlsym(d_->xtst, "XTestFakeMotionEvent"));
    }
}

X11Driver::~X11Driver() {
    if (d_->display) XCloseDisplay(d_->display);
    if (d_->xtst) dlclose(d_->xtst);
}

bool X11Driver::ready() const {
    int event = 0, error = 0, major = 0;
    return d_->display && d_->fakeKey && d_->fakeButton && d_->fakeMotion &&
           XQueryExtension(d_->display, "XTEST", &major, &event, &error);
}

QPoint X11Driver::windowOrigin(const QString& title) const {
    const Window w = d_->find(title);
    if (!w) return {-1, -1};
    int x = 0, y = 0;
    Window child = 0;
    // Translating the window's own (0,0) into root coordinates gives its absolute screen position,
    // however deeply it is nested.
    XTranslateCoordinates(d_->display, w, DefaultRootWindow(d_->display), 0, 0, &x, &y, &child);
    return {x, y};
}

bool X11Driver::focusWindow(const QString& title) const {
    const Window w = d_->find(title);
    if (!w) return false;
    XRaiseWindow(d_->display, w);
    // RevertToParent sends focus to the parent if this window later becomes unviewable.
    XSetInputFocus(d_->display, w, RevertToParent, CurrentTime);
    XSync(d_->display, False);
    return true;
}

void X11Driver::click(QPoint p) const {
    // A screen of -1 moves the pointer on the current screen; button 1 is then pressed and
    // released at that spot.
    d_->fakeMotion(d_->display, -1, p.x(), p.y(), CurrentTime);
    d_->fakeButton(d_->display, 1, True, CurrentTime);
    d_->fakeButton(d_->display, 1, False, CurrentTime);
    XSync(d_->display, False);
}

void X11Driver::key(const char* keysymName, Modifier modifier) const {
    const KeyCode code = XKeysymToKeycode(d_->display, XStringToKeysym(keysymName));
    const char* held = modifier == Modifier::Alt ? "Alt_L" : modifier == Modifier::Control ? "Control_L" : nullptr;
    const KeyCode heldCode = held ? XKeysymToKeycode(d_->display, XStringToKeysym(held)) : 0;
    // The modifier is pressed before the key and released after it, so the key arrives with the
    // modifier held.
    if (heldCode) d_->fakeKey(d_->display, heldCode, True, CurrentTime);
    d_->fakeKey(d_->display, code, True, CurrentTime);
    d_->fakeKey(d_->display, code, False, CurrentTime);
    if (heldCode) d_->fakeKey(d_->display, heldCode, False, CurrentTime);
    XSync(d_->display, False);
}
