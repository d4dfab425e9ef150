/*
 * Polls a window by capturing it about every 50 ms until a predicate accepts the image or the time
 * runs out.
 */
#pragma once

#include <chrono>
#include <thread>

namespace e2e {

template <class Pred>
Image waitForImage(Display* dpy, Window w, Pred done, double seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    Image img = capture(dpy, w);
    while (!done(img) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        img = capture(dpy, w);
    }
    // The last capture comes back on timeout too, so the caller has to test it again.
    return img;
}

} // namespace e2e
