// Buffers: the primary's format and volume, a secondary buffer's memory,
// controls, locks and play cursor, and the listener and 3D interfaces that
// share their buffer's reference count.
#include "platform/dsound/SoundBuffer.h"
#include "platform/com/audio_internal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::dsound {

namespace {

// Deferred::Apply treats whatever is not DS3D_IMMEDIATE as deferred, so other values have to be
// turned away before they get there.
bool ValidApply(DWORD apply) { return apply == DS3D_IMMEDIATE || apply == DS3D_DEFERRED; }
bool Finite(float v) { return std::isfinite(v); }
bool FiniteVector(float x, float y, float z) { return Finite(x) && Finite(y) && Finite(z); }

// Looks along +z with +y up, from the origin and at rest; the value initialisation supplies the
// zero position and velocity.
DS3DLISTENER DefaultListener() {
    DS3DLISTENER l{};
    l.dwSize = sizeof(DS3DLISTENER);
    l.vOrientFront = {0, 0, 1};
    l.vOrientTop = {0, 1, 0};
    l.flDistanceFactor = DS3D_DEFAULTDISTANCEFACTOR;
    l.flRolloffFactor = DS3D_DEFAULTROLLOFFFACTOR;
    l.flDopplerFactor = DS3D_DEFAULTDOPPLERFACTOR;
    return l;
}

DS3DBUFFER Default3D() {
    DS3DBUFFER b{};
    b.dwSize = sizeof(DS3DBUFFER);
    // Both cones span the full circle, so by default the sound has no direction in which it is
    // weaker.
    b.dwInsideConeAngle = 360;
    b.dwOutsideConeAngle = 360;
    b.vConeOrientation = {0, 0, 1};
    b.flMinDistance = DS3D_DEFAULTMINDISTANCE;
    b.flMaxDistance = DS3D_DEFAULTMAXDISTANCE;
    b.dwMode = DS3DMODE_NORMAL;
    return b;
}

}  // namespace

// ---------------------------------------------------------------------------
// The listener of the primary buffer
// ---------------------------------------------------------------------------
class SoundBuffer::Listener final : public IDirectSound3DListener {
public:
    // The owner pointer is not counted. Listener and buffer share one count and the buffer's
    // destructor deletes the listener, so a counted pointer would keep both alive forever.
    explicit Listener(SoundBuffer* owner) : owner(owner) {}
    // Forwarding to the owner lets a caller get from any interface of the object to the others.
    HRESULT QueryInterface(REFIID iid, void** object) override { return owner->QueryInterface(iid, object); }
    ULONG AddRef() override { return owner->AddRef(); }
    ULONG Release() override { return owner->Release(); }

    HRESULT GetAllParameters(DS3DLISTENER* out) override {
        // The size is read from the caller's record before it is overwritten, so an uninitialised
        // record is refused instead of filled.
        if (!out || out->dwSize != sizeof(DS3DLISTENER)) return DSERR_INVALIDPARAM;
        if (HRESULT failure = internal::InjectedFailure("IDirectSound3DListener::GetAllParameters")) return failure;
        std::lock_guard<std::recursive_mutex> lock(Core().mutex);
        *out = Core().listener.current;
        return DS_OK;
    }
    HRESULT SetAllParameters(const DS3DLISTENER* in, DWORD apply) override {
        if (!in || in->dwSize != sizeof(DS3DLISTENER) || !ValidApply(apply)) return DSERR_INVALIDPARAM;
        // Replaces the whole record, including pending values set earlier by single setters.
        return Change(apply, true, [&](DS3DLISTENER& l) { l = *in; });
    }
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
        return Change(apply, FiniteVector(x, y, z), [&](DS3DLISTENER& l) { l.vPosition = {x, y, z}; });
    }
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
        return Change(apply, FiniteVector(x, y, z), [&](DS3DLISTENER& l) { l.vVelocity = {x, y, z}; });
    }
    HRESULT SetOrientation(D3DVALUE fx, D3DVALUE fy, D3DVALUE fz, D3DVALUE tx, D3DVALUE ty, D3DVALUE tz,
                           DWORD apply) override {
        // A zero vector has no direction, so both front and top need at least one component other
        // than zero. They are not checked for being at right angles.
        bool valid = FiniteVector(fx, fy, fz) && FiniteVector(tx, ty, tz) && (fx != 0 || fy != 0 || fz != 0) &&
                     (tx != 0 || ty != 0 || tz != 0);
        return Change(apply, valid, [&](DS3DLISTENER& l) {
            l.vOrientFront = {fx, fy, fz};
            l.vOrientTop = {tx, ty, tz};
        });
    }
    HRESULT SetDistanceFactor(D3DVALUE f, DWORD apply) override {
        // Infinity would pass "greater than 0" on its own, hence the separate finite test. The
        // range tests of the Doppler and roll-off factors need none: NaN and infinity fail one of
        // their comparisons.
        return Change(apply, Finite(f) && f > 0, [&](DS3DLISTENER& l) { l.flDistanceFactor = f; });
    }
    HRESULT SetDopplerFactor(D3DVALUE f, DWORD apply) override {
        return Change(apply, f >= 0 && f <= 10, [&](DS3DLISTENER& l) { l.flDopplerFactor = f; });
    }
    HRESULT SetRolloffFactor(D3DVALUE f, DWORD apply) override {
        return Change(apply, f >= 0 && f <= 10, [&](DS3DLISTENER& l) { l.flRolloffFactor = f; });
    }
    // Commits the listener's deferred settings and every 3D buffer's.
    HRESULT CommitDeferredSettings() override {
        // One lock spans the listener and all buffers, so the audio thread cannot mix a block with
        // some objects moved and others not. Buffers without deferred changes are left as they
        // are, since their dirty flag is clear.
        std::lock_guard<std::recursive_mutex> lock(Core().mutex);
        Core().listener.Commit();
        for (SoundBuffer* buffer : Core().buffers) buffer->settings3D.Commit();
        return DS_OK;
    }

private:
    SoundCore& Core() { return *owner->core; }
    template <class F>
    HRESULT Change(DWORD apply, bool valid, F change) {
        if (!valid || !ValidApply(apply)) return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(Core().mutex);
        // Apply runs the change on the pending record and, when immediate, again on the current
        // one. It therefore has to be a plain assignment that can be repeated. Because pending is
        // updated too, a later commit does not undo an immediate change.
        Core().listener.Apply(apply, change);
        return DS_OK;
    }
    SoundBuffer* owner;
};

// ---------------------------------------------------------------------------
// The 3D interface of a secondary buffer
// ---------------------------------------------------------------------------
class SoundBuffer::Buffer3D final : public IDirectSound3DBuffer {
public:
    // Uncounted for the same reason as in Listener: the buffer owns this object and deletes it.
    explicit Buffer3D(SoundBuffer* owner) : owner(owner) {}
    HRESULT QueryInterface(REFIID iid, void** object) override { return owner->QueryInterface(iid, object); }
    ULONG AddRef() override { return owner->AddRef(); }
    ULONG Release() override { return owner->Release(); }

    HRESULT GetAllParameters(DS3DBUFFER* out) override {
        if (!out || out->dwSize != sizeof(DS3DBUFFER)) return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(owner->core->mutex);
        *out = owner->settings3D.current;
        return DS_OK;
    }
    HRESULT SetPosition(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
        return Change(apply, FiniteVector(x, y, z), [&](DS3DBUFFER& b) { b.vPosition = {x, y, z}; });
    }
    HRESULT SetVelocity(D3DVALUE x, D3DVALUE y, D3DVALUE z, DWORD apply) override {
        return Change(apply, FiniteVector(x, y, z), [&](DS3DBUFFER& b) { b.vVelocity = {x, y, z}; });
    }
    HRESULT SetMinDistance(D3DVALUE d, DWORD apply) override {
        return Change(apply, Finite(d) && d > 0, [&](DS3DBUFFER& b) { b.flMinDistance = d; });
    }
    HRESULT SetMaxDistance(D3DVALUE d, DWORD apply) override {
        return Change(apply, Finite(d) && d > 0, [&](DS3DBUFFER& b) { b.flMaxDistance = d; });
    }
    HRESULT SetMode(DWORD mode, DWORD apply) override {
        // The modes are 0, 1 and 2 and the type is unsigned, so one upper bound covers them.
        return Change(apply, mode <= DS3DMODE_DISABLE, [&](DS3DBUFFER& b) { b.dwMode = mode; });
    }

private:
    template <class F>
    HRESULT Change(DWORD apply, bool valid, F change) {
        if (!valid || !ValidApply(apply)) return DSERR_INVALIDPARAM;
        std::lock_guard<std::recursive_mutex> lock(owner->core->mutex);
        // Each buffer has its own pending record, but the lock is the shared one, because MixInto
        // reads these settings on the audio thread.
        owner->settings3D.Apply(apply, change);
        return DS_OK;
    }
    SoundBuffer* owner;
};

// ---------------------------------------------------------------------------
// The buffer
// ---------------------------------------------------------------------------
SoundBuffer::SoundBuffer(CorePtr sharedCore, const DSBUFFERDESC& description, bool isPrimary)
    : core(std::move(sharedCore)), primary(isPrimary), flags(description.dwFlags) {
    // Current and pending start equal; otherwise the first commit after a single deferred change
    // would bring in zeros for the fields not set.
    settings3D.current = settings3D.pending = Default3D();
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    if (primary) {
        if (Has(DSBCAPS_CTRL3D)) {
            listener = new Listener(this);
            // The listener's settings live in the core, not in this object, so a new 3D primary
            // starts them over from the defaults whatever an earlier one left.
            core->listener.current = core->listener.pending = DefaultListener();
        }
        // The primary gets no memory and does not join the mixed buffers; its format, volume and
        // playing state are kept in the core.
        return;
    }
    // The caller must have checked the description: the format pointer is followed here without a
    // test.
    format = *description.lpwfxFormat;
    format.cbSize = 0;
    frequency = format.nSamplesPerSec;
    // Fills with silence: 8-bit PCM is unsigned with its middle at 0x80, while 16-bit PCM is
    // signed with its middle at 0.
    memory.assign(description.dwBufferBytes, format.wBitsPerSample == 8 ? 0x80 : 0);
    if (Has(DSBCAPS_CTRL3D)) buffer3D = new Buffer3D(this);
    // From here on the audio thread can reach the buffer. The lock held since the start keeps it
    // out until the constructor is done.
    core->buffers.push_back(this);
}

SoundBuffer::~SoundBuffer() {
    {
        // Leaving the list under the lock comes first: once it is released, a mix no longer finds
        // this buffer, and its parts can be freed. The core outlives this block because the member
        // pointer still holds it.
        std::lock_guard<std::recursive_mutex> lock(core->mutex);
        std::erase(core->buffers, this);
        if (primary) core->primaryPlaying = false;
    }
    delete listener;
    delete buffer3D;
}

ULONG SoundBuffer::Release() {
    // The new count is kept in a local, since the member is gone after the delete.
    ULONG left = --refs;
    if (left == 0) delete this;
    return left;
}

HRESULT SoundBuffer::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    // Doubles as the list of supported interfaces: an identifier without a name here is refused
    // before the failure hook is asked.
    const char* name = iid == IID_IDirectSoundBuffer8      ? "QueryInterface IDirectSoundBuffer8"
                       : iid == IID_IDirectSound3DListener ? "QueryInterface IDirectSound3DListener"
                       : iid == IID_IDirectSound3DBuffer   ? "QueryInterface IDirectSound3DBuffer"
                                                           : nullptr;
    if (!name) return E_NOINTERFACE;
    if (HRESULT failure = internal::InjectedFailure(name)) return failure;
    IUnknown* found = nullptr;
    // Which interface exists depends on the kind of buffer and its flags. The listener and
    // buffer3D pointers stay null where DSBCAPS_CTRL3D was not given, so they fall through to
    // E_NOINTERFACE.
    if (iid == IID_IDirectSoundBuffer8 && !primary) found = this;
    if (iid == IID_IDirectSound3DListener) found = listener;
    if (iid == IID_IDirectSound3DBuffer) found = buffer3D;
    if (!found) return E_NOINTERFACE;
    // Counts on the buffer itself, whichever interface is returned, so releasing through any of
    // them balances it.
    AddRef();
    *object = found;
    return S_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(DWORD* playCursor, DWORD* writeCursor) {
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // The upper 32 bits of the cursor are whole frames; the fraction is dropped. Frame 100 of a
    // 4-byte format gives byte 400.
    DWORD play = primary ? 0 : DWORD(cursor >> 32) * format.nBlockAlign;
    if (playCursor) *playCursor = play;
    // Both cursors are the same here: the mixer reads the memory directly, with no stretch ahead
    // of the play cursor that is already spoken for.
    if (writeCursor) *writeCursor = play;
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(WAVEFORMATEX* out, DWORD sizeAllocated, DWORD* sizeWritten) {
    // Either pointer may be null, but not both; passing only sizeWritten asks for the size needed.
    if (!out && !sizeWritten) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    const WAVEFORMATEX& f = primary ? core->primaryFormat : format;
    if (out) {
        if (sizeAllocated < sizeof(WAVEFORMATEX)) return DSERR_INVALIDPARAM;
        *out = f;
    }
    if (sizeWritten) *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LONG* out) {
    if (!out) return DSERR_INVALIDPARAM;
    if (!Has(DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    *out = primary ? core->masterVolume : volume;
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(LONG* out) {
    if (!out) return DSERR_INVALIDPARAM;
    if (!Has(DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    *out = pan;
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(DWORD* out) {
    if (!out) return DSERR_INVALIDPARAM;
    // The primary refuses this even when it was created with the flag.
    if (primary || !Has(DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    *out = frequency;
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(DWORD* out) {
    if (!out) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    bool on = primary ? core->primaryPlaying : playing;
    *out = (on ? DSBSTATUS_PLAYING : 0) | (on && (primary || looping) ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* audio1, DWORD* bytes1, LPVOID* audio2, DWORD* bytes2,
                          DWORD lockFlags) {
    // The second pair of pointers is optional. Outputs are cleared before the remaining checks, so
    // a failed lock leaves null pointers and zero sizes.
    if (!audio1 || !bytes1) return DSERR_INVALIDPARAM;
    *audio1 = nullptr;
    *bytes1 = 0;
    if (audio2) *audio2 = nullptr;
    if (bytes2) *bytes2 = 0;
    if (primary) return core->cooperativeLevel == DSSCL_WRITEPRIMARY ? DSERR_UNSUPPORTED : DSERR_PRIOLEVELNEEDED;
    if (HRESULT failure = internal::InjectedFailure("IDirectSoundBuffer::Lock")) return failure;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    const DWORD size = DWORD(memory.size());
    if (lockFlags & DSBLOCK_FROMWRITECURSOR) offset = DWORD(cursor >> 32) * format.nBlockAlign;
    if (lockFlags & DSBLOCK_ENTIREBUFFER) bytes = size;
    // Runs after the flags have replaced offset and bytes, so it checks the values really used.
    // The offset must be inside the buffer, which also keeps the subtraction below from wrapping.
    if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;

    // With size 1000, offset 900 and 300 bytes, the first piece is the 100 bytes up to the end and
    // the second the remaining 200, starting at (900 + 100) % 1000 = 0.
    DWORD first = std::min(bytes, size - offset);
    // The test hook can only shorten the first piece; what it cuts off moves to the second.
    if (core->splitLocks && core->splitLocks < first) first = core->splitLocks;
    const DWORD second = bytes - first;
    if (core->splitLocks && second > 0) {
        // The first region is memory of its own, as a driver's may be: only
        // what fits in it reaches the buffer.
        staging.assign(memory.begin() + offset, memory.begin() + offset + first);
        // Remembered because Unlock gets only pointers and sizes, not the offset.
        stagingOffset = offset;
        *audio1 = staging.data();
    } else {
        *audio1 = memory.data() + offset;
    }
    *bytes1 = first;
    // A caller that passes no second pair gets the first piece alone and must go by bytes1 for how
    // much it may write.
    if (second > 0 && audio2 && bytes2) {
        *audio2 = memory.data() + (offset + first) % size;
        *bytes2 = second;
    }
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(LPVOID audio1, DWORD bytes1, LPVOID, DWORD) {
    if (primary) return DSERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // In an ordinary lock the caller wrote straight into the memory and there is nothing to copy.
    // Only the staging region, recognised by its address, has to be brought back.
    if (!staging.empty() && audio1 == staging.data()) {
        // Bounded by the size handed out, so a larger bytes1 does not read past the staging
        // region.
        memcpy(memory.data() + stagingOffset, staging.data(), std::min<size_t>(bytes1, staging.size()));
        staging.clear();
    }
    return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD, DWORD, DWORD playFlags) {
    // The failure hook comes before any state changes, so an injected failure leaves the buffer as
    // it was.
    if (HRESULT failure = internal::InjectedFailure("IDirectSoundBuffer::Play")) return failure;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    if (primary) {
        if (!(playFlags & DSBPLAY_LOOPING)) return DSERR_INVALIDPARAM;
        core->primaryPlaying = true;
        return DS_OK;
    }
    // The cursor is left alone: a stopped buffer goes on where it was, and a call while playing
    // only changes the looping.
    playing = true;
    looping = (playFlags & DSBPLAY_LOOPING) != 0;
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position) {
    if (primary) return DSERR_INVALIDCALL;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    if (position >= memory.size()) return DSERR_INVALIDPARAM;
    // Rounds down to a whole frame and clears the fraction: byte 10 of a 4-byte format becomes
    // frame 2, byte 8. Starting inside a frame would swap channels or sample halves.
    cursor = uint64_t(position / format.nBlockAlign) << 32;
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(const WAVEFORMATEX* wanted) {
    if (!primary) return DSERR_INVALIDCALL;
    if (HRESULT problem = CheckPcmFormat(wanted)) return problem;
    if (HRESULT failure = internal::InjectedFailure("IDirectSoundBuffer::SetFormat")) return failure;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // An unset level is 0 and so is refused like DSSCL_NORMAL. The format has been checked by now,
    // so a bad one is reported ahead of a level that is too low.
    if (core->cooperativeLevel < DSSCL_PRIORITY) return DSERR_PRIOLEVELNEEDED;
    core->primaryFormat = *wanted;
    core->primaryFormat.cbSize = 0;
    return DS_OK;
}

HRESULT SoundBuffer::SetVolume(LONG value) {
    if (!Has(DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (value < DSBVOLUME_MIN || value > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    (primary ? core->masterVolume : volume) = value;
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG value) {
    if (!Has(DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
    if (value < DSBPAN_LEFT || value > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    pan = value;
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD value) {
    if (primary || !Has(DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (value != DSBFREQUENCY_ORIGINAL && (value < DSBFREQUENCY_MIN || value > DSBFREQUENCY_MAX))
        return DSERR_INVALIDPARAM;
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // Resolved at once to a real rate, so the mixer and GetFrequency do not meet the special value
    // 0.
    frequency = value == DSBFREQUENCY_ORIGINAL ? format.nSamplesPerSec : value;
    return DS_OK;
}

HRESULT SoundBuffer::Stop() {
    std::lock_guard<std::recursive_mutex> lock(core->mutex);
    // Stops the primary's own flag only; the secondary buffers keep theirs, and their cursors stay
    // for a later Play.
    if (primary) core->primaryPlaying = false;
    else playing = false;
    return DS_OK;
}

// ---------------------------------------------------------------------------
// Mixing
// ---------------------------------------------------------------------------
float SoundBuffer::DistanceGain() const {
    // Read without taking the lock: it is called from MixInto, whose caller already holds it.
    const DS3DBUFFER& b = settings3D.current;
    if (b.dwMode == DS3DMODE_DISABLE) return 1.0f;
    const DS3DLISTENER& l = core->listener.current;
    D3DVECTOR p = b.vPosition;
    // A head-relative position is already measured from the listener, so only the normal mode
    // subtracts the listener's position.
    if (b.dwMode == DS3DMODE_NORMAL) p = {p.x - l.vPosition.x, p.y - l.vPosition.y, p.z - l.vPosition.z};
    float distance = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    if (distance > b.flMaxDistance) {
        if (Has(DSBCAPS_MUTE3DATMAXDISTANCE)) return 0.0f;
        // Clamped, so the level stops falling at the maximum distance instead of reaching zero.
        distance = b.flMaxDistance;
    }
    if (distance <= b.flMinDistance) return 1.0f;
    // Each doubling of the distance past the minimum halves the level (times the roll-off).
    float rolled = b.flMinDistance + l.flRolloffFactor * (distance - b.flMinDistance);
    // With minimum 1 and roll-off 1, distance 2 gives 1 / 2 and distance 4 gives 1 / 4. A roll-off
    // of 0 gives 1 at every distance. The setter keeps the minimum above 0, so the divisor is too.
    return b.flMinDistance / rolled;
}

// Adds to the output instead of overwriting it, so buffers can be mixed one after another. The
// gains are worked out once per call, so a change made in between is heard from the next block on.
void SoundBuffer::MixInto(float* out, int frames) {
    if (!playing || memory.empty() || format.nBlockAlign == 0) return;
    const uint64_t length = memory.size() / format.nBlockAlign;
    // Memory smaller than one frame holds nothing to play.
    if (length == 0) return;
    float gain = VolumeGain(volume) * VolumeGain(core->masterVolume);
    if (buffer3D) gain *= DistanceGain();
    // Panning lowers the far side and does not raise the near one: positive pan affects the left,
    // negative the right.
    float left = gain * (pan > 0 ? VolumeGain(-pan) : 1.0f);
    float right = gain * (pan < 0 ? VolumeGain(pan) : 1.0f);
    // Source frames per output frame in 32.32 fixed point. At half the output rate the step is
    // 0x80000000, so each source frame is used twice; there is no interpolation. The widening
    // comes before the shift, which would overflow 32 bits.
    const uint64_t step = (uint64_t(frequency) << 32) / kOutputRate;
    const bool wide = format.wBitsPerSample == 16;
    const bool stereo = format.nChannels == 2;
    for (int i = 0; i < frames; ++i) {
        uint64_t frame = cursor >> 32;
        if (frame >= length) {
            if (!looping) {
                playing = false;
                // A finished buffer is rewound, so the next Play starts from the beginning. The
                // rest of the output block keeps what other buffers added.
                cursor = 0;
                return;
            }
            // Subtracting the length instead of setting 0 keeps the overshoot and the fraction, so
            // a loop does not drift in time.
            cursor -= length << 32;
            frame = cursor >> 32;
        }
        const uint8_t* at = memory.data() + frame * format.nBlockAlign;
        auto sample = [&](int channel) {
            if (wide) {
                int16_t v;
                // Copied bytewise because the sample's address need not be aligned for a 16-bit
                // read.
                memcpy(&v, at + channel * 2, 2);
                return float(v) / 32768.0f;
            }
            // Moves the unsigned middle to zero: 0 becomes -1.0, 128 becomes 0 and 255 about 0.99,
            // the same scale as the 16-bit branch.
            return (float(at[channel]) - 128.0f) / 128.0f;
        };
        float l = sample(0);
        // A mono buffer feeds its one sample to both sides, and pan still acts on each side
        // separately.
        float r = stereo ? sample(1) : l;
        out[2 * i] += l * left;
        out[2 * i + 1] += r * right;
        cursor += step;
    }
}

}  // namespace platform::dsound
