/*
 * Builds meshes on one lasting worker thread and writes exports on separate threads, so the caller
 * can go on meanwhile. requestBuild puts a numbered request into a slot, the worker takes it and
 * leaves its mesh in a second slot, and takeBuilt empties that. Exports hand back their result the
 * same way, but a new one is refused while another runs. Builds and exports each have their own
 * state and lock, and the lock is not held during the work itself.
 */
#include "background_build.h"

#include "mesh_export.h"
#include "thread_start.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>

namespace {

struct Request {
    std::uint64_t number;
    prim::ShapeValues values;  // a copy: the worker reads nothing the caller may change or free
    std::vector<double> rows;
};

struct Worker {
    std::mutex lock;
    std::condition_variable wake;      // a request came
    std::condition_variable finished;  // a mesh is ready
    // One slot and no queue: a newer request replaces one not yet begun. If 2 and 3 come while 1
    // is being built, 2 is never built, and builds ends at 2 with requests at 3.
    std::optional<Request> waiting;
    bool working = false;
    std::optional<BuiltMesh> done;
    std::uint64_t requests = 0;
    std::uint64_t builds = 0;
    bool started = false;
};

// Never destroyed: the thread may still be building when the program exits.
Worker& worker()
{
    static Worker* w = new Worker;
    return *w;
}

void run(Worker& w)
{
    std::unique_lock<std::mutex> hold(w.lock);
    for (;;) {
        w.wake.wait(hold, [&] { return w.waiting.has_value(); });
        Request r = std::move(*w.waiting);
        // A moved-from optional still holds a value, so without this the next wait would find a
        // request at once.
        w.waiting.reset();
        w.working = true;
        hold.unlock();
        BuiltMesh built;
        built.request = r.number;
        built.rows = std::move(r.rows);
        try {
            built.mesh = prim::shapeMesh(r.values);
            built.counterClockwise = prim::shapeFacts(r.values).winding != prim::Winding::Clockwise;
        } catch (const std::bad_alloc&) {
            // What was made is freed by now; the window says so and goes on.
            built.mesh = prim::Mesh();
            built.outOfMemory = true;
        }
        hold.lock();
        w.working = false;
        w.builds++;
        // A mesh nobody has taken yet is replaced. Clearing working under the same lock means that
        // a caller who sees the worker idle can already take the mesh.
        w.done = std::move(built);
        w.finished.notify_all();
    }
}

} // namespace

std::uint64_t requestBuild(const prim::ShapeValues& values, const std::vector<double>& rows)
{
    Worker& w = worker();
    std::lock_guard<std::mutex> hold(w.lock);
    if (!w.started) {
        std::thread(run, std::ref(w)).detach();
        // Set only after the thread has started: if std::thread throws, the next request tries
        // again.
        w.started = true;
    }
    w.waiting = Request{++w.requests, values, rows};
    w.wake.notify_one();
    return w.requests;
}

std::optional<BuiltMesh> takeBuilt(std::chrono::milliseconds wait)
{
    Worker& w = worker();
    std::unique_lock<std::mutex> hold(w.lock);
    // A wait of zero makes this a poll; when the time runs out with no mesh, the result is empty.
    w.finished.wait_for(hold, wait, [&] { return w.done.has_value(); });
    std::optional<BuiltMesh> out = std::move(w.done);
    w.done.reset();
    return out;
}

bool buildBusy()
{
    Worker& w = worker();
    std::lock_guard<std::mutex> hold(w.lock);
    return w.working || w.waiting.has_value();
}

std::uint64_t lastRequest()
{
    Worker& w = worker();
    std::lock_guard<std::mutex> hold(w.lock);
    return w.requests;
}

std::uint64_t buildsDone()
{
    Worker& w = worker();
    std::lock_guard<std::mutex> hold(w.lock);
    return w.builds;
}

namespace {

// The export under way: its result, set by its thread. Never destroyed, as the
// worker's state: the thread may still be writing when the program exits.
struct Export {
    std::mutex lock;
    std::condition_variable finished;
    bool busy = false;
    std::optional<std::string> error;  // the finished export's line, until taken
};

Export& exporting()
{
    static Export* e = new Export;
    return *e;
}

} // namespace

bool startExport(const prim::ShapeInfo& shape, const prim::ShapeValues& values, const std::string& path,
                 prim::MeshFormat format)
{
    Export& e = exporting();
    {
        const std::lock_guard<std::mutex> hold(e.lock);
        if (e.busy)
            return false;
        e.busy = true;
        // Drops an earlier result nobody took, so that takeExported cannot mistake it for this
        // export's.
        e.error.reset();
    }
    // The shape is held by reference and the rest is copied, so the ShapeInfo must outlive the
    // export.
    const auto write = [&shape, values, path, format] {
        std::string error;
        try {
            error = writeShapeFile(shape, values, path, format);
        } catch (const std::bad_alloc&) {
            error = "cannot write " + path + ": out of memory";
        }
        Export& done = exporting();
        const std::lock_guard<std::mutex> hold(done.lock);
        done.busy = false;
        done.error = std::move(error);
        done.finished.notify_all();
    };
    // The lock was released above because write takes it to hand in its result.
    std::thread thread = prim::runBeside(write);
    if (thread.joinable())
        thread.detach();
    return true;
}

std::optional<std::string> takeExported(std::chrono::milliseconds wait)
{
    Export& e = exporting();
    std::unique_lock<std::mutex> hold(e.lock);
    e.finished.wait_for(hold, wait, [&] { return e.error.has_value(); });
    std::optional<std::string> out = std::move(e.error);
    e.error.reset();
    return out;
}
