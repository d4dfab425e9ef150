#pragma once
// What a primitive viewer's scene is made of, apart from any window: the view
// it is drawn under (the drag angles and the face its colours go on, as plain
// values), the steps of one instance, and the record of a viewer's scene. The
// scenes are templates over the frame (scene.h): the viewer shell draws them
// through GLFrame with its drag angles, primgen builds them as data through
// SceneBuilder. Nothing here opens a window or calls GLU or GLUT.

#include "scene.h"

#include <GL/gl.h>

// The drag angles in degrees (angle about y from horizontal drags, angle2 about
// x from vertical ones) and the face every diffuse colour is set on.
struct SceneView {
    float angle;
    float angle2;
    GLenum materialFace;
};

// The drag rotations, the last transformations before an instance's geometry.
template <class Frame>
void dragRotations(Frame& f, const SceneView& view)
{
    f.rotate(view.angle2, 1, 0, 0);
    f.rotate(view.angle, 0, 1, 0);
}

// One instance of a scene: push, placement, drag rotations, diffuse colour on the
// view's material face, geometry (draw(sink)), pop.
template <class Frame, class Place, class Draw>
void drawInstance(Frame& f, const SceneView& view, const GLfloat colour[4], Place place, Draw draw)
{
    f.push();
    place();
    dragRotations(f, view);
    f.diffuse(view.materialFace, colour);
    draw(f.sink());
    f.pop();
}

// A viewer's scene: the program that shows it (which names its objects), the
// face its colours go on, and the scene built as data under a view.
struct ViewerScene {
    const char* program;
    GLenum materialFace;
    void (*build)(prim::SceneBuilder&, const SceneView&);
};

// The scene as data under the drag angles, each instance an object named
// PROGRAM_1, PROGRAM_2, ... in drawing order.
prim::Scene viewerScene(const ViewerScene& scene, float angle = 0.0f, float angle2 = 0.0f);
