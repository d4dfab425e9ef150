/*
 * Opens the bench's GLUT window and pumps GLUT's events until its display callback has set
 * exposed.
 */
#include "bench_window.h"

#include <GL/freeglut.h>

#include <chrono>

namespace {

bool exposed = false;

void noteExpose() { exposed = true; }

} // namespace

void openBenchWindow(const char* title, int width, int height)
{
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutInitWindowPosition(0, 0);
    glutCreateWindow(title);
    glutDisplayFunc(noteExpose);
}

void waitForExpose()
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Handles pending events without entering glutMainLoop, so the caller keeps control.
    while (!exposed && std::chrono::steady_clock::now() < until)
        glutMainLoopEvent();
}
