#pragma once
// The settings and scenes of the five primitive viewers.
#include "viewer_shell.h"

extern const ViewerSettings conicviewSettings;
extern const ViewerSettings globeviewSettings;
extern const ViewerSettings luneviewSettings;
extern const ViewerSettings bandviewSettings;
extern const ViewerSettings ringviewSettings;
