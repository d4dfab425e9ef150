#pragma once
// The shell of the primitive viewers: window, light, camera, left-button drag
// rotation and "q" to quit. Each viewer passes in its settings and its frame's
// scene; the shell keeps the drag angles and draws the scene under them.

#include "scene.h"
#include "viewer_scene.h"

#include <GL/gl.h>

struct ViewerSettings {
    const char* program;  // the five viewers': their scene's (ViewerScene::program)
    const char* title;
    int windowX;
    int windowY;
    const GLfloat* lightPosition;   // 4 values: the viewers' are their scene's (ViewerScene)
    const GLfloat* lightShininess;  // 4 values
    // The depth test is on either way. true: both sides lit, nothing culled;
    // false: one-sided lighting, back faces culled.
    bool twoSidedLighting;
    GLenum materialFace;  // of the specular material, and of the scene's colours
    bool resetModelView;  // load the identity at the start of every frame
    // The instances of one frame, drawn under shellView().
    void (*drawScene)(prim::GLFrame&);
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

// The view the shell draws under: its drag angles and the settings' material face.
SceneView shellView();

// The drag rotations by the shell's angles.
template <class Frame>
void dragRotations(Frame& f)
{
    dragRotations(f, shellView());
}
