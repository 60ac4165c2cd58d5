// Threads as the game makes them: real threads behind handles that can be
// waited for and asked for their exit code; priorities are remembered always
// and applied as far as the system lets an ordinary user.
#include "platform/crt/handles.h"
#include "platform/win32.h"

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace platform::crt {

namespace {

struct ThreadObject : HandleObject {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool finished = false;
    DWORD exitCode = STILL_ACTIVE;
    pid_t tid = 0;
    int priority = THREAD_PRIORITY_NORMAL;
    // Joined once finished, so a thread that was waited for has fully ended:
    // its thread-local teardown never overlaps what the waiter does next,
    // process exit included.
    std::thread thread;
    std::mutex joinMutex;
};

// Every thread that has not been joined yet. Holding them here means the last
// reference to an object is never dropped on its own thread.
struct ThreadRegistry {
    std::mutex mutex;
    std::vector<std::shared_ptr<ThreadObject>> threads;

    // Threads still running when the process ends go on as the system lets them.
    ~ThreadRegistry() {
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& object : threads) {
            if (IsFinished(*object)) Join(*object);
            else if (object->thread.joinable()) object->thread.detach();
        }
    }

    static bool IsFinished(ThreadObject& object) {
        std::lock_guard<std::mutex> lock(object.mutex);
        return object.finished;
    }

    // Only for a finished thread, which is past its start routine.
    static void Join(ThreadObject& object) {
        std::lock_guard<std::mutex> lock(object.joinMutex);
        if (object.thread.joinable() && object.thread.get_id() != std::this_thread::get_id()) object.thread.join();
    }

    void Add(std::shared_ptr<ThreadObject> object) {
        std::lock_guard<std::mutex> lock(mutex);
        threads.push_back(std::move(object));
    }

    // Joins and forgets the finished threads (or just the one given).
    void Reap(const ThreadObject* only = nullptr) {
        std::vector<std::shared_ptr<ThreadObject>> done;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (size_t i = 0; i < threads.size();) {
                if ((!only || threads[i].get() == only) && IsFinished(*threads[i])) {
                    done.push_back(std::move(threads[i]));
                    threads[i] = std::move(threads.back());
                    threads.pop_back();
                } else {
                    ++i;
                }
            }
        }
        for (auto& object : done) Join(*object);
    }
};

ThreadRegistry& Registry() {
    static ThreadRegistry registry;
    return registry;
}

// The object of the calling thread when CreateThread made it.
thread_local std::shared_ptr<ThreadObject> selfObject;
thread_local int selfPriority = THREAD_PRIORITY_NORMAL;

const HANDLE currentThreadHandle = reinterpret_cast<HANDLE>((intptr_t)-2);

int NiceOf(int priority) {
    if (priority <= THREAD_PRIORITY_IDLE) return 19;
    if (priority >= THREAD_PRIORITY_TIME_CRITICAL) return -20;
    switch (priority) {
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    default: return 0;
    }
}

bool IsValidPriority(int priority) {
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL: return true;
    default: return false;
    }
}

// Raising a priority needs rights an ordinary user lacks; the value is kept anyway.
void ApplyPriority(pid_t tid, int priority) {
    if (tid) setpriority(PRIO_PROCESS, (id_t)tid, NiceOf(priority));
}

}  // namespace

}  // namespace platform::crt

using namespace platform::crt;

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, LPVOID param, DWORD, DWORD* threadId) {
    if (!start) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    Registry().Reap();
    auto object = std::make_shared<ThreadObject>();
    try {
        object->thread = std::thread([object, start, param] {
            {
                std::lock_guard<std::mutex> lock(object->mutex);
                object->tid = gettid();
                object->started = true;
                ApplyPriority(object->tid, object->priority);
            }
            object->changed.notify_all();
            selfObject = object;
            const DWORD result = start(param);
            selfObject.reset();
            {
                std::lock_guard<std::mutex> lock(object->mutex);
                object->exitCode = result;
                object->finished = true;
            }
            object->changed.notify_all();
        });
    } catch (const std::system_error&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // The id is known once the thread runs, as it is when the original returns.
    std::unique_lock<std::mutex> lock(object->mutex);
    object->changed.wait(lock, [&] { return object->started; });
    if (threadId) *threadId = (DWORD)object->tid;
    lock.unlock();
    Registry().Add(object);
    return AddHandle(object);
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
    if (!IsValidPriority(priority)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (thread == currentThreadHandle) {
        selfPriority = priority;
        if (selfObject) {
            std::lock_guard<std::mutex> lock(selfObject->mutex);
            selfObject->priority = priority;
        }
        ApplyPriority(gettid(), priority);
        return TRUE;
    }
    auto object = FindHandleOf<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(object->mutex);
    object->priority = priority;
    if (!object->finished) ApplyPriority(object->tid, priority);
    return TRUE;
}

int GetThreadPriority(HANDLE thread) {
    if (thread == currentThreadHandle) {
        if (selfObject) {
            std::lock_guard<std::mutex> lock(selfObject->mutex);
            return selfObject->priority;
        }
        return selfPriority;
    }
    auto object = FindHandleOf<ThreadObject>(thread);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0x7FFFFFFF;  // THREAD_PRIORITY_ERROR_RETURN
    }
    std::lock_guard<std::mutex> lock(object->mutex);
    return object->priority;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
    auto object = FindHandleOf<ThreadObject>(handle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    }
    std::unique_lock<std::mutex> lock(object->mutex);
    auto done = [&] { return object->finished; };
    if (milliseconds == INFINITE) object->changed.wait(lock, done);
    else if (!object->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), done)) return WAIT_TIMEOUT;
    lock.unlock();
    Registry().Reap(object.get());
    ThreadRegistry::Join(*object);  // a second waiter returns once the first has joined
    return WAIT_OBJECT_0;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) {
    auto object = FindHandleOf<ThreadObject>(thread);
    if (!object || !exitCode) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    std::lock_guard<std::mutex> lock(object->mutex);
    *exitCode = object->exitCode;
    return TRUE;
}

// A running thread goes on after its handle is closed.
BOOL CloseHandle(HANDLE handle) { return CloseHandleOf<ThreadObject>(handle); }

HANDLE GetCurrentThread() { return currentThreadHandle; }

DWORD GetCurrentThreadId() { return (DWORD)gettid(); }

void Sleep(DWORD milliseconds) {
    if (milliseconds == 0) std::this_thread::yield();
    else std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

void OutputDebugString(LPCSTR text) {
    if (text) fputs(text, stderr);
}
