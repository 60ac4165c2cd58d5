// Sound data read from WAV files by name, and the playable buffers made from
// it. Holds the sound device for its lifetime; without a device every buffer
// request fails with E_FAIL and the game goes on silent.
#pragma once

#include "audio/DirectSound.h"
#include "audio/DirectSound3DBuffer.h"
#include "audio/DirectSoundBuffer.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class DirectSoundManager {
public:
    // One sound's PCM samples as the WAV file gave them.
    struct SoundRawData {
        uint16_t channels = 0;
        uint32_t samplesPerSecond = 0;
        uint16_t bitsPerSample = 0;
        uint32_t dataSize = 0;
        std::vector<uint8_t> data;
    };

    DirectSoundManager(HWND window, int samplesPerSecond, int channels, int bits, bool use3D);
    ~DirectSoundManager();
    DirectSoundManager(const DirectSoundManager&) = delete;
    DirectSoundManager& operator=(const DirectSoundManager&) = delete;

    // Reads a canonical 44-byte-header PCM WAV file under the name: 1, or E_FAIL.
    long LoadWaveFileToMemory(const char* fileName, const char* name);
    // A new buffer filled with the named sound: 0, or E_FAIL with *out null.
    long AllocateSoundBuffer(const char* name, DirectSoundBuffer** out);
    long Allocate3DSoundBuffer(const char* name, DirectSound3DBuffer** out);
    // Deletes a buffer that this manager handed out; others are left alone.
    void RelinquishSoundBuffer(DirectSoundBuffer* buffer);
    void Relinquish3DSoundBuffer(DirectSound3DBuffer* buffer);
    // The volume of every buffer handed out, in hundredths of a decibel.
    void SetVolume(int volume);
    void Uninitialise();

    // The sound device, or null after Uninitialise.
    DirectSound* GetDevice() const { return device; }
    const SoundRawData* FindSound(const std::string& name) const;
    size_t BufferCount() const { return buffers.size(); }
    size_t Buffer3DCount() const { return buffers3D.size(); }

private:
    IDirectSoundBuffer8* MakeBuffer(const SoundRawData& sound, bool use3D);
    template <class Wrapper>
    long Allocate(const char* name, Wrapper** out, std::vector<Wrapper*>* list, bool use3D);
    template <class Wrapper>
    void Relinquish(Wrapper* buffer, std::vector<Wrapper*>* list);

    DirectSound* device = nullptr;
    std::map<std::string, std::unique_ptr<SoundRawData>> sounds;
    std::vector<DirectSoundBuffer*> buffers;
    std::vector<DirectSound3DBuffer*> buffers3D;
};
