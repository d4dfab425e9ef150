#include "viewer_hooks.h"
#include "viewer_settings.h"

using namespace prim;

// VIEWER_SETTINGS names the settings of the viewer this bench times.
BenchWindow benchWindow() { return {VIEWER_SETTINGS.title, 600, 600}; }

// Nothing moves without mouse input: every frame is the same already.
void benchPrepare() { useViewerSettings(VIEWER_SETTINGS); }
