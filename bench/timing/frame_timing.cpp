/*
 * Draws frame variants in rounds, keeps their times, compares them round by round, and can ask GL
 * how many vertices a draw submitted. A GL context must be current, since timeRounds waits on
 * glFinish and submittedVertices finds its query entry points at run time. pairedRatio relies on
 * the order of seconds, where the same index in two variants means the same round.
 */
#include "frame_timing.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

double now()
{
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

bool hasExtension(const char* name)
{
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all)
        return false;
    const size_t n = std::strlen(name);
    // Only a whole word counts: the match must be bounded by spaces or the string's ends, so a
    // longer name with this one inside is passed over.
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + n, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0'))
            return true;
    return false;
}

template <class F>
F glProc(const char* name)
{
    return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

} // namespace

void timeRounds(std::vector<FrameVariant>& variants, int rounds, int warmup)
{
    const size_t k = variants.size();
    for (int r = 0; r < warmup + rounds; r++) {
        for (size_t step = 0; step < k; step++) {
            // With three variants, round 0 draws 0, 1, 2 and round 1 draws 1, 2, 0.
            FrameVariant& v = variants[(r + step) % k];
            const double start = now();
            v.draw();
            // Without it the clock would stop while GL may still be working on the frame.
            glFinish();
            const double seconds = now() - start;
            if (r >= warmup)
                v.seconds.push_back(seconds);
        }
    }
}

double pairedRatio(const FrameVariant& a, const FrameVariant& b)
{
    std::vector<double> ratios;
    for (size_t r = 0; r < a.seconds.size() && r < b.seconds.size(); r++)
        ratios.push_back(a.seconds[r] / b.seconds[r]);
    return median(ratios);
}

long long submittedVertices(const std::function<void()>& draw)
{
    if (!hasExtension("GL_ARB_pipeline_statistics_query"))
        return -1;
    auto genQueries = glProc<PFNGLGENQUERIESPROC>("glGenQueries");
    auto beginQuery = glProc<PFNGLBEGINQUERYPROC>("glBeginQuery");
    auto endQuery = glProc<PFNGLENDQUERYPROC>("glEndQuery");
    auto queryResult = glProc<PFNGLGETQUERYOBJECTUI64VPROC>("glGetQueryObjectui64v");
    auto deleteQueries = glProc<PFNGLDELETEQUERIESPROC>("glDeleteQueries");
    if (!genQueries || !beginQuery || !endQuery || !queryResult || !deleteQueries)
        return -1;
    GLuint query = 0;
    genQueries(1, &query);
    beginQuery(GL_VERTICES_SUBMITTED_ARB, query);
    draw();
    endQuery(GL_VERTICES_SUBMITTED_ARB);
    GLuint64 vertices = 0;
    // Asking for GL_QUERY_RESULT waits until the count is ready.
    queryResult(query, GL_QUERY_RESULT, &vertices);
    deleteQueries(1, &query);
    return static_cast<long long>(vertices);
}
