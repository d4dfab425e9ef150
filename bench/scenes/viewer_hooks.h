#pragma once
// What the bench needs of a viewer: its window, anything to pin down before
// init so every frame is the same, and the viewer's own callbacks.

struct BenchWindow {
    const char* title;
    int width;
    int height;
};

BenchWindow benchWindow();
void benchPrepare();

// The viewer's callbacks, as its driver defines them.
void init();
void reshape(int w, int h);
void display();
