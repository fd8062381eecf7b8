#include "regtool/LibraryEntry.h"

#include "platform/interfaces/ComObject.h"

#include <QFile>

#include <atomic>
#include <condition_variable>
#include <dlfcn.h>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace
{

std::atomic<bool> g_threadLeftRunning{false};

// Shared by the waiting side and the entry's thread; whichever lets go last frees it, so an abandoned
// thread never writes into a finished caller's stack.
struct EntryRun {
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
};

} // namespace

EntryOutcome RunLibraryEntry(const QString& fileName, const char* entryName, std::chrono::milliseconds limit)
{
    void* library = dlopen(QFile::encodeName(fileName).constData(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return EntryOutcome::NotLoaded;

    auto entry = reinterpret_cast<DllEntryFn>(dlsym(library, entryName));
    if (entry == nullptr) {
        dlclose(library);
        return EntryOutcome::NoEntry;
    }

    auto run = std::make_shared<EntryRun>();
    std::thread thread;
    try {
        thread = std::thread([run, entry] {
            entry();
            std::lock_guard<std::mutex> lock(run->mutex);
            run->done = true;
            run->ended.notify_all();
        });
    } catch (const std::system_error&) {
        // Nothing runs inside the library, so it can go again at once.
        dlclose(library);
        return EntryOutcome::NoThread;
    }

    bool finished = false;
    {
        std::unique_lock<std::mutex> lock(run->mutex);
        finished = run->ended.wait_for(lock, limit, [&run] { return run->done; });
    }
    if (!finished) {
        // The entry may still be running in the library: neither the thread nor the library can be
        // taken away from under it. Both go when the process ends.
        g_threadLeftRunning = true;
        thread.detach();
        return EntryOutcome::TimedOut;
    }
    thread.join();
    dlclose(library);
    return EntryOutcome::Finished;
}

bool EntryThreadLeftRunning()
{
    return g_threadLeftRunning;
}
