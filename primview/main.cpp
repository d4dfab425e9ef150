// primview [SHAPE]: one primitive at a time, every parameter edited live.
#include "heap_retention.h"
#include "menu_release.h"
#include "primview_driver.h"
#include "standard_descriptors.h"
#include "start_options.h"

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdio>
#include <string>
#include <vector>

#ifndef PRIMVIEW_VERSION
#define PRIMVIEW_VERSION "unknown"
#endif

namespace {

// With Shift held, X sends Tab as ISO_Left_Tab, which freeglut turns into no
// callback at all. Bound to the string "\t" on freeglut's own connection, it
// reaches the keyboard callback as Tab with Shift among the modifiers. Xlib
// matches a binding against the modifiers the key did not consume (Shift is
// consumed), so the bindings are for none, Caps Lock, Num Lock and both.
void deliverShiftTabAsTab()
{
    Display* x = glXGetCurrentDisplay();
    if (!x)
        return;
    // XRebindKeysym looks the modifiers up with the display locked; with the
    // keyboard map not yet loaded that lookup would lock it again and hang.
    XkbKeysymToModifiers(x, XK_Num_Lock);
    const unsigned char tab[] = "\t";
    const std::vector<std::vector<KeySym>> held = {
        {}, {XK_Caps_Lock}, {XK_Num_Lock}, {XK_Caps_Lock, XK_Num_Lock},
    };
    for (const std::vector<KeySym>& mods : held)
        XRebindKeysym(x, XK_ISO_Left_Tab, const_cast<KeySym*>(mods.data()), int(mods.size()), tab, 1);
}

} // namespace

using namespace prim;

int main(int argc, char** argv)
{
    retainFreedHeap();
    ensureStandardDescriptors();
    // Everything the command line can say is settled before the display is opened.
    const StartOptions start = parseStartOptions(std::vector<std::string>(argv + 1, argv + argc));
    switch (start.action) {
    case StartAction::Help: std::fputs(startHelp().c_str(), stdout); return 0;
    case StartAction::Version: std::printf("primview %s\n", PRIMVIEW_VERSION); return 0;
    case StartAction::Error: std::fprintf(stderr, "primview: %s\n", start.error.c_str()); return 2;
    case StartAction::Run: break;
    }
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(primview::windowWidth, primview::windowHeight);
    glutInitWindowPosition(primview::settings.windowX, primview::settings.windowY);
    glutCreateWindow(primview::settings.title);
    deliverShiftTabAsTab();
    primview::init();
    if (!start.shape.empty())
        primview::startWith(start.shape.c_str());
    primview::createMenus();
    pickMenuEntriesOnRelease();
    primview::registerCallbacks();
    glutMainLoop();
    return 0;
}
