#pragma once
// A program started with standard input, output or error closed would get the X
// connection as one of descriptors 0 to 2, and anything it then writes to that
// stream would go into the connection. Each program calls this first thing, so
// those descriptors are taken before the display is opened.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

inline void ensureStandardDescriptors()
{
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is fd itself, since the lower ones are open by now.
        const int opened = open("/dev/null", O_RDWR);
        if (opened != fd) {
            // No /dev/null: running on could write into the X connection.
            _exit(127);
        }
    }
}
