// primview: one primitive at a time, every parameter edited live.
#include "primview_driver.h"

#include <GL/glut.h>

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(primview::windowWidth, primview::windowHeight);
    glutInitWindowPosition(primview::settings.windowX, primview::settings.windowY);
    glutCreateWindow(primview::settings.title);
    primview::init();
    primview::createMenus();
    primview::registerCallbacks();
    glutMainLoop();
    return 0;
}
