// One filter graph: the music of one file and its state, volume and event
// queue, handed out as the graph builder, control, events, position and
// audio interfaces, which share one reference count.
#pragma once

#include "platform/dshow.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <string>

struct _Mix_Music;

namespace platform::dshow {

class FilterGraph final : public IGraphBuilder {
public:
    FilterGraph();
    ~FilterGraph() override;

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override;
    HRESULT RenderFile(LPCWSTR file, LPCWSTR playList) override;

    // Under the channel's lock, from any thread: queues EC_COMPLETE for the
    // track that played out and says where to post the notice (false: none).
    bool QueueCompletion(HWND* window, UINT* message, LPARAM* instance);

private:
    class Control;
    class Events;
    class Position;
    class Audio;

    bool OwnsChannel() const;
    // Starts the music from `from` seconds, taking the channel.
    HRESULT StartMusic(double from);

    std::atomic<ULONG> refs{1};
    Control* control;
    Events* events;
    Position* position;
    Audio* audio;

    _Mix_Music* music = nullptr;
    bool outputHeld = false;
    FILTER_STATE state = State_Stopped;
    bool playedOut = false;  // the track ended while Running (written under the channel's lock)
    double startAt = 0.0;    // where Run starts a stopped track
    long volume = 0;

    // Guarded by the channel's lock.
    struct Event {
        long code;
        LONG_PTR param1, param2;
    };
    std::deque<Event> queue;
    std::condition_variable_any queued;
    HWND notifyWindow = nullptr;
    UINT notifyMessage = 0;
    LONG_PTR notifyInstance = 0;
    long notifyFlags = 0;
};

}  // namespace platform::dshow
