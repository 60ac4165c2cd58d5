// A sound buffer positioned in 3D (mono sounds only), with the buffer's 3D
// interface, which is none when the buffer would not give it.
#pragma once

#include "audio/DirectSoundBuffer.h"

class DirectSound3DBuffer : public DirectSoundBuffer {
public:
    explicit DirectSound3DBuffer(IDirectSoundBuffer8* buffer);
    ~DirectSound3DBuffer() override;

    IDirectSound3DBuffer8* Get3DBuffer() const { return buffer3D; }

private:
    IDirectSound3DBuffer8* buffer3D = nullptr;
};
