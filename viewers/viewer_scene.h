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
// face its colours go on, the scene built as data under a view, and how the
// program lights and sees it on the viewer shell.
struct ViewerScene {
    const char* program;
    GLenum materialFace;
    void (*build)(prim::SceneBuilder&, const SceneView&);
    GLfloat lightPosition[4];  // set at the start of every frame, under the camera's model-view
    GLfloat shininess[4];      // of the specular material, as glMaterialfv takes it
    bool eyeAtOrigin;          // the model-view reset every frame: the eye at the origin
};

// The shell's window and camera: gluPerspective(fovY, width / height, zNear,
// zFar), the eye eyeZ up the z axis looking at the origin with y up (unless
// the scene's eye is at the origin); the light's diffuse and specular colour,
// which is also the specular colour of every material.
struct ShellCamera {
    int width;
    int height;
    double fovY;
    double zNear;
    double zFar;
    double eyeZ;
};
inline constexpr ShellCamera shellCamera = {600, 600, 60.0, 1.0, 10.0, 6.0};
inline constexpr GLfloat shellWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// The scene as data under the drag angles, each instance an object named
// PROGRAM_1, PROGRAM_2, ... in drawing order, each with the shell's specular
// material, and the shell's camera and light.
prim::Scene viewerScene(const ViewerScene& scene, float angle = 0.0f, float angle2 = 0.0f);
