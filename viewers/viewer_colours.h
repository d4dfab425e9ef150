#pragma once
// The diffuse colours the viewers' scenes share.
#include <GL/gl.h>

inline constexpr GLfloat diffuseMaterial1[4] = {0.6f, 0.0f, 0.5f, 1.0f};  // purple
inline constexpr GLfloat diffuseMaterial2[4] = {0.6f, 0.7f, 0.0f, 1.0f};  // yellow
inline constexpr GLfloat diffuseMaterial3[4] = {0.2f, 0.8f, 0.2f, 1.0f};  // green
inline constexpr GLfloat diffuseMaterial4[4] = {0.2f, 0.0f, 0.9f, 1.0f};  // blue
