/*
 * Owns one reference to a DirectSound buffer and releases it when the wrapper is deleted.
 */
#include "audio/DirectSoundBuffer.h"

#include "engine/Logger.h"

DirectSoundBuffer::DirectSoundBuffer(IDirectSoundBuffer8* soundBuffer) : buffer(soundBuffer) {}

DirectSoundBuffer::~DirectSoundBuffer() {
    Logger::OutputLine("DirectSoundBuffer::~DirectSoundBuffer");
    if (buffer) buffer->Release();
    buffer = nullptr;
}
