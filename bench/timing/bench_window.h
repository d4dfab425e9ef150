#pragma once
// The window of an in-process bench.

// Opens a double-buffered, depth-tested window at (0, 0) whose display
// callback only notes that GLUT asked for a frame.
void openBenchWindow(const char* title, int width, int height);

// Lets GLUT map the window and deliver its first expose, for at most 5 s.
void waitForExpose();
