/*
 * Plays the entries of a play list one at a time, building a new filter graph for every track. The
 * load calls set the list and the track index, PrepareTrack builds the graph, renders the file
 * into it and puts the kept volume back, and Play starts it. Loading leaves the track waiting for
 * Play, while the skips and the end-of-track handler in OnEvent start the next one themselves. The
 * interface pointers are null whenever there is no graph, and the playback calls test them first.
 */
#include "audio/DirectShow.h"

#include "audio/CountedInstance.h"
#include "audio/PlayListFile.h"
#include "engine/Logger.h"
#include "platform/crt.h"

#include <algorithm>

DirectShow* DirectShow::mActiveObject = nullptr;
int DirectShow::mCount = 0;

namespace {

// The two ends of the range that IBasicAudio::put_Volume accepts.
constexpr int kSilent = -10000;
constexpr int kFull = 0;

template <class Interface>
void ReleaseAndClear(Interface*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The first call asks for the size, which counts the terminator because the length is given as -1.
// "abc" gives 4, four characters are written, and the resize drops the terminator to leave 3. A
// failed conversion gives an empty string.
std::wstring Widen(const std::string& text) {
    int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    if (size <= 0) return std::wstring();
    std::wstring wide(size_t(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), size);
    wide.resize(size_t(size) - 1);
    return wide;
}

}  // namespace

// The constructor is protected, so the object is made in a lambda written inside this member,
// where the constructor can be reached.
DirectShow* DirectShow::CreateInstance(HWND window, int message) {
    return AcquireCountedInstance(mActiveObject, mCount, [&] { return new DirectShow(window, message); });
}

void DirectShow::Release() {
    ReleaseCountedInstance(mActiveObject, mCount, [](DirectShow* last) { delete last; });
}

// No graph is made here: the window and message are only stored, and Initialise hands them to each
// graph later.
DirectShow::DirectShow(HWND notifyWindow, int notifyMessage) : window(notifyWindow), message(notifyMessage) {
    // S_FALSE, for a thread whose COM is already running, counts as success and also needs its
    // CoUninitialize. A failed call must not be balanced, hence the flag.
    comStarted = SUCCEEDED(CoInitialize(nullptr));
}

DirectShow::~DirectShow() {
    // The interfaces have to be released while COM is still running on the thread.
    Uninitialise();
    if (comStarted) CoUninitialize();
    comStarted = false;
    Logger::OutputLine("DirectShow::~DirectShow");
}

// Call this with no graph held, as PrepareTrack does: the pointers are overwritten without a
// release. The chain stops at the first interface that fails, and whatever was obtained before it
// is released again, so the result is a full set or none.
void DirectShow::Initialise() {
    const char* failure = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                                reinterpret_cast<void**>(&graph)))) {
        graph = nullptr;
        failure = "DirectShow::Initialise : Couldn't create FilterGraph";
    } else if (FAILED(graph->QueryInterface(IID_IMediaControl, reinterpret_cast<void**>(&control)))) {
        failure = "DirectShow::Initialise : Couldn't get IMediaControl";
    } else if (FAILED(graph->QueryInterface(IID_IMediaEventEx, reinterpret_cast<void**>(&events)))) {
        failure = "DirectShow::Initialise : Couldn't get IMediaEvent";
    } else {
        // From here on the graph posts the message to the window when events are queued. Flags of
        // 0 leave these notifications switched on.
        events->SetNotifyWindow(reinterpret_cast<OAHWND>(window), message, 0);
        events->SetNotifyFlags(0);
        if (FAILED(graph->QueryInterface(IID_IMediaPosition, reinterpret_cast<void**>(&position))))
            failure = "DirectShow::Initialise : Couldn't get IMediaPosition";
        else if (FAILED(graph->QueryInterface(IID_IBasicAudio, reinterpret_cast<void**>(&audio))))
            failure = "DirectShow::Initialise : Couldn't get IBasicAudio";
    }
    if (!failure) {
        Logger::OutputLine("DirectShow::Initialise : DirectShow initialised successfully");
        return;
    }
    Logger::OutputLine(failure);
    Logger::OutputLine("DirectShow::Initialise : ERROR - DirectShow could not be initialised");
    Uninitialise();
}

// Every pointer is cleared as it is released, so a second call finds nothing to do.
void DirectShow::Uninitialise() {
    ReleaseAndClear(audio);
    ReleaseAndClear(position);
    ReleaseAndClear(events);
    ReleaseAndClear(control);
    ReleaseAndClear(graph);
}

void DirectShow::Play() {
    try {
        // Run may return S_FALSE while the graph is still getting under way; FAILED lets that
        // through as no error.
        if (control && FAILED(control->Run())) Logger::OutputLine("DirectShow::Play - couldn't play.");
    } catch (...) {
        Logger::OutputLine("DirectShow::Play : ERROR");
    }
}

void DirectShow::Pause() {
    try {
        if (control && FAILED(control->Pause())) Logger::OutputLine("DirectShow::Pause - couldn't pause.");
    } catch (...) {
        Logger::OutputLine("DirectShow::Pause : ERROR");
    }
}

void DirectShow::Stop() {
    try {
        if (!control) return;
        if (FAILED(control->Stop())) Logger::OutputLine("DirectShow::Stop - couldn't stop playback.");
        // Stopping a graph leaves its position where it was, so without this seek the next Play
        // would go on from the middle.
        if (position) position->put_CurrentPosition(0);
    } catch (...) {
        Logger::OutputLine("DirectShow::Stop : ERROR");
    }
}

int DirectShow::GetPlayState() {
    try {
        if (!control) {
            Logger::OutputLine("DirectShow::GetPlayState : ERROR");
            return 0;
        }
        OAFilterState state = State_Stopped;
        // Waits up to 500 ms for a change of state to finish. If it is still under way then, the
        // call returns a success code and the state it reports is used.
        if (FAILED(control->GetState(500, &state))) {
            Logger::OutputLine("DirectShow::GetPlayState - couldn't get state.");
            return 0;
        }
        if (state == State_Running) return 1;
        if (state == State_Paused) return 2;
    } catch (...) {
        Logger::OutputLine("DirectShow::GetPlayState : ERROR");
    }
    return 0;
}

// The value is stored before the interface is tested, so a volume set with no graph still reaches
// the next track through PrepareTrack. For example, -10400 is kept as -10000 and 50 as 0.
void DirectShow::SetVolume(int value) {
    // The fades run past silence in their last frames; a value the graph
    // refuses must not be kept for the next track.
    volume = std::clamp(value, kSilent, kFull);
    try {
        if (!audio) {
            Logger::OutputLine("DirectShow::SetVolume : ERROR");
            return;
        }
        if (FAILED(audio->put_Volume(volume))) Logger::OutputLine("DirectShow::SetVolume - ERROR .");
    } catch (...) {
        Logger::OutputLine("DirectShow::SetVolume : ERROR");
    }
}

bool DirectShow::PrepareTrack() {
    bool rendered = false;
    // The old graph must go first, since Initialise overwrites the pointers. This happens for an
    // empty list too, which leaves a graph with nothing rendered.
    Uninitialise();
    Initialise();
    try {
        if (!playList.empty()) {
            // The index must lie inside the list; the callers keep it there by wrapping it or
            // setting it to 0.
            const std::string& name = playList[track];
            if (!name.empty() && !platform::IsSafeGamePath(name.c_str())) {
                // Names come from a file: none may lead outside the game's folders.
                Logger::OutputLineF("DirectShow::PrepareTrack : refused '%s' - outside the game's folders", name.c_str());
            } else if (graph) {
                HRESULT result = graph->RenderFile(Widen(name).c_str(), nullptr);
                // Success codes for a file rendered only in part count as rendered.
                rendered = SUCCEEDED(result);
                if (rendered) Logger::OutputLineF("DirectShow::PrepareTrack : rendered '%s'", name.c_str());
                else Logger::OutputLineF("DirectShow::PrepareTrack : couldn't render '%s' - error %x", name.c_str(), unsigned(result));
            }
        }
    } catch (...) {
        Logger::OutputLine("DirectShow::PrepareTrack : EXCEPTION");
        rendered = false;
    }
    // A new graph does not know the volume of the one before it.
    SetVolume(volume);
    return rendered;
}

// With 3 entries and track 1 the order is 1, 2, 0. If all fail, the index has gone full circle and
// is 1 again.
bool DirectShow::PreparePlayableTrack() {
    const size_t count = playList.size();
    for (size_t tried = 0; tried < count; ++tried) {
        if (PrepareTrack()) return true;
        // A track that will not play would never end: the next one is tried.
        track = unsigned((track + 1) % count);
    }
    if (count > 0) Logger::OutputLine("DirectShow : no track of the play list could be rendered");
    return false;
}

// The result of PrepareTrack is not passed on: a file that cannot be rendered stays as the only
// entry, and the log tells of it.
void DirectShow::LoadFile(const char* fileName) {
    Stop();
    playList.assign(1, fileName ? fileName : "");
    track = 0;
    PrepareTrack();
}

void DirectShow::LoadPlayList(const char* fileName) {
    const char* path = fileName ? fileName : "";
    platform::GameFile file = platform::OpenDataFile(path, "r");
    if (!file) {
        Logger::OutputLineF("DirectShow::LoadPlayList : can't open '%s'", path);
        return;
    }
    PlayListLine line;
    if (!ReadPlayListLine(file.get(), &line)) {
        Logger::OutputLine("DirectShow::LoadPlayList : can't read line");
        return;
    }
    // Only the first 8 characters count, so more text may follow the word. Up to this point
    // nothing has changed: a file that is refused leaves the old list and its playback alone.
    if (line.text.compare(0, 8, "PLAYLIST") != 0) {
        Logger::OutputLineF("DirectShow::LoadPlayList : Invalid format in '%s'. Got '%s%s'", path, line.text.c_str(),
                            line.lineFeed ? "\n" : "");
        return;
    }
    Stop();
    playList.clear();
    track = 0;
    Logger::OutputLineF("DirectShow::LoadPlayList : opened playlist '%s'", path);
    while (ReadPlayListLine(file.get(), &line)) {
        if (line.tooLong) {
            // No file name is this long: its pieces would be names of nothing.
            Logger::OutputLineF("DirectShow::LoadPlayList : skipped an entry longer than %d characters",
                                int(PlayListLine::kMaxName));
            continue;
        }
        // Entries are stored as read; PrepareTrack judges each path when its turn comes.
        Logger::OutputLineF("DirectShow::LoadPlayList : read entry '%s'", line.text.c_str());
        playList.push_back(line.text);
    }
    file.reset();
    // PreparePlayableTrack does nothing for an empty list, so PrepareTrack is called instead to
    // replace the graph of the old track.
    if (playList.empty()) PrepareTrack();
    else PreparePlayableTrack();
}

// The graph itself stays, stopped and rewound, until the next load replaces it.
void DirectShow::EmptyPlayList() {
    Stop();
    playList.clear();
    track = 0;
}

// A single entry is only rewound in its present graph, which keeps running or paused as it was. In
// a longer list the index wraps, from 2 to 0 with 3 entries, and playback starts even if it was
// paused.
void DirectShow::SkipNext() {
    if (playList.size() == 1) {
        if (position) position->put_CurrentPosition(0);
        return;
    }
    if (playList.empty()) return;
    track = unsigned((track + 1) % playList.size());
    PreparePlayableTrack();
    Play();
}

void DirectShow::SkipPrevious() {
    if (playList.size() == 1) {
        if (position) position->put_CurrentPosition(0);
        return;
    }
    if (playList.empty()) return;
    // The index is unsigned, so 0 is handled apart instead of being decremented: with 3 entries it
    // becomes 2.
    track = track == 0 ? unsigned(playList.size() - 1) : track - 1;
    PrepareTrack();
    Play();
}

void DirectShow::OnEvent() {
    long code;
    LONG_PTR param1, param2;
    // The member is read again for every event: a new track brings a new graph.
    while (events && SUCCEEDED(events->GetEvent(&code, &param1, &param2, 0))) {
        // The parameters go back to the graph that gave them, so this comes before a track change
        // can replace that graph.
        events->FreeEventParams(code, param1, param2);
        if (code != EC_COMPLETE) continue;
        const size_t count = playList.size();
        if (track + 1 >= count && !loop) {
            track = 0;
            Stop();
            break;
        }
        if (count == 1) {
            // A graph goes on running after EC_COMPLETE, so seeking to the start is enough to
            // repeat the track.
            if (position) position->put_CurrentPosition(0);
        } else if (count > 1) {
            track = unsigned((track + 1) % count);
            PreparePlayableTrack();
            Play();
        }
    }
}
