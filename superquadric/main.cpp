#include "superquadric_viewer.h"

int main(int argc, char** argv) { return superquadricMain(argc, argv); }
