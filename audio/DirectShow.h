// The music player: a reference-counted singleton that plays one file at a
// time through a DirectShow filter graph, track after track from a play
// list, looping round it, at a volume the game states set every frame for
// their fades. Main thread only: the end of a track reaches it as the
// window message given at creation, which the window procedure passes to
// OnEvent.
#pragma once

#include "platform/dshow.h"

#include <string>
#include <vector>

class DirectShow {
public:
    // The one instance; later calls count one more holder and ignore their arguments.
    static DirectShow* CreateInstance(HWND window, int message);
    // One holder less; the last deletes the instance.
    static void Release();

    // Make and release the filter graph.
    void Initialise();
    void Uninitialise();

    void Play();
    void Pause();
    // Stops and rewinds to the start of the track.
    void Stop();
    // 1 running, 2 paused, 0 stopped or unknown.
    int GetPlayState();
    // Hundredths of a decibel, held to -10000 (silent) .. 0 (full); kept and
    // applied again to every new track.
    void SetVolume(int volume);

    // The play list becomes this one file, ready to play.
    void LoadFile(const char* fileName);
    // Reads a play list file; the first playable entry is made ready.
    void LoadPlayList(const char* fileName);
    void EmptyPlayList();
    void SkipPrevious();
    void SkipNext();
    // A fresh graph for the current track; false when it could not be rendered
    // (or the list is empty). Never starts playing.
    bool PrepareTrack();

    virtual ~DirectShow();
    // Handles the graph's pending events: at the end of a track the next one plays.
    virtual void OnEvent();

    const std::vector<std::string>& PlayList() const { return playList; }
    unsigned int Track() const { return track; }
    int Volume() const { return volume; }

    static DirectShow* mActiveObject;
    static int mCount;

protected:
    DirectShow(HWND window, int message);

private:
    // From the current track on, the first entry that renders becomes current,
    // each tried at most once; false when none does.
    bool PreparePlayableTrack();

    IGraphBuilder* graph = nullptr;
    IMediaControl* control = nullptr;
    IMediaEventEx* events = nullptr;
    IMediaPosition* position = nullptr;
    IBasicAudio* audio = nullptr;
    HWND window = nullptr;
    int message = 0;
    bool loop = true;
    unsigned int track = 0;
    // Silent until a state sets it, so nothing sounds before the first fade.
    int volume = -10000;
    std::vector<std::string> playList;
    bool comStarted = false;
};
