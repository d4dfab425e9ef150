#pragma once

#include "frame_file.h"

// Sends the calls, in order, through the same GL, GLU and GLUT entry points.
void replayFrame(const FrameCalls& frame);
