#pragma once
// What the unit tests of the five primitive viewers expect of the shell they all
// run on: the calls of main and init, the opening of a frame, one instance.
#include "glrecorder.h"
#include "viewer_settings.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viewertest {

using Calls = std::vector<glrec::Call>;

// The diffuse colours the five scenes share.
const std::vector<float> purple = {0.6f, 0.0f, 0.5f, 1.0f};
const std::vector<float> yellow = {0.6f, 0.7f, 0.0f, 1.0f};
const std::vector<float> green = {0.2f, 0.8f, 0.2f, 1.0f};
const std::vector<float> blue = {0.2f, 0.0f, 0.9f, 1.0f};

// Every test starts with the drag at rest and an empty stream, and leaves the
// drag angles as it found them.
// The shell's callbacks work with `settings`.
class ViewerTest : public ::testing::Test {
protected:
    explicit ViewerTest(const ViewerSettings& settings) : settings_(settings) {}
    void SetUp() override;
    void TearDown() override;

private:
    const ViewerSettings& settings_;
};

// The fixture of one viewer's own tests.
template <const ViewerSettings& settings>
class ViewerTestOf : public ViewerTest {
protected:
    ViewerTestOf() : ViewerTest(settings) {}
};

// init: the light, then culling, or two-sided lighting without culling.
Calls initCalls(bool twoSided);
// main with this command line, up to the GLUT loop: window, init, callbacks.
Calls mainCalls(const std::vector<std::string>& argv, const std::string& title, int x, int y,
                bool twoSided);
// Runs the viewer's main with this command line and returns what it called.
Calls runMain(const std::vector<std::string>& argv);

// Frame steps 1 to 4: clear, the optional reset, light position, specular and shininess.
Calls frameOpening(bool resetView, const std::vector<float>& lightPosition, GLenum face,
                   float shininess);
// Frame step 5 for one instance: push, its placement, the drag rotations by the
// current angles, its colour, what `draw` sends, pop.
template <class Draw>
Calls instance(const Calls& placement, GLenum face, const std::vector<float>& colour, Draw draw);
// What `draw` sends to GL, on its own.
template <class Draw>
Calls recorded(Draw draw)
{
    glrec::reset();
    draw();
    return glrec::calls();
}
void append(Calls& to, const Calls& calls);

// Runs display and checks its stream against `expected`, naming the first call that differs.
void expectFrame(const Calls& expected);
// Runs display and checks it sends one batch of `mode` per size, in order.
void expectBatchSizes(GLenum mode, const std::vector<size_t>& sizes);

template <class Draw>
Calls instance(const Calls& placement, GLenum face, const std::vector<float>& colour, Draw draw)
{
    using glrec::C;
    using glrec::F;
    using glrec::I;
    Calls out = {C("glPushMatrix")};
    append(out, placement);
    append(out, {C("glRotatef", {F(angle2), F(1), F(0), F(0)}), C("glRotatef", {F(angle), F(0), F(1), F(0)}),
                 C("glMaterialfv", {I(face), I(GL_DIFFUSE)}, colour)});
    append(out, recorded(draw));
    out.push_back(C("glPopMatrix"));
    return out;
}

} // namespace viewertest
