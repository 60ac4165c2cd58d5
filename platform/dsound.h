// DirectSound 8 as the game calls it: the device and its cooperative level,
// the primary buffer with its format and the 3D listener, secondary buffers
// (frequency, pan, volume, the 3D interface, locks that hand back two
// regions), mixed into SDL's audio device. Without an audio device
// DirectSoundCreate8 fails with DSERR_NODRIVER, as the original does on a
// machine with no sound card. Volumes are in hundredths of a decibel.
#pragma once

#include "platform/com.h"
#include "platform/d3d8.h"

// ---------------------------------------------------------------------------
// Results
// ---------------------------------------------------------------------------
#define MAKE_DSHRESULT(code) ((HRESULT)(0x88780000u | (code)))
#define DS_OK S_OK
// The same low code as DSERR_ALLOCATED, which expands to 0x8878000A, but with the top bit clear:
// SUCCEEDED accepts it although it differs from DS_OK, so a test for equality with DS_OK would
// take it for a failure.
#define DS_NO_VIRTUALIZATION ((HRESULT)0x0878000Au)
#define DSERR_ALLOCATED MAKE_DSHRESULT(10)
#define DSERR_CONTROLUNAVAIL MAKE_DSHRESULT(30)
// A plain alias, like DSERR_GENERIC and DSERR_OUTOFMEMORY: the value is the common COM one, so it
// cannot be told apart from E_INVALIDARG raised elsewhere, and both names cannot be cases of one
// switch.
#define DSERR_INVALIDPARAM E_INVALIDARG
#define DSERR_INVALIDCALL MAKE_DSHRESULT(50)
#define DSERR_GENERIC E_FAIL
#define DSERR_PRIOLEVELNEEDED MAKE_DSHRESULT(70)
#define DSERR_OUTOFMEMORY E_OUTOFMEMORY
#define DSERR_BADFORMAT MAKE_DSHRESULT(100)
#define DSERR_UNSUPPORTED E_NOTIMPL
#define DSERR_NODRIVER MAKE_DSHRESULT(120)
#define DSERR_ALREADYINITIALIZED MAKE_DSHRESULT(130)
#define DSERR_NOAGGREGATION CLASS_E_NOAGGREGATION
#define DSERR_BUFFERLOST MAKE_DSHRESULT(150)
#define DSERR_OTHERAPPHASPRIO MAKE_DSHRESULT(160)
#define DSERR_UNINITIALIZED MAKE_DSHRESULT(170)
#define DSERR_NOINTERFACE E_NOINTERFACE

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------
#define WAVE_FORMAT_PCM 1

// The levels are ordered numbers, not bits to combine: SoundBuffer::SetFormat compares with "less
// than DSSCL_PRIORITY", and 0 stands for a level not yet set.
#define DSSCL_NORMAL 0x00000001
#define DSSCL_PRIORITY 0x00000002
#define DSSCL_EXCLUSIVE 0x00000003
#define DSSCL_WRITEPRIMARY 0x00000004

// Creation flags, kept for the life of the buffer. The control bits decide which setters and
// getters work later; a missing one makes them answer DSERR_CONTROLUNAVAIL.
#define DSBCAPS_PRIMARYBUFFER 0x00000001
#define DSBCAPS_STATIC 0x00000002
#define DSBCAPS_LOCHARDWARE 0x00000004
#define DSBCAPS_LOCSOFTWARE 0x00000008
// On the primary buffer this gives the listener, on a secondary buffer the 3D interface; without
// it QueryInterface answers E_NOINTERFACE for both.
#define DSBCAPS_CTRL3D 0x00000010
#define DSBCAPS_CTRLFREQUENCY 0x00000020
#define DSBCAPS_CTRLPAN 0x00000040
#define DSBCAPS_CTRLVOLUME 0x00000080
#define DSBCAPS_CTRLPOSITIONNOTIFY 0x00000100
#define DSBCAPS_STICKYFOCUS 0x00004000
#define DSBCAPS_GLOBALFOCUS 0x00008000
#define DSBCAPS_GETCURRENTPOSITION2 0x00010000
// Past the maximum distance a buffer with this flag falls silent; without it the level stays at
// what it was at the maximum.
#define DSBCAPS_MUTE3DATMAXDISTANCE 0x00020000

// Not the same bit as DSBSTATUS_LOOPING (1 against 4), so a status value cannot be passed back to
// Play as flags.
#define DSBPLAY_LOOPING 0x00000001
#define DSBSTATUS_PLAYING 0x00000001
#define DSBSTATUS_BUFFERLOST 0x00000002
#define DSBSTATUS_LOOPING 0x00000004

// Replaces the offset given to Lock, while DSBLOCK_ENTIREBUFFER replaces the byte count. They
// combine: both together lock the whole buffer starting at the cursor, usually in two pieces.
#define DSBLOCK_FROMWRITECURSOR 0x00000001
#define DSBLOCK_ENTIREBUFFER 0x00000002

#define DSBSIZE_MIN 4
#define DSBSIZE_MAX 0x0FFFFFFF
// Lies outside the range from DSBFREQUENCY_MIN to DSBFREQUENCY_MAX, so range checks must let it
// through separately; it restores the rate of the buffer's own format.
#define DSBFREQUENCY_ORIGINAL 0
#define DSBFREQUENCY_MIN 100
#define DSBFREQUENCY_MAX 100000
// Volume only attenuates: 0 is full level and -10000 is 100 dB down, which the mixer takes as
// silence.
#define DSBVOLUME_MIN (-10000)
#define DSBVOLUME_MAX 0
// Pan is also in hundredths of a decibel and turns down the opposite side: 600 leaves the right
// channel alone and lowers the left by 6 dB, to about half the amplitude.
#define DSBPAN_LEFT (-10000)
#define DSBPAN_CENTER 0
#define DSBPAN_RIGHT 10000

#define DS3D_IMMEDIATE 0x00000000
#define DS3D_DEFERRED 0x00000001
// Normal positions are in world space and have the listener's position subtracted; head-relative
// ones are used as they stand; disabled skips the distance attenuation.
#define DS3DMODE_NORMAL 0x00000000
#define DS3DMODE_HEADRELATIVE 0x00000001
#define DS3DMODE_DISABLE 0x00000002
#define DS3D_DEFAULTDISTANCEFACTOR 1.0f
#define DS3D_DEFAULTROLLOFFFACTOR 1.0f
#define DS3D_DEFAULTDOPPLERFACTOR 1.0f
#define DS3D_DEFAULTMINDISTANCE 1.0f
#define DS3D_DEFAULTMAXDISTANCE 1000000000.0f

// 3D algorithms of a 3D buffer; DS3DALG_DEFAULT is GUID_NULL.
inline constexpr GUID DS3DALG_DEFAULT = GUID_NULL;
inline constexpr GUID DS3DALG_NO_VIRTUALIZATION = {0xc241333f, 0x1c1b, 0x11d2, {0x94, 0xf5, 0x00, 0xc0, 0x4f, 0xc2, 0x8a, 0xca}};
inline constexpr GUID DS3DALG_HRTF_FULL = {0xc2413340, 0x1c1b, 0x11d2, {0x94, 0xf5, 0x00, 0xc0, 0x4f, 0xc2, 0x8a, 0xca}};
inline constexpr GUID DS3DALG_HRTF_LIGHT = {0xc2413342, 0x1c1b, 0x11d2, {0x94, 0xf5, 0x00, 0xc0, 0x4f, 0xc2, 0x8a, 0xca}};

inline constexpr IID IID_IDirectSoundBuffer8 = {0x6825a449, 0x7524, 0x4d82, {0x92, 0x0f, 0x50, 0xe3, 0x6a, 0xb3, 0xab, 0x1e}};
inline constexpr IID IID_IDirectSound3DListener = {0x279afa84, 0x4981, 0x11ce, {0xa5, 0x21, 0x00, 0x20, 0xaf, 0x0b, 0xe5, 0x60}};
inline constexpr IID IID_IDirectSound3DBuffer = {0x279afa86, 0x4981, 0x11ce, {0xa5, 0x21, 0x00, 0x20, 0xaf, 0x0b, 0xe5, 0x60}};
// The version 8 names are typedefs of the same interfaces, so they must share the identifiers too.
#define IID_IDirectSound3DListener8 IID_IDirectSound3DListener
#define IID_IDirectSound3DBuffer8 IID_IDirectSound3DBuffer

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------
typedef float D3DVALUE;

// The sizes depend on each other. For 2 channels of 16 bits at 22050 Hz, nBlockAlign is 2 * 16 / 8
// = 4 bytes a frame and nAvgBytesPerSec is 22050 * 4 = 88200.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    // Count of extra format bytes that follow the record; plain PCM has none, and the buffers
    // store 0 here whatever the caller gave.
    WORD cbSize;
};
typedef WAVEFORMATEX* LPWAVEFORMATEX;

struct DSBUFFERDESC {
    DWORD dwSize;
    DWORD dwFlags;
    // Size of a secondary buffer's memory in bytes, not frames. The primary has no memory of its
    // own and ignores it.
    DWORD dwBufferBytes;
    DWORD dwReserved;
    // Must point to a format for a secondary buffer, whose constructor copies the record; the
    // primary's constructor does not read it.
    LPWAVEFORMATEX lpwfxFormat;
    GUID guid3DAlgorithm;
};

struct DS3DLISTENER {
    // The caller fills this in before either GetAllParameters or SetAllParameters; a wrong size is
    // refused with DSERR_INVALIDPARAM.
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    D3DVECTOR vOrientFront;
    D3DVECTOR vOrientTop;
    D3DVALUE flDistanceFactor;
    D3DVALUE flRolloffFactor;
    D3DVALUE flDopplerFactor;
};
// 4 bytes of size, four vectors of 12 and three floats of 4: 4 + 48 + 12 = 64.
static_assert(sizeof(DS3DLISTENER) == 64, "the listener block is 64 bytes");

struct DS3DBUFFER {
    DWORD dwSize;
    D3DVECTOR vPosition;
    D3DVECTOR vVelocity;
    DWORD dwInsideConeAngle;
    DWORD dwOutsideConeAngle;
    D3DVECTOR vConeOrientation;
    LONG lConeOutsideVolume;
    D3DVALUE flMinDistance;
    D3DVALUE flMaxDistance;
    DWORD dwMode;
};

// ---------------------------------------------------------------------------
// Interfaces
// ---------------------------------------------------------------------------
struct IDirectSoundBuffer : IUnknown {
    virtual HRESULT GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) = 0;
    virtual HRESULT GetFormat(WAVEFORMATEX* format, DWORD sizeAllocated, DWORD* sizeWritten) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // Hands back the region as one or two pieces: the second when the region
    // runs past the end of the buffer (or the device splits it otherwise).
    virtual HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, DWORD* bytes1, LPVOID* audio2, DWORD* bytes2,
                         DWORD flags) = 0;
    // Starts from the current position and does not rewind, so Stop followed by Play resumes.
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT Stop() = 0;
    // Takes back the pointers that Lock handed out. The first one matters: the implementation
    // recognises a separately allocated region by it.
    virtual HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) = 0;
    virtual HRESULT Restore() = 0;
};
typedef IDirectSoundBuffer* LPDIRECTSOUNDBUFFER;
// Adds no methods, so one object serves both versions and QueryInterface can return it unchanged.
struct IDirectSoundBuffer8 : IDirectSoundBuffer {};
typedef IDirectSoundBuffer8* LPDIRECTSOUNDBUFFER8;

// Settings given with DS3D_DEFERRED wait for CommitDeferredSettings.
struct IDirectSound3DListener : IUnknown {
    virtual HRESULT GetAllParameters(DS3DLISTENER* listener) = 0;
    virtual HRESULT SetAllParameters(const DS3DLISTENER* listener, DWORD apply) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetOrientation(D3DVALUE frontX, D3DVALUE frontY, D3DVALUE frontZ, D3DVALUE topX, D3DVALUE topY,
                                   D3DVALUE topZ, DWORD apply) = 0;
    virtual HRESULT SetDistanceFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetDopplerFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT SetRolloffFactor(D3DVALUE factor, DWORD apply) = 0;
    virtual HRESULT CommitDeferredSettings() = 0;
};
typedef IDirectSound3DListener IDirectSound3DListener8;
typedef IDirectSound3DListener* LPDIRECTSOUND3DLISTENER;

// Has no commit of its own: deferred changes made here take effect through the listener's
// CommitDeferredSettings.
struct IDirectSound3DBuffer : IUnknown {
    virtual HRESULT GetAllParameters(DS3DBUFFER* buffer) = 0;
    virtual HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) = 0;
    virtual HRESULT SetMinDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMaxDistance(D3DVALUE distance, DWORD apply) = 0;
    virtual HRESULT SetMode(DWORD mode, DWORD apply) = 0;
};
typedef IDirectSound3DBuffer IDirectSound3DBuffer8;
typedef IDirectSound3DBuffer* LPDIRECTSOUND3DBUFFER;

struct IDirectSound : IUnknown {
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* description, LPDIRECTSOUNDBUFFER* buffer,
                                      LPUNKNOWN outer) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};
struct IDirectSound8 : IDirectSound {};
typedef IDirectSound8* LPDIRECTSOUND8;

// device: null for the default device (the only one).
HRESULT DirectSoundCreate8(const GUID* device, LPDIRECTSOUND8* directSound, LPUNKNOWN outer);
