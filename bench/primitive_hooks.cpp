#include "viewer_hooks.h"
#include "viewer_shell.h"

BenchWindow benchWindow() { return {viewerSettings.title, 600, 600}; }

// Nothing moves without mouse input: every frame is the same already.
void benchPrepare() {}
