#pragma once
// The shell of the primitive viewers: window, light, camera, left-button drag
// rotation and "q" to quit. Each viewer supplies its settings and its scene.

#include <GL/gl.h>

#include <functional>

struct ViewerSettings {
    const char* title;
    int windowX;
    int windowY;
    GLfloat lightPosition[4];
    GLfloat lightShininess[4];
    bool twoSidedLighting;  // false: depth test and back-face culling
    GLenum materialFace;
    bool resetModelView;    // load the identity at the start of every frame
    void (*scene)();        // the instances of one frame
};

// Defined by each viewer's driver.
extern const ViewerSettings viewerSettings;

extern GLfloat lightDiffuseColor[4];
extern GLfloat lightSpecularColor[4];
extern float angle;   // degrees about y, from horizontal drags
extern float angle2;  // degrees about x, from vertical drags
extern int moving;
extern int startx;
extern int starty;

// Opens the window for viewerSettings and runs the GLUT loop.
int runViewer(int argc, char** argv);

void init();
void display();
void reshape(int w, int h);
void keyboard(unsigned char key, int x, int y);
void mouse(int button, int state, int x, int y);
void motion(int x, int y);

// One frame around `scene`: clear, the optional model-view reset, the light
// position, the specular material, the scene, swap. display() is drawFrame of
// the viewer's own scene.
void drawFrame(void (*scene)());

// The drag rotations, the last transformations before an instance's geometry.
void dragRotations();

// One instance of a scene: push, placement, drag rotations, diffuse colour on the
// viewer's material face, geometry, pop.
void drawInstance(const GLfloat colour[4], const std::function<void()>& place,
                  const std::function<void()>& draw);
