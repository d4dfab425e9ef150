#pragma once
// The five primitive viewers' settings: their windows, lights and frames on the
// viewer shell.
#include "viewer_shell.h"

extern const ViewerSettings conicviewSettings;
extern const ViewerSettings globeviewSettings;
extern const ViewerSettings luneviewSettings;
extern const ViewerSettings bandviewSettings;
extern const ViewerSettings ringviewSettings;
