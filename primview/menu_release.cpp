// freeglut picks a menu entry on a press in the menu's window, but on the menu
// button's release only over the top menu's own entries: the release comes to
// the program's window (X grabs the pointer for the window the press was in),
// and freeglut looks there for the entry in the top menu, which over a submenu
// finds the top menu's row that opened it and picks nothing. So while a menu
// is in use, where its menu windows are is looked up every 20 ms, and the
// right button's release over one's entries reaches freeglut as a press on
// that menu window at the same place, where it picks the entry under the
// pointer as a click there does. Over a menu's border (where the menu opens
// under the pointer, so a click that opens it leaves it open), off the menus,
// or with no menu in use, the release is freeglut's as it came.
//
// The release is changed as Xlib makes it from the wire: freeglut takes the
// pointer's buttons as XInput 2 events where the server has the extension
// (and turns them into core events itself), as core events otherwise.
#include "menu_release.h"

#include <cstring>
#include <vector>

// Xlibint.h (XESetWireToEvent) defines min and max as macros: after the standard headers.
#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/extensions/XInput2.h>
#undef min
#undef max

namespace {

struct MenuWindow {
    Window id;
    int x, y, width, height;  // on the screen
};

constexpr int menuBorder = 2;  // freeglut's FREEGLUT_MENU_BORDER: no entry there
constexpr int lookEvery = 20;  // milliseconds
constexpr unsigned menuButton = Button3;

std::vector<MenuWindow> shown;  // bottom to top of the stack, at the last look
bool inUse = false;
int xinputOpcode = -1;
Bool (*convertCore)(Display*, XEvent*, xEvent*) = nullptr;
Bool (*convertXInput)(Display*, XGenericEventCookie*, xEvent*) = nullptr;

void lookAtMenus(int)
{
    if (!inUse)
        return;
    shown.clear();
    Display* x = glXGetCurrentDisplay();
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (x && XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned int k = 0; k < count; k++) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(x, children[k], &name) && name) {
                const bool menu = std::strcmp(name, "freeglut menu") == 0;
                XFree(name);
                if (menu && XGetWindowAttributes(x, children[k], &a) && a.map_state == IsViewable)
                    shown.push_back({children[k], a.x + a.border_width, a.y + a.border_width, a.width, a.height});
            }
        }
        XFree(children);
    }
    glutTimerFunc(lookEvery, lookAtMenus, 0);
}

void menuStatus(int status, int, int)
{
    const bool was = inUse;
    inUse = status == GLUT_MENU_IN_USE;
    shown.clear();
    if (inUse && !was)
        glutTimerFunc(0, lookAtMenus, 0);
}

// The menu window whose entries the screen point is over, topmost first, and
// the point in it; false when none.
bool menuEntryAt(int xRoot, int yRoot, Window& window, int& x, int& y)
{
    for (auto m = shown.rbegin(); m != shown.rend(); ++m) {
        x = xRoot - m->x;
        y = yRoot - m->y;
        if (x < 0 || y < 0 || x >= m->width || y >= m->height)
            continue;
        window = m->id;
        return x >= menuBorder && y >= menuBorder && x < m->width - menuBorder && y < m->height - menuBorder;
    }
    return false;
}

Bool coreRelease(Display* display, XEvent* event, xEvent* wire)
{
    const Bool kept = convertCore(display, event, wire);
    XButtonEvent& b = event->xbutton;
    Window menu = 0;
    int x = 0, y = 0;
    if (kept && inUse && b.type == ButtonRelease && b.button == menuButton && menuEntryAt(b.x_root, b.y_root, menu, x, y)) {
        b.type = ButtonPress;
        b.window = menu;
        b.subwindow = 0;
        b.x = x;
        b.y = y;
    }
    return kept;
}

Bool xinputEvent(Display* display, XGenericEventCookie* cookie, xEvent* wire)
{
    const Bool kept = convertXInput(display, cookie, wire);
    if (!kept || !inUse || cookie->evtype != XI_ButtonRelease || !cookie->data)
        return kept;
    auto* e = static_cast<XIDeviceEvent*>(cookie->data);
    Window menu = 0;
    int x = 0, y = 0;
    if (e->detail == int(menuButton) && menuEntryAt(int(e->root_x), int(e->root_y), menu, x, y)) {
        cookie->evtype = e->evtype = XI_ButtonPress;
        e->event = menu;
        e->child = 0;
        e->event_x = x;
        e->event_y = y;
    }
    return kept;
}

} // namespace

void pickMenuEntriesOnRelease()
{
    Display* x = glXGetCurrentDisplay();
    if (!x || convertCore)
        return;
    // Xlib hands back the conversions it had, which make the events from the wire.
    convertCore = XESetWireToEvent(x, ButtonRelease, coreRelease);
    int event = 0, error = 0;
    if (XQueryExtension(x, "XInputExtension", &xinputOpcode, &event, &error)) {
        convertXInput = XESetWireToEventCookie(x, xinputOpcode, xinputEvent);
        if (!convertXInput)  // none: the extension's events stay unconverted
            XESetWireToEventCookie(x, xinputOpcode, nullptr);
    }
    glutMenuStatusFunc(menuStatus);
}
