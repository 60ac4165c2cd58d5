// The message queue (one per process: the game has one window thread), the
// window procedure calls and timers.
#include "platform/internal.h"
#include "platform/sdl/sdl_shared.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace platform::sdl {

namespace {

// due is a GetTickCount value and wraps as that does.
struct Timer {
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    DWORD due;
    TIMERPROC proc;
};

// Guards everything below it: the queue, the quit state, the timers and the id counter. It is not
// recursive, so no function that locks it may be called while it is held.
std::mutex queueMutex;
std::condition_variable queueChanged;
std::deque<MSG> queue;
bool quitPending = false;
int quitCode = 0;
std::vector<Timer> timers;
UINT_PTR nextThreadTimerId = 1;

// Stamps the message with the time and cursor position of its making, not of its retrieval.
MSG MakeMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    MSG m{};
    m.hwnd = hwnd;
    m.message = msg;
    m.wParam = wParam;
    m.lParam = lParam;
    m.time = GetTickCount();
    GetCursorPos(&m.pt);
    return m;
}

void Push(const MSG& m, bool atFront) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        if (atFront) queue.push_front(m);
        else queue.push_back(m);
    }
    // Notified after the lock is released, so the woken thread can take it at once.
    queueChanged.notify_all();
}

bool Matches(const MSG& m, HWND hwnd, UINT filterMin, UINT filterMax) {
    // A window handle of -1 asks only for messages without a window; null accepts those of any
    // window.
    if (hwnd == (HWND)(intptr_t)-1) {
        if (m.hwnd != nullptr) return false;
    } else if (hwnd && m.hwnd != hwnd) {
        return false;
    }
    // Two zeros mean no filter; otherwise both ends of the range are included.
    if (filterMin == 0 && filterMax == 0) return true;
    return m.message >= filterMin && m.message <= filterMax;
}

// Runs a window procedure; unknown windows get nothing.
LRESULT CallWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A copy of the record, and queueMutex is not taken here, so the procedure may post, send or
    // set timers itself.
    WindowInfo info;
    if (!GetWindowInfo(hwnd, &info) || !info.proc) return 0;
    return info.proc(hwnd, msg, wParam, lParam);
}

}  // namespace

void PostInputMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool atFront) {
    Push(MakeMessage(hwnd, msg, wParam, lParam), atFront);
}

void ForgetWindowMessages(HWND hwnd) {
    std::lock_guard<std::mutex> lock(queueMutex);
    std::erase_if(queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    // A timer left behind would go on queueing WM_TIMER for a window that is gone.
    std::erase_if(timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

void CheckTimers() {
    // Time and cursor are read before the lock: they take locks of their own.
    const DWORD now = GetTickCount();
    POINT pt{};
    GetCursorPos(&pt);
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        for (Timer& t : timers) {
            // The signed difference survives the tick counter's wrap: now 5 and due 0xFFFFFFFB
            // differ by 10, so the timer is due; the other way round gives -10 and it waits.
            if ((int32_t)(now - t.due) < 0) continue;
            // Counted from now, so missed ticks are not made up: a 50 ms timer due at 100 but
            // checked at 230 is next due at 280.
            t.due = now + t.interval;
            // One WM_TIMER of a timer waits in the queue at most, as on the original.
            bool waiting = false;
            for (const MSG& m : queue)
                if (m.message == WM_TIMER && m.hwnd == t.hwnd && m.wParam == t.id) waiting = true;
            if (waiting) continue;
            // The timer's procedure travels in lParam, where DispatchMessage looks for it.
            queue.push_back(MSG{t.hwnd, WM_TIMER, t.id, (LPARAM)t.proc, now, pt});
            queued = true;
        }
    }
    if (queued) queueChanged.notify_all();
}

}  // namespace platform::sdl

using namespace platform::sdl;

// Queues nothing: PeekMessage makes up WM_QUIT from the flag when it finds no matching message. A
// second call before that replaces the exit code.
void PostQuitMessage(int exitCode) {
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        quitPending = true;
        quitCode = exitCode;
    }
    queueChanged.notify_all();
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // A null window is allowed and queues a message that belongs to no window.
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    Push(MakeMessage(hwnd, msg, wParam, lParam), false);
    return TRUE;
}

// Calls the procedure directly on the calling thread, ahead of whatever is queued.
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return CallWindow(hwnd, msg, wParam, lParam);
}

BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags) {
    if (!msg) return FALSE;
    PumpInput();
    // Must run before the lock below, as it takes queueMutex itself.
    CheckTimers();
    std::lock_guard<std::mutex> lock(queueMutex);
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (!Matches(*it, hwnd, filterMin, filterMax)) continue;
        *msg = *it;
        // Erasing invalidates the iterator, which the return right after makes harmless. Without
        // PM_REMOVE the next call finds the same message again.
        if (removeFlags & PM_REMOVE) queue.erase(it);
        return TRUE;
    }
    // The quit message comes once nothing else is waiting, whatever the filter.
    if (quitPending) {
        *msg = MSG{};
        msg->message = WM_QUIT;
        msg->wParam = (WPARAM)quitCode;
        msg->time = GetTickCount();
        // A mere peek leaves the quit pending for the next call.
        if (removeFlags & PM_REMOVE) quitPending = false;
        return TRUE;
    }
    return FALSE;
}

BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax) {
    // -1 is neither TRUE nor FALSE, so a loop that only tests for nonzero would carry on.
    if (!msg) return -1;
    while (!PeekMessage(msg, hwnd, filterMin, filterMax, PM_REMOVE)) {
        // Short waits: input arrives through the pump, not through the queue.
        std::unique_lock<std::mutex> lock(queueMutex);
        // No condition is checked on waking: a notification, a timeout or a spurious wake each
        // just lead to another PeekMessage. A message queued just before the wait is thus found
        // after about 5 ms.
        queueChanged.wait_for(lock, std::chrono::milliseconds(5));
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

LRESULT DispatchMessage(const MSG* msg) {
    if (!msg) return 0;
    // A timer with a procedure bypasses the window procedure; one without reaches it as an
    // ordinary WM_TIMER.
    if (msg->message == WM_TIMER && msg->lParam) {
        reinterpret_cast<TIMERPROC>(msg->lParam)(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
        return 0;
    }
    if (!msg->hwnd) return 0;
    return CallWindow(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of wParam are masked off, as Windows keeps them for its own use.
        if ((wParam & 0xFFF0) == SC_CLOSE) SendMessage(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the window through the system menu's command.
        if (wParam == VK_F4 && (lParam & (1 << 29))) SendMessage(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    default:
        return 0;
    }
}

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // Intervals below 10 ms, 0 included, are raised to 10.
    const UINT interval = elapseMs < 10 ? 10 : elapseMs;
    std::lock_guard<std::mutex> lock(queueMutex);
    // Timers without a window get an id of their own.
    if (!hwnd) id = nextThreadTimerId++;
    // The same window and id restart the existing timer instead of adding a second. A WM_TIMER
    // already queued keeps the old procedure in its lParam.
    for (Timer& t : timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.interval = interval;
            t.due = GetTickCount() + interval;
            t.proc = proc;
            // 0 would read as failure, so a window's timer with id 0 reports 1; the record keeps
            // 0.
            return id ? id : 1;
        }
    }
    timers.push_back(Timer{hwnd, id, interval, GetTickCount() + interval, proc});
    return id ? id : 1;
}

// For a timer without a window, pass null and the id SetTimer returned. A WM_TIMER already queued
// stays there.
BOOL KillTimer(HWND hwnd, UINT_PTR id) {
    std::lock_guard<std::mutex> lock(queueMutex);
    const size_t before = timers.size();
    std::erase_if(timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    return timers.size() != before ? TRUE : FALSE;
}
