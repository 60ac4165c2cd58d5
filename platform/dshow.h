// DirectShow as the game's music player calls it: a filter graph made with
// CoCreateInstance that renders one music file (whatever SDL2_mixer reads by
// content: Ogg Vorbis, MP3, FLAC, WAV), runs, pauses and stops it, reports
// its state and position, sets its volume (-10000..0, hundredths of a
// decibel) and queues its events, posting the notify message to a window
// when one arrives. The end of a track (EC_COMPLETE) is reported from the
// audio thread only through the event queue and PostMessage.
#pragma once

#include "platform/com.h"

typedef intptr_t LONG_PTR;
typedef LONG_PTR OAHWND;
typedef LONG OAFilterState;
typedef double REFTIME;

enum FILTER_STATE { State_Stopped = 0, State_Paused = 1, State_Running = 2 };

#define EC_COMPLETE 0x01
#define EC_USERABORT 0x02
#define EC_ERRORABORT 0x03
#define AM_MEDIAEVENT_NONOTIFY 0x01

#define VFW_E_NOT_FOUND ((HRESULT)0x80040216u)
#define VFW_E_WRONG_STATE ((HRESULT)0x80040227u)
#define VFW_E_NO_AUDIO_HARDWARE ((HRESULT)0x80040256u)
#define VFW_E_UNSUPPORTED_STREAM ((HRESULT)0x80040265u)

inline constexpr CLSID CLSID_FilterGraph = {0xe436ebb3, 0x524f, 0x11ce, {0x9f, 0x53, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
inline constexpr IID IID_IGraphBuilder = {0x56a868a9, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
inline constexpr IID IID_IMediaControl = {0x56a868b1, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
inline constexpr IID IID_IMediaPosition = {0x56a868b2, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
inline constexpr IID IID_IBasicAudio = {0x56a868b3, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
inline constexpr IID IID_IMediaEvent = {0x56a868b6, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};
inline constexpr IID IID_IMediaEventEx = {0x56a868c0, 0x0ad4, 0x11ce, {0xb0, 0x3a, 0x00, 0x20, 0xaf, 0x0b, 0xa7, 0x70}};

struct IGraphBuilder : IUnknown {
    // Builds the graph for the file (a game path); playList must be null.
    virtual HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) = 0;
};

struct IMediaControl : IUnknown {
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG msTimeout, OAFilterState* state) = 0;
};

struct IMediaEvent : IUnknown {
    // E_ABORT when no event arrives within the time (0: do not wait).
    virtual HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) = 0;
    virtual HRESULT FreeEventParams(long code, LONG_PTR param1, LONG_PTR param2) = 0;
};

struct IMediaEventEx : IMediaEvent {
    // Each queued event posts `message` to the window, with lParam = instance.
    virtual HRESULT SetNotifyWindow(OAHWND window, long message, LONG_PTR instance) = 0;
    virtual HRESULT SetNotifyFlags(long noNotifyFlags) = 0;
    virtual HRESULT GetNotifyFlags(long* noNotifyFlags) = 0;
};

struct IMediaPosition : IUnknown {
    virtual HRESULT get_Duration(REFTIME* length) = 0;
    virtual HRESULT put_CurrentPosition(REFTIME time) = 0;
    virtual HRESULT get_CurrentPosition(REFTIME* time) = 0;
};

struct IBasicAudio : IUnknown {
    // E_INVALIDARG outside -10000..0.
    virtual HRESULT put_Volume(long volume) = 0;
    virtual HRESULT get_Volume(long* volume) = 0;
};
