/*
 * Gives each test a window whose procedure logs what it receives, and a clock that moves only when
 * the test says so. Setup registers the classes, takes over the tick source, empties queue and
 * log, and clears the log again once the window exists, so creation messages are not counted. The
 * log and the list of messages passed to DefWindowProc are shared by all test windows, so they are
 * reset for each test. Teardown releases held input and destroys the windows before it gives the
 * clock back.
 */
#include "tests/platform/win32_fixture.h"

#include <algorithm>

namespace win32test {

const char* const doubleClickClass = "TestDoubleClicks";
const char* const plainClass = "TestPlain";

namespace {
std::vector<UINT> passToDefault;

LRESULT CALLBACK RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Logged before the default procedure runs, so messages that it sends in turn, such as
    // WM_DESTROY after WM_CLOSE, follow their cause in the log.
    ReceivedMessages().push_back(Received{hwnd, msg, wParam, lParam});
    if (std::find(passToDefault.begin(), passToDefault.end(), msg) != passToDefault.end())
        return DefWindowProc(hwnd, msg, wParam, lParam);
    return 0;
}

void RegisterTestClasses() {
    // Classes last for the whole process and registering a name twice fails, so only the first
    // test does this.
    static bool done = false;
    if (done) return;
    done = true;
    for (const char* name : {doubleClickClass, plainClass}) {
        WNDCLASSEX wc{};
        wc.cbSize = sizeof wc;
        // Comparing pointers is enough, since the loop runs over these very constants.
        wc.style = name == doubleClickClass ? CS_DBLCLKS : 0;
        wc.lpfnWndProc = RecordingProc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClassEx(&wc), 0);
    }
}
}  // namespace

std::vector<Received>& ReceivedMessages() {
    static std::vector<Received> received;
    return received;
}

void SetPassToDefault(std::vector<UINT> messages) { passToDefault = std::move(messages); }

void DrainQueue() {
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
    }
}

void WindowTest::SetUp() {
    RegisterTestClasses();
    // The lambda holds a pointer to this fixture, so TearDown must remove it before the fixture
    // dies.
    platform::testing::SetTickSource([this] { return now; });
    DrainQueue();
    ReceivedMessages().clear();
    SetPassToDefault({});
    window = MakeWindow(doubleClickClass);
    ReceivedMessages().clear();
}

void WindowTest::TearDown() {
    // Let every key and button go, so the next test starts with none held.
    for (HWND hwnd : made)
        if (IsWindow(hwnd)) {
            // Once is enough, as losing focus releases the input state as a whole. The window must
            // still exist, and a test may have destroyed its own.
            platform::testing::InjectFocusLoss(hwnd);
            break;
        }
    platform::testing::PumpEvents();
    for (HWND hwnd : made)
        if (IsWindow(hwnd)) DestroyWindow(hwnd);
    DrainQueue();
    SetPassToDefault({});
    platform::testing::SetTickSource(nullptr);
}

HWND WindowTest::MakeWindow(const char* className, int width, int height) {
    HWND hwnd = CreateWindowEx(0, className, "test", WS_OVERLAPPEDWINDOW, 0, 0, width, height, nullptr, nullptr,
                               GetModuleHandle(nullptr), nullptr);
    EXPECT_NE(hwnd, nullptr);
    made.push_back(hwnd);
    return hwnd;
}

MSG WindowTest::Next() {
    // Zeroed, because EXPECT_TRUE does not stop the test: with an empty queue the caller gets
    // message 0 and not leftover stack contents.
    MSG m{};
    EXPECT_TRUE(PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) << "no message waiting";
    return m;
}

bool WindowTest::QueueEmpty() {
    MSG m;
    return !PeekMessage(&m, nullptr, 0, 0, PM_NOREMOVE);
}

}  // namespace win32test
