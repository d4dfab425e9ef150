#pragma once
// What every end-to-end test of a viewer starts with: a private X server, the
// program in it, its window and its first settled frame; and the checks that
// all the viewers share.
#include "xharness.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace e2e {

// Pixels of a (2 half + 1)-square box around p for which `colour` holds.
template <class Pred>
int matching(const Image& img, Pixel p, Pred colour, int half = 4)
{
    int n = 0;
    for (int y = p.y - half; y <= p.y + half; y++)
        for (int x = p.x - half; x <= p.x + half; x++)
            n += colour(img.at(x, y));
    return n;
}

bool anythingDrawn(const Image& img);

class ViewerE2E : public ::testing::Test {
protected:
    // Starts `program` and waits for its window titled `title` and a settled first
    // frame (`settled` false: any drawn frame, for programs that never stop moving).
    void start(const std::string& program, const std::string& title, bool settled = true);
    void expectWindow(const std::string& title, int x, int y, int width, int height);
    // A drag with `button` and the frame after it, once it differs from `first` in
    // more than `pixels` pixels (or the last one captured when it never does).
    Image dragAndCapture(int button, int fromX, int fromY, int toX, int toY, int pixels);
    // Types "q" and expects the program to end with status 0 within a few seconds.
    void expectQuitOnQ();

    VirtualDisplay display;
    std::unique_ptr<App> app;
    Window window = 0;
    Image first;
};

} // namespace e2e
