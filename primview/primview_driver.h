#pragma once
// primview's GLUT side: window set-up, the callbacks and the menus. The program's
// main opens the window and hands over to these.

#include "viewer_shell.h"

namespace primview {

// primview's row of the viewers' settings: its light, material and face handling.
extern const ViewerSettings settings;

constexpr int windowWidth = 800;
constexpr int windowHeight = 600;

// GL state once: light, material, normalisation, the checker texture; the start-up shape.
void init();
// The shape shown first, in place of the torus (a name of the catalog).
void startWith(const char* shape);
void display();
void reshape(int w, int h);
void keyboard(unsigned char key, int x, int y);
void special(int key, int x, int y);
void mouse(int button, int state, int x, int y);
void motion(int x, int y);
void menu(int value);
// The right-button menu and its submenus.
void createMenus();
// Hands the callbacks above to GLUT.
void registerCallbacks();

} // namespace primview
