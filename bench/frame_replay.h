#pragma once

#include "frame_file.h"

// Sends the frame's calls, in order, through the same GL and GLUT entry points.
void replayFrame(const FrameCalls& frame);
