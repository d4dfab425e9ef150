// The superquadric tessellators' GL forms and their instantiations for GLSink,
// apart from the evaluators so that a program building meshes links no GL.
#include "superquadric_impl.h"

#include <GL/gl.h>

namespace prim {

namespace {

// The GL forms: draw, or compile into sq.displayList when makeList is set.
template <class Tessellate>
void drawOrCompile(const SuperQuadric& sq, int makeList, Tessellate tessellateInto)
{
    if (makeList)
        glNewList(GLuint(sq.displayList), GL_COMPILE);
    GLSink gl;
    tessellateInto(gl);
    if (makeList)
        glEndList();
}

} // namespace

void sqSolidEllipsoid(const SuperQuadric* sq, int makeList, int textured)
{
    drawOrCompile(*sq, makeList, [&](GLSink& gl) { sqSolidEllipsoid(gl, *sq, textured); });
}

void sqSolidToroid(const SuperQuadric* sq, int makeList, int textured)
{
    drawOrCompile(*sq, makeList, [&](GLSink& gl) { sqSolidToroid(gl, *sq, textured); });
}

#define SQ_PREFIX
#define SQ_SINK GLSink
SQ_INSTANCES()

// The named solids' GL forms.
#define SQ_ELLIPSOID_GL(Name, id, what, nsFactor, ewFactor)          \
    void sqSolid##Name(float size, int uSegments, int vSegments) \
    {                                                           \
        GLSink gl;                                              \
        sqSolid##Name(gl, size, uSegments, vSegments);          \
    }
#define SQ_TOROID_GL(Name, id, what, nsFactor, ewFactor)                                  \
    void sqSolid##Name(float size, float innerRadius, int uSegments, int vSegments) \
    {                                                                                \
        GLSink gl;                                                                   \
        sqSolid##Name(gl, size, innerRadius, uSegments, vSegments);                  \
    }
SQ_NAMED_SOLIDS(SQ_ELLIPSOID_GL, SQ_TOROID_GL)

} // namespace prim
