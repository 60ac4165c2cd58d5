// The filter graph over SDL2_mixer's music: one file per graph; running,
// pausing and stopping take or give up SDL2_mixer's one music channel, and
// the track's end becomes EC_COMPLETE in the event queue.
#include "platform/dshow/FilterGraph.h"
#include "platform/com/audio_internal.h"
#include "platform/crt.h"
#include "platform/dshow/MusicOutput.h"
#include "platform/mixer/AudioOutput.h"

#include <SDL_mixer.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>

namespace platform::dshow {

namespace {

// Plays one music file through SDL2_mixer behind the DirectShow interfaces. RenderFile loads the
// track, and Run reaches StartMusic, which halts whatever plays, makes this graph the channel's
// owner and begins playback. The small interface classes hold nothing but a pointer back to the
// graph, so state, volume and position live in one place. When a track ends, ReportTrackFinished
// calls QueueCompletion under the channel's lock, and GetEvent takes the event out under that same
// lock. That lock also guards the notify settings and playedOut, and must not be held when calling
// OwnsChannel, StartMusic or HaltQuietly, which take it themselves.
constexpr size_t kMaxQueuedEvents = 64;

// Wide text as UTF-8, the system code page here.
std::string Narrow(LPCWSTR text) {
    std::string out;
    for (; *text; ++text) {
        uint32_t c = uint32_t(*text);
        // Surrogates are replaced one by one, even when two form a pair, because each wide
        // character is taken as a whole code point. U+FFFD then goes through the three-byte branch
        // as EF BF BD.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            // For example, U+00E9 gives C3 A9: the top bits are 3 and the low six are 0x29.
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += char(0xE0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        } else {
            out += char(0xF0 | (c >> 18));
            out += char(0x80 | ((c >> 12) & 0x3F));
            out += char(0x80 | ((c >> 6) & 0x3F));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Hundredths of a decibel as SDL2_mixer's 0..128.
int MixerVolume(long volume) {
    if (volume <= -10000) return 0;
    // Dividing by 2000 turns hundredths of a decibel into a power of ten for amplitude: 0 gives
    // 128, -600 gives 64 and -2000 gives 13. Rounding already reaches 0 at -4900, well above the
    // lower limit.
    return int(std::lround(MIX_MAX_VOLUME * std::pow(10.0, double(volume) / 2000.0)));
}

// Serves both as the list of supported interfaces, where null makes QueryInterface answer
// E_NOINTERFACE, and as the key for injected failures. Both event interfaces share one key.
const char* InterfaceName(REFIID iid) {
    if (iid == IID_IGraphBuilder) return "QueryInterface IGraphBuilder";
    if (iid == IID_IMediaControl) return "QueryInterface IMediaControl";
    if (iid == IID_IMediaEvent || iid == IID_IMediaEventEx) return "QueryInterface IMediaEventEx";
    if (iid == IID_IMediaPosition) return "QueryInterface IMediaPosition";
    if (iid == IID_IBasicAudio) return "QueryInterface IBasicAudio";
    return nullptr;
}

}  // namespace

// Each part forwards its reference count and its questions to the graph.
#define TESS_GRAPH_PART(Interface)                                                                         \
    HRESULT QueryInterface(REFIID iid, void** object) override { return graph->QueryInterface(iid, object); } \
    ULONG AddRef() override { return graph->AddRef(); }                                                    \
    ULONG Release() override { return graph->Release(); }                                                  \
    FilterGraph* graph

class FilterGraph::Control final : public IMediaControl {
public:
    explicit Control(FilterGraph* g) : graph(g) {}
    // The macro ends in an open declaration of the graph pointer, which this semicolon completes.
    TESS_GRAPH_PART(IMediaControl);

    HRESULT Run() override {
        FilterGraph& g = *graph;
        // A graph that is running and still holds the channel is left alone. One that lost the
        // channel to another graph keeps its state but has to start its music again.
        if (g.music && !(g.state == State_Running && g.OwnsChannel())) {
            if (g.state == State_Paused && g.OwnsChannel()) {
                Mix_ResumeMusic();
            } else if (HRESULT failed = g.StartMusic(g.startAt)) {
                return failed;
            }
        }
        g.state = State_Running;
        return S_OK;
    }
    HRESULT Pause() override {
        FilterGraph& g = *graph;
        // Pausing a stopped graph changes only the state. It holds no channel, so the next Run
        // goes through StartMusic instead of resuming.
        if (g.state == State_Running && g.OwnsChannel()) Mix_PauseMusic();
        g.state = State_Paused;
        return S_OK;
    }
    HRESULT Stop() override {
        FilterGraph& g = *graph;
        if (g.OwnsChannel()) {
            // Read before the halt, which ends playback and gives up the channel. A track stopped
            // at 12.5 seconds starts again from there; a negative answer means the position is
            // unknown and keeps the earlier startAt.
            double at = Mix_GetMusicPosition(g.music);
            if (at >= 0) g.startAt = at;
            HaltQuietly();
        }
        g.state = State_Stopped;
        std::lock_guard<std::mutex> lock(Channel().mutex);
        g.playedOut = false;
        return S_OK;
    }
    HRESULT GetState(LONG, OAFilterState* out) override {
        if (!out) return E_POINTER;
        *out = graph->state;  // every change is complete when its call returns
        return S_OK;
    }
};

class FilterGraph::Events final : public IMediaEventEx {
public:
    explicit Events(FilterGraph* g) : graph(g) {}
    TESS_GRAPH_PART(IMediaEventEx);

    HRESULT GetEvent(long* code, LONG_PTR* param1, LONG_PTR* param2, long msTimeout) override {
        if (!code || !param1 || !param2) return E_POINTER;
        std::unique_lock<std::mutex> lock(Channel().mutex);
        auto ready = [this] { return !graph->queue.empty(); };
        if (!ready()) {
            if (msTimeout == 0) return E_ABORT;
            // Waiting releases the lock, without which the audio thread could never queue the
            // event. A negative timeout waits without limit.
            if (msTimeout < 0) graph->queued.wait(lock, ready);
            else if (!graph->queued.wait_for(lock, std::chrono::milliseconds(msTimeout), ready)) return E_ABORT;
        }
        Event e = graph->queue.front();
        graph->queue.pop_front();
        *code = e.code;
        *param1 = e.param1;
        *param2 = e.param2;
        return S_OK;
    }
    // Queued events carry plain numbers, so there is nothing to free.
    HRESULT FreeEventParams(long, LONG_PTR, LONG_PTR) override { return S_OK; }
    HRESULT SetNotifyWindow(OAHWND window, long message, LONG_PTR instance) override {
        std::lock_guard<std::mutex> lock(Channel().mutex);
        graph->notifyWindow = reinterpret_cast<HWND>(window);
        graph->notifyMessage = UINT(message);
        graph->notifyInstance = instance;
        return S_OK;
    }
    HRESULT SetNotifyFlags(long flags) override {
        // The flag stops only the posted message; events are still queued for GetEvent.
        if (flags != 0 && flags != AM_MEDIAEVENT_NONOTIFY) return E_INVALIDARG;
        std::lock_guard<std::mutex> lock(Channel().mutex);
        graph->notifyFlags = flags;
        return S_OK;
    }
    HRESULT GetNotifyFlags(long* flags) override {
        if (!flags) return E_POINTER;
        std::lock_guard<std::mutex> lock(Channel().mutex);
        *flags = graph->notifyFlags;
        return S_OK;
    }
};

class FilterGraph::Position final : public IMediaPosition {
public:
    explicit Position(FilterGraph* g) : graph(g) {}
    TESS_GRAPH_PART(IMediaPosition);

    HRESULT get_Duration(REFTIME* length) override {
        if (!length) return E_POINTER;
        *length = graph->music ? std::max(0.0, Mix_MusicDuration(graph->music)) : 0.0;
        return S_OK;
    }
    HRESULT put_CurrentPosition(REFTIME time) override {
        // Written as a negation so that NaN is refused along with negative times.
        if (!(time >= 0)) return E_INVALIDARG;
        FilterGraph& g = *graph;
        g.startAt = time;
        if (!g.music || !g.OwnsChannel()) return S_OK;
        bool playedOut;
        {
            // The flag is copied out and the lock dropped at once, since StartMusic below locks
            // the same mutex.
            std::lock_guard<std::mutex> lock(Channel().mutex);
            playedOut = g.playedOut;
        }
        // A running graph whose track has ended plays on from the new place.
        if (playedOut || !Mix_PlayingMusic()) {
            if (g.state == State_Running) return g.StartMusic(time);
            return S_OK;
        }
        if (time == 0) Mix_RewindMusic();
        else Mix_SetMusicPosition(time);
        return S_OK;
    }
    HRESULT get_CurrentPosition(REFTIME* time) override {
        if (!time) return E_POINTER;
        FilterGraph& g = *graph;
        // -1 stands for no live position, whether nothing is playing or the decoder cannot tell,
        // and selects startAt on the next line.
        double at = g.music && g.OwnsChannel() && Mix_PlayingMusic() ? Mix_GetMusicPosition(g.music) : -1;
        *time = at >= 0 ? at : g.startAt;
        return S_OK;
    }
};

class FilterGraph::Audio final : public IBasicAudio {
public:
    explicit Audio(FilterGraph* g) : graph(g) {}
    TESS_GRAPH_PART(IBasicAudio);

    HRESULT put_Volume(long volume) override {
        if (volume < -10000 || volume > 0) return E_INVALIDARG;
        graph->volume = volume;
        // The mixer has one music volume, so a graph without the channel only stores its value,
        // and StartMusic applies it later.
        if (graph->OwnsChannel()) Mix_VolumeMusic(MixerVolume(volume));
        return S_OK;
    }
    HRESULT get_Volume(long* volume) override {
        if (!volume) return E_POINTER;
        *volume = graph->volume;
        return S_OK;
    }
};

#undef TESS_GRAPH_PART

FilterGraph::FilterGraph()
    : control(new Control(this)), events(new Events(this)), position(new Position(this)), audio(new Audio(this)) {
    mixer::SetMusicFinished(ReportTrackFinished);
}

FilterGraph::~FilterGraph() {
    // Playback must end before the music is freed, and the music must be freed before the output
    // is released. The ownership test keeps this from halting another graph's track.
    if (OwnsChannel()) HaltQuietly();
    if (music) Mix_FreeMusic(music);
    if (outputHeld) mixer::ReleaseOutput();
    delete control;
    delete events;
    delete position;
    delete audio;
}

ULONG FilterGraph::Release() {
    ULONG left = --refs;
    // The parts forward here too, so the last Release on any interface deletes the graph together
    // with that part.
    if (left == 0) delete this;
    return left;
}

HRESULT FilterGraph::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    const char* name = InterfaceName(iid);
    if (!name) return E_NOINTERFACE;
    if (HRESULT failure = internal::InjectedFailure(name)) return failure;
    IUnknown* found = iid == IID_IGraphBuilder    ? static_cast<IUnknown*>(this)
                      : iid == IID_IMediaControl  ? static_cast<IUnknown*>(control)
                      : iid == IID_IMediaPosition ? static_cast<IUnknown*>(position)
                      : iid == IID_IBasicAudio    ? static_cast<IUnknown*>(audio)
                                                  : static_cast<IUnknown*>(events);
    AddRef();
    *object = found;
    return S_OK;
}

HRESULT FilterGraph::RenderFile(LPCWSTR file, LPCWSTR playList) {
    if (!file) return E_POINTER;
    if (playList) return E_INVALIDARG;
    // One graph takes one file for its whole life, though a failed load leaves music null and may
    // be tried again.
    if (music) return VFW_E_WRONG_STATE;
    if (HRESULT failure = internal::InjectedFailure("IGraphBuilder::RenderFile")) return failure;
    const std::string path = ResolveGamePath(Narrow(file).c_str());
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND);
    if (!S_ISREG(st.st_mode)) return VFW_E_NOT_FOUND;
    if (!mixer::AcquireOutput()) return VFW_E_NO_AUDIO_HARDWARE;
    music = Mix_LoadMUS(path.c_str());
    if (!music) {
        mixer::ReleaseOutput();
        return VFW_E_UNSUPPORTED_STREAM;
    }
    // Set only once the load has succeeded, so the destructor releases the output exactly once;
    // the failure path above has already given it back.
    outputHeld = true;
    return S_OK;
}

bool FilterGraph::QueueCompletion(HWND* window, UINT* message, LPARAM* instance) {
    playedOut = true;
    // With 64 events waiting a further one is dropped, but waiters are still woken and the notice
    // is still posted.
    if (queue.size() < kMaxQueuedEvents) queue.push_back({EC_COMPLETE, S_OK, 0});
    queued.notify_all();
    if (notifyFlags != 0 || !notifyWindow) return false;
    *window = notifyWindow;
    *message = notifyMessage;
    *instance = LPARAM(notifyInstance);
    return true;
}

bool FilterGraph::OwnsChannel() const {
    std::lock_guard<std::mutex> lock(Channel().mutex);
    return Channel().owner == this;
}

HRESULT FilterGraph::StartMusic(double from) {
    // Comes before the owner is set because it clears the owner, and because the halted track must
    // not be reported as completed.
    HaltQuietly();
    {
        std::lock_guard<std::mutex> lock(Channel().mutex);
        // Ownership is taken before playing so that even a very short track finds its graph when
        // it ends.
        Channel().owner = this;
        playedOut = false;
    }
    Mix_VolumeMusic(MixerVolume(volume));
    if (Mix_PlayMusic(music, 0) != 0) {
        std::lock_guard<std::mutex> lock(Channel().mutex);
        Channel().owner = nullptr;
        return E_FAIL;
    }
    if (from > 0) Mix_SetMusicPosition(from);
    // Cleared only after a successful start, so a failed one can be retried from the same place.
    startAt = 0;
    return S_OK;
}

}  // namespace platform::dshow

namespace platform::internal {

HRESULT CreateFilterGraph(REFIID iid, void** object) {
    auto* graph = new dshow::FilterGraph();
    HRESULT result = graph->QueryInterface(iid, object);
    // Drops the count the graph was created with. After success the caller's reference remains;
    // after a failed query this deletes the graph.
    graph->Release();
    return result;
}

}  // namespace platform::internal
