#pragma once
// Scenes: placed, coloured meshes. A scene is written once against a frame, the
// few matrix and material calls a scene makes plus a vertex sink. GLFrame sends
// them to GL; SceneBuilder keeps every piece of geometry, placed by the matrix it
// was drawn under, as an object of a Scene.

#include "mesh_builder.h"
#include "vertex_sink.h"

#include <GL/gl.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace prim {

// An RGB image as GL was given it, 8 bits a channel: row 0 is at texture
// coordinate t = 0, and each row starts at s = 0. The filters and wraps are the
// texture's GL parameters (GL's defaults unless the program set others).
struct SceneTexture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // width * height * 3
    GLenum minFilter = GL_NEAREST_MIPMAP_LINEAR;
    GLenum magFilter = GL_LINEAR;
    GLenum wrapS = GL_REPEAT;
    GLenum wrapT = GL_REPEAT;
};

struct SceneObject {
    std::string name;
    GLfloat diffuse[4];  // the front faces' diffuse colour
    Mesh mesh;           // in the scene's coordinates
    // The image its texture coordinates look up, modulating the lit colour as
    // GL's default texture environment does; null for none.
    std::shared_ptr<const SceneTexture> texture;
    // The specular colour and shininess (0 to 128) of its material: GL's
    // defaults, no highlight, unless its program sets others.
    GLfloat specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    GLfloat shininess = 0.0f;
};

// The eye a program draws its scene from, in the scene's coordinates: at `eye`,
// looking along -z with y up (GL's eye unturned), under gluPerspective's
// vertical field of view, the window's width over height and the clip planes.
struct SceneCamera {
    double eye[3];
    double fovYDegrees;
    double aspect;
    double zNear;
    double zFar;
    int width;   // the program's window, in pixels
    int height;
};

// The program's one light, as GL has it in the scene's coordinates: a point
// (w 1) or a direction towards the light (w 0), no attenuation.
struct SceneLight {
    GLfloat position[4];
    GLfloat diffuse[4];
    GLfloat specular[4];
};

struct Scene {
    std::vector<SceneObject> objects;
    // Objects drawn but left out for having no faces, by name.
    std::vector<std::string> emptyObjects;
    // How the program that shows the scene sees and lights it; none for a shape.
    std::optional<SceneCamera> camera;
    std::optional<SceneLight> light;
};

struct GLFrame {
    GLSink gl;

    void push() { glPushMatrix(); }
    void pop() { glPopMatrix(); }
    void translate(GLfloat x, GLfloat y, GLfloat z) { glTranslatef(x, y, z); }
    void rotate(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z) { glRotatef(degrees, x, y, z); }
    void diffuse(GLenum face, const GLfloat colour[4]) { glMaterialfv(face, GL_DIFFUSE, colour); }
    GLSink& sink() { return gl; }
};

// The matrices are kept in double precision, composed as GL composes them; a
// position is rounded to float once, after its whole transformation, and a
// normal is turned by the matrix's inverse transpose (its length kept, not
// evened out). An object ends where the matrix or the colour changes after
// geometry was sent; objects with no faces are left out. Objects are named
// PREFIX_1, PREFIX_2, ... in drawing order. The colour starts as GL's default
// diffuse material, (0.8, 0.8, 0.8, 1).
struct SceneBuilder {
    explicit SceneBuilder(std::string namePrefix);

    void push();
    void pop();
    void translate(GLfloat x, GLfloat y, GLfloat z);
    void rotate(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z);
    void diffuse(GLenum face, const GLfloat colour[4]);
    MeshBuilder& sink() { return pending; }

    // The scene so far, with the geometry still pending as its last object.
    Scene finish();

    std::string prefix;
    std::vector<std::vector<double>> stack;  // column-major 4 x 4, the top last
    GLfloat colour[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    MeshBuilder pending;
    int drawn = 0;
    Scene scene;
};

} // namespace prim
