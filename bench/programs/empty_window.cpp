// empty_window WIDTH HEIGHT: a GLUT program with a double-buffered, depth-tested
// window that only clears, the reference for start-up time and memory.
#include <GL/glut.h>

#include <cstdlib>

namespace {

void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

} // namespace

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    const int width = argc > 2 ? std::atoi(argv[1]) : 600;
    const int height = argc > 2 ? std::atoi(argv[2]) : 600;
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(width, height);
    glutInitWindowPosition(0, 0);
    glutCreateWindow("Empty");
    glutDisplayFunc(display);
    glutMainLoop();
    return 0;
}
