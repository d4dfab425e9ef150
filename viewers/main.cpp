#include "heap_retention.h"
#include "viewer_shell.h"

int main(int argc, char** argv)
{
    retainFreedHeap();
    return runViewer(argc, argv);
}
