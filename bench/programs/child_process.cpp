/*
 * Forks a child, drains its standard output through a pipe, then reaps it, with both stages
 * sharing one monotonic deadline. Reading comes before waiting so that a child filling the pipe is
 * not left blocked. An empty argv, or a failed pipe or fork, returns with status still -1.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>

double monotonicSeconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

ChildRun runChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  double seconds)
{
    ChildRun run;
    int out[2];
    if (argv.empty() || pipe2(out, O_CLOEXEC) != 0)
        return run;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    run.startedAt = monotonicSeconds();
    const pid_t pid = fork();
    if (pid == 0) {
        // The copy on standard output loses close-on-exec; both original pipe ends close at execv.
        dup2(out[1], STDOUT_FILENO);
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        execv(args[0], args.data());
        _exit(127);
    }
    // While the parent held this write end, read could never report end of output.
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return run;
    }

    const double deadline = run.startedAt + seconds;
    bool open = true;
    while (open) {
        const double left = deadline - monotonicSeconds();
        if (left <= 0)
            break;
        pollfd p = {out[0], POLLIN, 0};
        // Rounded up: 0.4 ms left polls for 1 ms instead of spinning on a zero timeout.
        if (poll(&p, 1, int(left * 1000) + 1) <= 0)
            continue;
        char buf[4096];
        const ssize_t n = read(out[0], buf, sizeof buf);
        if (n > 0)
            run.out.append(buf, size_t(n));
        else
            open = false;  // end of output: the child has exited or closed it
    }
    close(out[0]);

    int status = 0;
    rusage usage{};
    pid_t done = 0;
    while ((done = wait4(pid, &status, WNOHANG, &usage)) == 0 && monotonicSeconds() < deadline)
        usleep(1000);
    // Still running at the deadline; the blocking wait4 reaps it and fills in usage.
    if (done == 0) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
    } else {
        run.finished = true;
    }
    // Death by SIGKILL gives 128 + 9 = 137; a failed execv gives 127.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.maxRssKiB = usage.ru_maxrss;
    return run;
}
