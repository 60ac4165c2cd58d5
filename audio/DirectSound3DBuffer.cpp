/*
 * Adds the 3D interface to a sound buffer, as a second reference held while the wrapper lives.
 */
#include "audio/DirectSound3DBuffer.h"

#include "engine/Logger.h"

DirectSound3DBuffer::DirectSound3DBuffer(IDirectSoundBuffer8* soundBuffer) : DirectSoundBuffer(soundBuffer) {
    if (!buffer || FAILED(buffer->QueryInterface(IID_IDirectSound3DBuffer8, reinterpret_cast<void**>(&buffer3D)))) {
        buffer3D = nullptr;
        Logger::OutputLine("DirectSound3DBuffer : Couldn't get IDirectSound3DBuffer8 interface");
    }
}

DirectSound3DBuffer::~DirectSound3DBuffer() {
    Logger::OutputLine("DirectSound3DBuffer::~DirectSound3DBuffer");
    // Runs before the base destructor releases the buffer itself.
    if (buffer3D) buffer3D->Release();
    buffer3D = nullptr;
}
