// Windows-style window, message, input, cursor, thread, time and file-search
// services, provided on Linux by this layer (SDL2 behind it). Names, record
// layouts and numeric values are those the game's code and files rely on.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;   // 32-bit, as on the original platform
typedef uint32_t ULONG;
typedef int32_t INT;
typedef unsigned int UINT;
// Signed, so a code with the top bit set is negative and a test for less than 0 finds failures.
typedef int32_t HRESULT;
typedef float FLOAT;
typedef char CHAR;
typedef const char* LPCSTR;
typedef const char* LPCTSTR;
typedef char* LPSTR;
typedef void* LPVOID;
// WPARAM and LPARAM are as wide as a pointer, because messages carry them: WM_CREATE has the
// address of a CREATESTRUCT in lParam, and the focus messages have a window handle in wParam.
typedef uintptr_t WPARAM;
typedef intptr_t LPARAM;
typedef intptr_t LRESULT;
typedef uintptr_t UINT_PTR;
typedef intptr_t INT_PTR;
// Win32 packs this as 0x00BBGGRR, red in the lowest byte, so pure red is 0x000000FF; Direct3D's
// ARGB colours have red and blue the other way round.
typedef DWORD COLORREF;

#ifndef TRUE
// BOOL is an int and any non-zero value counts as true, so test results against zero rather than
// comparing them with TRUE.
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif
#define CALLBACK
#define WINAPI
#define APIENTRY

// The two halves overlay QuadPart, low half first, which fits a little-endian machine: HighPart 1
// with LowPart 0 reads as 4294967296.
union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    int64_t QuadPart;
};

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};

// Handles are opaque pointers to objects kept by the platform layer.
struct HWND__;
// Never dereference one: window.cpp stores a plain number in it, starting at 0x10010 and going up
// by 2. The struct is left incomplete, and each kind of handle has its own, so the compiler
// rejects mixing them up.
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;
// The same type as HINSTANCE, so the result of GetModuleHandle can go straight into WNDCLASSEX or
// CreateWindowEx.
typedef HINSTANCE HMODULE;
struct HICON__;
typedef HICON__* HICON;
struct HCURSOR__;
typedef HCURSOR__* HCURSOR;
struct HMENU__;
typedef HMENU__* HMENU;
struct HBRUSH__;
typedef HBRUSH__* HBRUSH;
struct HMONITOR__;
typedef HMONITOR__* HMONITOR;
// An untyped pointer, so a stock brush needs a cast before it can be used as an HBRUSH.
typedef void* HGDIOBJ;
struct HDC__;
typedef HDC__* HDC;
typedef void* HANDLE;

// Not null, so a plain null test does not catch it; results of functions that use it must be
// compared with it.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)

// Resource names: small integers cast to a name, as the original does.
#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
// Also true for a null pointer, so code that treats null separately has to test for it first, as
// ClassKey does.
#define IS_INTRESOURCE(p) (((uintptr_t)(p) >> 16) == 0)

#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
// The mask drops the bits above 31, so the result is the same for a 64-bit wParam or lParam.
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
#define LOBYTE(w) ((BYTE)(((uintptr_t)(w)) & 0xff))
// The shift binds tighter than the OR, so b lands in the upper half: MAKELONG(3, 2) is 0x00020003.
// Both arguments are cut to 16 bits first.
#define MAKELONG(a, b) ((LONG)(((WORD)(((uintptr_t)(a)) & 0xffff)) | ((DWORD)((WORD)(((uintptr_t)(b)) & 0xffff))) << 16))
// The step through DWORD stops sign extension: a high half of 0xFFFF would otherwise fill the
// upper 32 bits of a 64-bit LPARAM with ones.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// The cast to short brings back the sign. A mouse held by SetCapture can be left of the window: a
// low word of 0xFFFB gives -5, where LOWORD alone would give 65531.
#define GET_X_LPARAM(lp) ((int)(short)LOWORD(lp))
#define GET_Y_LPARAM(lp) ((int)(short)HIWORD(lp))
// Signed like the coordinates: a high word of 0xFF88 is -120, one WHEEL_DELTA step backwards.
#define GET_WHEEL_DELTA_WPARAM(wp) ((short)HIWORD(wp))
#define GET_KEYSTATE_WPARAM(wp) (LOWORD(wp))
#define WHEEL_DELTA 120

struct POINT {
    LONG x;
    LONG y;
};

// Right and bottom lie just outside the rectangle, so width is right minus left with no 1 added:
// left 20 and right 120 make 100 columns, 20 to 119.
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

struct SIZE {
    LONG cx;
    LONG cy;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // Milliseconds in 32 bits, which wrap after about 49.7 days. Subtracting as DWORD still gives
    // the right span: 5 minus 0xFFFFFFFB is 10.
    DWORD time;
    POINT pt;
};

// The result's meaning depends on the message; for WM_CREATE, -1 makes CreateWindowEx fail.
typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// RegisterClassEx requires lpszClassName and lpfnWndProc and returns 0 without them. It also keeps
// style and hInstance; the other members are not read there.
struct WNDCLASSEX {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
};
typedef WNDCLASSEX WNDCLASSEXA;

struct MONITORINFO {
    DWORD cbSize;
    RECT rcMonitor;
    RECT rcWork;
    DWORD dwFlags;
};
typedef BOOL(CALLBACK* MONITORENUMPROC)(HMONITOR, HDC, RECT*, LPARAM);

// One 64-bit count split in two: join the halves as (uint64_t)high << 32 | low. The struct is only
// 4-byte aligned, so do not read it through an int64_t pointer.
struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

struct SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    // The day of the week stands between month and day, which matters when the struct is filled by
    // position.
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
};

#define MAX_PATH 260

struct WIN32_FIND_DATA {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    // The high half comes first here, unlike FILETIME. The size is (uint64_t)nFileSizeHigh << 32 |
    // nFileSizeLow; the low half alone is enough only below 4 GiB.
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    CHAR cFileName[MAX_PATH];
    CHAR cAlternateFileName[14];
};
typedef WIN32_FIND_DATA WIN32_FIND_DATAA;

#define FILE_ATTRIBUTE_READONLY 0x00000001
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010
#define FILE_ATTRIBUTE_NORMAL 0x00000080

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID);

// ---------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_ACTIVATEAPP 0x001C
#define WM_SETCURSOR 0x0020
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
// WM_MOUSEFIRST and WM_MOUSELAST bound the mouse messages, for use as the filter range of
// PeekMessage and GetMessage.
#define WM_MOUSEFIRST 0x0200
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_LBUTTONDBLCLK 0x0203
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_RBUTTONDBLCLK 0x0206
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MBUTTONDBLCLK 0x0209
#define WM_MOUSEWHEEL 0x020A
#define WM_MOUSELAST 0x020A
#define WM_USER 0x0400

// Key-state flags carried in a mouse message's wParam.
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
// These are bits to be combined, not the VK_ codes: the middle button is 0x10 here but VK_MBUTTON
// is 0x04.
#define MK_MBUTTON 0x0010

#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

// ---------------------------------------------------------------------------
// Virtual-key codes ('0'..'9' and 'A'..'Z' are their ASCII codes)
// ---------------------------------------------------------------------------
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_SNAPSHOT 0x2C
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
#define VK_LWIN 0x5B
#define VK_RWIN 0x5C
// The digits are consecutive, so digit d is VK_NUMPAD0 + d: 7 gives 0x67.
#define VK_NUMPAD0 0x60
#define VK_NUMPAD1 0x61
#define VK_NUMPAD2 0x62
#define VK_NUMPAD3 0x63
#define VK_NUMPAD4 0x64
#define VK_NUMPAD5 0x65
#define VK_NUMPAD6 0x66
#define VK_NUMPAD7 0x67
#define VK_NUMPAD8 0x68
#define VK_NUMPAD9 0x69
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SEPARATOR 0x6C
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// The function keys run on without a gap to VK_F24, so key n is VK_F1 + n - 1: for 13 that is
// 0x7C.
#define VK_F1 0x70
#define VK_F2 0x71
#define VK_F3 0x72
#define VK_F4 0x73
#define VK_F5 0x74
#define VK_F6 0x75
#define VK_F7 0x76
#define VK_F8 0x77
#define VK_F9 0x78
#define VK_F10 0x79
#define VK_F11 0x7A
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
// The sided codes are separate from VK_SHIFT, VK_CONTROL and VK_MENU, which stand for either side.
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE
#define VK_CLEAR 0x0C
#define VK_APPS 0x5D
#define VK_F13 0x7C
#define VK_F14 0x7D
#define VK_F15 0x7E
#define VK_F16 0x7F
#define VK_F17 0x80
#define VK_F18 0x81
#define VK_F19 0x82
#define VK_F20 0x83
#define VK_F21 0x84
#define VK_F22 0x85
#define VK_F23 0x86
#define VK_F24 0x87
#define VK_VOLUME_MUTE 0xAD
#define VK_VOLUME_DOWN 0xAE
#define VK_VOLUME_UP 0xAF
#define VK_MEDIA_NEXT_TRACK 0xB0
#define VK_MEDIA_PREV_TRACK 0xB1
#define VK_MEDIA_STOP 0xB2
#define VK_MEDIA_PLAY_PAUSE 0xB3
#define VK_OEM_102 0xE2

// ---------------------------------------------------------------------------
// Window classes, styles, placement
// ---------------------------------------------------------------------------
#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
// In Win32, double-click messages go only to windows whose class has this style. The layer copies
// the class style into each window at creation.
#define CS_DBLCLKS 0x0008
#define CS_OWNDC 0x0020

// Zero, so it cannot be tested with a bit mask; a window is overlapped when neither WS_POPUP nor
// WS_CHILD is set.
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CLIPSIBLINGS 0x04000000L
#define WS_CLIPCHILDREN 0x02000000L
#define WS_MAXIMIZE 0x01000000L
// Both WS_BORDER and WS_DLGFRAME together, so a plain & test is already true when just one of them
// is set. Compare the masked value with WS_CAPTION to ask for a full caption.
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)

// The lowest int, -2147483648. CreateWindowEx understands it for place and size; SetWindowPos
// gives it no special meaning.
#define CW_USEDEFAULT ((int)0x80000000)

#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOW 5
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

#define HWND_TOP ((HWND)0)
#define HWND_BOTTOM ((HWND)1)
#define HWND_TOPMOST ((HWND)(intptr_t)-1)
#define HWND_NOTOPMOST ((HWND)(intptr_t)-2)

// The first two flags are negative: with neither set, SetWindowPos applies both place and size, as
// MoveWindow relies on.
#define SWP_NOSIZE 0x0001
#define SWP_NOMOVE 0x0002
#define SWP_NOZORDER 0x0004
#define SWP_NOACTIVATE 0x0010
#define SWP_SHOWWINDOW 0x0040

#define WHITE_BRUSH 0
#define BLACK_BRUSH 4

// Stock cursors and icons.
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_SIZEALL MAKEINTRESOURCE(32646)
#define IDC_WAIT MAKEINTRESOURCE(32514)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)

// Message boxes.
#define MB_OK 0x00000000L
#define MB_OKCANCEL 0x00000001L
#define MB_YESNO 0x00000004L
#define MB_ICONHAND 0x00000010L
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONQUESTION 0x00000020L
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION 0x00000040L
#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXDOUBLECLK 36
#define SM_CYDOUBLECLK 37

// System commands (wParam of WM_SYSCOMMAND).
#define SC_CLOSE 0xF060

// What WM_CREATE carries in lParam.
struct CREATESTRUCT {
    // The last argument of CreateWindowEx, passed on unchanged. It lets a window procedure receive
    // an object pointer before CreateWindowEx has returned.
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    // Height comes before width and y before x. CreateWindowEx fills this struct by position, so
    // the order here and there must agree.
    int cy;
    int cx;
    int y;
    int x;
    // Signed, so a style with WS_POPUP is negative here; test single bits rather than comparing
    // the whole value.
    LONG style;
    LPCSTR lpszName;
    // Name and class are the caller's own pointers, so a handler that needs them later must copy
    // the text.
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
typedef CREATESTRUCT CREATESTRUCTA;

#define MONITOR_DEFAULTTONULL 0
#define MONITOR_DEFAULTTOPRIMARY 1
#define MONITOR_DEFAULTTONEAREST 2
#define MONITORINFOF_PRIMARY 1

// Threads.
#define THREAD_PRIORITY_IDLE (-15)
#define THREAD_PRIORITY_LOWEST (-2)
#define THREAD_PRIORITY_BELOW_NORMAL (-1)
#define THREAD_PRIORITY_NORMAL 0
#define THREAD_PRIORITY_ABOVE_NORMAL 1
#define THREAD_PRIORITY_HIGHEST 2
#define THREAD_PRIORITY_TIME_CRITICAL 15
// The same bits as WAIT_FAILED, but this one is a time to wait and the other a result.
#define INFINITE 0xFFFFFFFF
#define WAIT_OBJECT_0 0x00000000L
#define WAIT_TIMEOUT 0x00000102L
#define WAIT_FAILED 0xFFFFFFFF
// What GetExitCodeThread reports for a running thread in Win32. A thread that itself returns 259
// looks the same, so wait on the handle to learn whether it has ended.
#define STILL_ACTIVE 259

// Error codes of GetLastError.
#define ERROR_SUCCESS 0
#define ERROR_FILE_NOT_FOUND 2
#define ERROR_PATH_NOT_FOUND 3
#define ERROR_ACCESS_DENIED 5
#define ERROR_INVALID_HANDLE 6
#define ERROR_NOT_ENOUGH_MEMORY 8
#define ERROR_NO_MORE_FILES 18
#define ERROR_INVALID_PARAMETER 87
#define ERROR_INSUFFICIENT_BUFFER 122
#define ERROR_INVALID_WINDOW_HANDLE 1400
#define ERROR_CANNOT_FIND_WND_CLASS 1407
#define ERROR_CLASS_ALREADY_EXISTS 1410
#define ERROR_TIMEOUT 1460

// ---------------------------------------------------------------------------
// Windows and messages
// ---------------------------------------------------------------------------
WORD RegisterClassEx(const WNDCLASSEX* wc);
// The instance is ignored; the class is found by its name or atom alone.
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
// Returns null for an unknown class or when WM_CREATE is refused. WM_CREATE, and with WS_VISIBLE
// the focus messages too, can arrive before this returns, so the procedure must not rely on the
// caller having stored the handle.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
BOOL IsWindowVisible(HWND hwnd);
// Returns whether the window was visible before, not whether the call worked.
BOOL ShowWindow(HWND hwnd, int cmdShow);
BOOL UpdateWindow(HWND hwnd);
// Returns the previous owner, so null can mean that nothing had the focus as well as that the
// handle was invalid. Passing null takes the focus away from its owner.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
// The size is the client area's, and insertAfter has no effect.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowText(HWND hwnd, LPCSTR text);
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL GetWindowRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
BOOL ScreenToClient(HWND hwnd, POINT* point);
BOOL GetCursorPos(POINT* point);
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
int GetSystemMetrics(int index);
HMODULE GetModuleHandle(LPCSTR name);

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Safe from any thread.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
// In Win32 the result is 0 for WM_QUIT and can be -1 on an error, so a loop that tests for more
// than 0 ends in both cases.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);

// With no display the text goes to the log-like standard error and IDOK is returned.
int MessageBox(HWND hwnd, LPCSTR text, LPCSTR caption, UINT type);

// Bit 15 set while the key is down; bit 0 set when it went down since the last call.
short GetAsyncKeyState(int vKey);
// Bit 15 set while the key is down; bit 0 the key's toggle (Caps Lock on and the like).
short GetKeyState(int vKey);

HICON LoadIcon(HINSTANCE instance, LPCSTR name);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
HCURSOR SetCursor(HCURSOR cursor);
// Keeps the display counter: the cursor shows while the counter is >= 0.
int ShowCursor(BOOL show);
HMENU LoadMenu(HINSTANCE instance, LPCSTR name);
BOOL SetMenu(HWND hwnd, HMENU menu);
HGDIOBJ GetStockObject(int object);

typedef void(CALLBACK* TIMERPROC)(HWND, UINT, UINT_PTR, DWORD);
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

BOOL EnumDisplayMonitors(HDC dc, const RECT* clip, MONITORENUMPROC proc, LPARAM data);
BOOL GetMonitorInfo(HMONITOR monitor, MONITORINFO* info);
HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags);

// ---------------------------------------------------------------------------
// Threads and time
// ---------------------------------------------------------------------------
HANDLE CreateThread(void* security, size_t stackSize, LPTHREAD_START_ROUTINE start, LPVOID param,
                    DWORD flags, DWORD* threadId);
BOOL SetThreadPriority(HANDLE thread, int priority);
int GetThreadPriority(HANDLE thread);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
BOOL CloseHandle(HANDLE handle);
// A pseudo handle that always means the calling thread.
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);
// Milliseconds since start; a test clock can stand in for it (platform/testing.h).
DWORD GetTickCount();
void OutputDebugString(LPCSTR text);

// ---------------------------------------------------------------------------
// Arithmetic
// ---------------------------------------------------------------------------
// number x numerator / denominator through a 64-bit product, rounded to the
// nearest integer with halves away from zero; -1 when the denominator is 0 or
// the result does not fit in an int.
int MulDiv(int number, int numerator, int denominator);

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------
// Game paths use backslashes and are matched without regard to case.
HANDLE FindFirstFile(LPCSTR pattern, WIN32_FIND_DATA* data);
BOOL FindNextFile(HANDLE find, WIN32_FIND_DATA* data);
BOOL FindClose(HANDLE find);
DWORD SearchPath(LPCSTR path, LPCSTR fileName, LPCSTR extension, DWORD bufferLength, LPSTR buffer, LPSTR* filePart);
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
// Text in the system code page (UTF-8 here, CP_ACP and CP_UTF8 alike) as
// wide characters; bytes = -1 takes the text up to and with its terminator.
// Returns the characters written, or needed when wideChars is 0; bytes that
// are no UTF-8 become U+FFFD.
#define CP_ACP 0
#define CP_UTF8 65001
typedef wchar_t WCHAR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int bytes, LPWSTR wide, int wideChars);
// Kept per thread, as on the original platform.
DWORD GetLastError();
void SetLastError(DWORD error);

// ---------------------------------------------------------------------------
// Program entry
// ---------------------------------------------------------------------------
// The game's entry point, as on the original platform.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE prevInstance, LPSTR cmdLine, int cmdShow);

namespace platform {
// Starts the layer, joins argv[1..] into the command line and calls the entry point.
int RunWinMain(int argc, char** argv, int(WINAPI* entry)(HINSTANCE, HINSTANCE, LPSTR, int));
}  // namespace platform
