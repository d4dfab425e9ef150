// primgen: writes a primitive or a viewer's start-up scene as a mesh file.
#include "command_line.h"
#include "standard_descriptors.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <unistd.h>

using namespace prim;

int main(int argc, char** argv)
{
    // With a standard stream closed, the temporary output file could take its
    // descriptor and messages would be written into it. A closed standard
    // output is held by a descriptor that takes no writes, so that "-o -" says
    // it cannot write rather than writing into nothing.
    const bool outputClosed = fcntl(STDOUT_FILENO, F_GETFD) == -1 && errno == EBADF;
    ensureStandardDescriptors();
    if (outputClosed) {
        const int readOnly = open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (readOnly < 0 || dup2(readOnly, STDOUT_FILENO) < 0)
            return 1;
        close(readOnly);
    }
    try {
        return prim::runPrimgen(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::bad_alloc&) {
        // Making the mesh ran out (a write that runs out says so itself and
        // leaves nothing); what was made is freed by now, and the line needs no memory.
        static const char line[] = "primgen: out of memory: the shape needs more memory than there is; "
                                   "lower its counts\n";
        (void)!::write(STDERR_FILENO, line, sizeof line - 1);
        return 1;
    }
}
