// A playable sound buffer handed out by the sound manager; deleting it
// releases the buffer.
#pragma once

#include "platform/dsound.h"

class DirectSoundBuffer {
public:
    // Takes over the caller's reference to the buffer.
    explicit DirectSoundBuffer(IDirectSoundBuffer8* buffer);
    virtual ~DirectSoundBuffer();
    DirectSoundBuffer(const DirectSoundBuffer&) = delete;
    DirectSoundBuffer& operator=(const DirectSoundBuffer&) = delete;

    IDirectSoundBuffer8* GetBuffer() const { return buffer; }

protected:
    IDirectSoundBuffer8* buffer = nullptr;
};
