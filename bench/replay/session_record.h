#pragma once
// Recording a session through the GL recorder.

#include "frame_file.h"

#include <functional>

// Records what init, reshape and display send, each on its own, and checks
// that replaying each recording sends the very same calls again. False, said
// on standard error, for a call the replay cannot send or a replay that differs.
bool recordSession(int width, int height, const std::function<void()>& init,
                   const std::function<void()>& reshape, const std::function<void()>& display,
                   RecordedSession& session);
