#pragma once
// The shell of the primitive viewers: window, light, camera, left-button drag
// rotation and "q" to quit. Each viewer passes in its settings and its scene.

#include "scene.h"

#include <GL/gl.h>

struct ViewerSettings {
    const char* program;  // the program's name, which also names its scene's objects
    const char* title;
    int windowX;
    int windowY;
    GLfloat lightPosition[4];
    GLfloat lightShininess[4];
    // The depth test is on either way. true: both sides lit, nothing culled;
    // false: one-sided lighting, back faces culled.
    bool twoSidedLighting;
    GLenum materialFace;
    bool resetModelView;  // load the identity at the start of every frame
    // The instances of one frame, written once as a template over the frame.
    void (*drawScene)(prim::GLFrame&);
    void (*buildScene)(prim::SceneBuilder&);
};

extern GLfloat lightDiffuseColor[4];
extern GLfloat lightSpecularColor[4];
extern float angle;   // degrees about y, from horizontal drags
extern float angle2;  // degrees about x, from vertical drags
extern int moving;
extern int startx;
extern int starty;

// Opens the window for `settings` and runs the GLUT loop.
int runViewer(int argc, char** argv, const ViewerSettings& settings);

// The settings the callbacks below work with; runViewer sets them.
void useViewerSettings(const ViewerSettings& settings);
const ViewerSettings& viewerSettings();

void init();
void display();
void reshape(int w, int h);
void keyboard(unsigned char key, int x, int y);
void mouse(int button, int state, int x, int y);
void motion(int x, int y);

// One frame around `drawScene`: clear, the optional model-view reset, the light
// position, the specular material, the scene, swap. display() is drawFrame of
// the viewer's own scene.
void drawFrame(void (*drawScene)(prim::GLFrame&));

// The viewer's start-up scene as data: drag angles 0, each instance an object.
prim::Scene viewerScene(const ViewerSettings& settings);

// The drag rotations, the last transformations before an instance's geometry.
template <class Frame>
void dragRotations(Frame& f)
{
    f.rotate(angle2, 1, 0, 0);
    f.rotate(angle, 0, 1, 0);
}

// One instance of a scene: push, placement, drag rotations, diffuse colour on the
// viewer's material face, geometry (draw(sink)), pop.
template <class Frame, class Place, class Draw>
void drawInstance(Frame& f, const GLfloat colour[4], Place place, Draw draw)
{
    f.push();
    place();
    dragRotations(f);
    f.diffuse(viewerSettings().materialFace, colour);
    draw(f.sink());
    f.pop();
}
