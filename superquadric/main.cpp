#include "heap_retention.h"
#include "superquadric_viewer.h"

int main(int argc, char** argv)
{
    retainFreedHeap();
    return superquadricMain(argc, argv);
}
