#pragma once
// The right-button menu picks the entry the button is let go on, in a submenu
// too, as it picks one clicked.

// Called once the window and its menus are made, before GLUT's loop.
void pickMenuEntriesOnRelease();
