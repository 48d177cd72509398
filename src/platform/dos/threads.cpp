// Threads.  Each thread started here runs on a host thread of its own (with
// the host's stack; the caller's stack top is only recorded).  DosExit with
// EXIT_THREAD ends the calling thread by throwing ThreadExit, which unwinds
// to the trampoline below: code that runs on such a thread must not catch it
// (no catch (...) that swallows what it does not know).  The finished host
// threads are joined when someone waits for them, at the next thread start,
// and at process end, so no std::thread is left to terminate the process.
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/dos.h"
#include "platform/dos/internal.h"

namespace {

// Thrown by DosExit(EXIT_THREAD) on a thread started by DosCreateThread.
struct ThreadExit {
    USHORT code;
};

struct ThreadRecord {
    std::thread thread;
    BYTE* stackTop = nullptr;
    bool ended = false;
};

struct Threads {
    std::mutex mutex;
    std::condition_variable ended;
    std::map<TID, std::shared_ptr<ThreadRecord>> records;  // live ones and ended ones not yet reused
    std::vector<std::shared_ptr<ThreadRecord>> unjoined;   // ended, perhaps not joined yet
    TID next = 2;                                          // 1 is the main thread
};

Threads& TheThreads() {
    static Threads* threads = new Threads;  // threads still running at exit may touch it
    return *threads;
}

thread_local bool onStartedThread = false;

// Joins the host threads that have ended.  Called with the mutex held; their
// threads have done everything but return, so the joins are short.
void JoinEnded(Threads& t) {
    for (auto& record : t.unjoined) {
        if (record->thread.joinable()) record->thread.join();
    }
    t.unjoined.clear();
}

// At process end: join what has ended, let go of what still runs.
struct AtExit {
    ~AtExit() {
        Threads& t = TheThreads();
        std::lock_guard lock(t.mutex);
        for (auto& [tid, record] : t.records) {
            if (!record->thread.joinable()) continue;
            if (record->ended) {
                record->thread.join();
            } else {
                record->thread.detach();
            }
        }
    }
};
AtExit atExit;

void Trampoline(PFNTHREAD entry, std::shared_ptr<ThreadRecord> record) {
    onStartedThread = true;
    try {
        entry();
    } catch (const ThreadExit&) {
        // DosExit(EXIT_THREAD): the thread ends here.
    }
    Threads& t = TheThreads();
    {
        std::lock_guard lock(t.mutex);
        record->ended = true;
        t.unjoined.push_back(record);
    }
    t.ended.notify_all();
}

}  // namespace

using namespace platform::dos;

USHORT DosCreateThread(PFNTHREAD entry, TID* tid, BYTE* stackTop) {
    if (!entry || !tid) return ERROR_INVALID_PARAMETER;
    Threads& t = TheThreads();
    std::lock_guard lock(t.mutex);
    JoinEnded(t);
    // Find a thread id that no live thread holds; ended ones give theirs up.
    TID id = 0;
    for (unsigned tries = 0; tries < 0x10000 && id == 0; ++tries) {
        const TID candidate = t.next;
        t.next = static_cast<TID>(t.next == 0xFFFF ? 2 : t.next + 1);
        auto it = t.records.find(candidate);
        if (it == t.records.end() || (it->second->ended && !it->second->thread.joinable())) id = candidate;
    }
    if (id == 0) return ERROR_NO_PROC_SLOTS;
    auto record = std::make_shared<ThreadRecord>();
    record->stackTop = stackTop;
    try {
        record->thread = std::thread(Trampoline, entry, record);
    } catch (const std::system_error&) {
        return ERROR_NO_PROC_SLOTS;
    }
    t.records[id] = std::move(record);
    *tid = id;
    return NO_ERROR;
}

USHORT DosWaitThread(TID tid) {
    Threads& t = TheThreads();
    std::unique_lock lock(t.mutex);
    auto it = t.records.find(tid);
    if (it == t.records.end()) return ERROR_INVALID_THREADID;
    std::shared_ptr<ThreadRecord> record = it->second;
    if (record->thread.joinable() && record->thread.get_id() == std::this_thread::get_id())
        return ERROR_INVALID_THREADID;  // a thread cannot wait for itself
    t.ended.wait(lock, [&] { return record->ended; });
    if (record->thread.joinable()) record->thread.join();
    return NO_ERROR;
}

USHORT DosSleep(ULONG milliseconds) {
    if (milliseconds == 0) {
        std::this_thread::yield();
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    return NO_ERROR;
}

void DosExit(USHORT action, USHORT result) {
    if (action == EXIT_THREAD && onStartedThread) throw ThreadExit{result};
    // The main thread (or any thread not started here) ending ends the process.
    std::exit(result);
}
