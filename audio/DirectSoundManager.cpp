/*
 * Loads WAV files into memory under a name and makes playable buffers from them. A sound must be
 * loaded before a buffer can be allocated by its name, and every buffer receives its own copy of
 * the samples, so one sound can serve many buffers at once. Two lists, plain and 3D, own the
 * wrappers handed out until they are relinquished or Uninitialise deletes them. The manager holds
 * one count on the shared sound device and gives it back last.
 */
#include "audio/DirectSoundManager.h"

#include "engine/Logger.h"
#include "platform/crt.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

namespace {

// 12 bytes of RIFF header, 24 of "fmt " chunk and 8 of "data" chunk header.
constexpr size_t kHeaderSize = 44;

// WAV numbers are little-endian; putting them together byte by byte works at any alignment. The
// bytes 44 AC give 0xAC44, which is 44100.
uint16_t Read16(const uint8_t* at) { return uint16_t(at[0] | at[1] << 8); }
uint32_t Read32(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }

// The canonical layout only: RIFF, WAVE, a 16-byte PCM "fmt " chunk and the
// "data" chunk straight after it. Any other layout would have its chunk
// sizes or header bytes taken for samples.
bool CanonicalHeader(const uint8_t* h) {
    // The caller must supply all 44 bytes. The RIFF size at offset 4 is not compared.
    return memcmp(h, "RIFF", 4) == 0 && memcmp(h + 8, "WAVE", 4) == 0 && memcmp(h + 12, "fmt ", 4) == 0 &&
           Read32(h + 16) == 16 && Read16(h + 20) == WAVE_FORMAT_PCM && memcmp(h + 36, "data", 4) == 0;
}

void Fill(WAVEFORMATEX* format, const DirectSoundManager::SoundRawData& sound) {
    *format = WAVEFORMATEX{};
    format->wFormatTag = WAVE_FORMAT_PCM;
    format->nChannels = sound.channels;
    format->nSamplesPerSec = sound.samplesPerSecond;
    format->wBitsPerSample = sound.bitsPerSample;
    // The two derived fields are worked out afresh instead of being taken from the file: 16-bit
    // mono gives 2 bytes a frame, at 22050 Hz 44100 bytes a second.
    format->nBlockAlign = WORD(sound.bitsPerSample / 8 * sound.channels);
    format->nAvgBytesPerSec = format->nBlockAlign * format->nSamplesPerSec;
}

}  // namespace

DirectSoundManager::DirectSoundManager(HWND window, int samplesPerSecond, int channels, int bits, bool use3D) {
    Logger::OutputLine("DirectSoundManager::DirectSoundManager : initialising...");
    // The count is taken even when the device failed, so Uninitialise has to give it back in
    // either case.
    device = DirectSound::CreateInstance(window, samplesPerSecond, channels, bits, use3D);
    // An instance whose device could not be made is no success.
    Logger::OutputLine(device && device->GetDevice() ? "DirectSoundManager::DirectSoundManager :Succeeded"
                                                     : "DirectSoundManager::DirectSoundManager :Failed");
}

DirectSoundManager::~DirectSoundManager() { Uninitialise(); }

// Nothing is stored until every check has passed. Success is 1 here but 0 from the allocate calls,
// so one test for zero cannot serve both.
long DirectSoundManager::LoadWaveFileToMemory(const char* fileName, const char* name) {
    if (!fileName || !*fileName || !name || !*name) {
        Logger::OutputLine("DirectSoundManager::LoadWaveFileToMemory : missing filename or name");
        return E_FAIL;
    }
    platform::GameFile file = platform::OpenDataFile(fileName, "rb");
    if (!file) {
        Logger::OutputLine("DirectSoundManager::LoadWaveFileToMemory : can't open file");
        return E_FAIL;
    }
    uint8_t header[kHeaderSize];
    if (fread(header, 1, kHeaderSize, file.get()) != kHeaderSize) {
        Logger::OutputLine("DirectSoundManager::LoadWaveFileToMemory : couldn't read header");
        return E_FAIL;
    }
    if (!CanonicalHeader(header)) {
        Logger::OutputLine("DirectSoundManager::LoadWaveFileToMemory : invalid file format");
        return E_FAIL;
    }
    auto sound = std::make_unique<SoundRawData>();
    sound->channels = Read16(header + 22);
    sound->samplesPerSecond = Read32(header + 24);
    sound->bitsPerSample = Read16(header + 34);
    sound->dataSize = Read32(header + 40);

    // The size comes from the file: it must fit in what the file holds (and
    // in a sound buffer) before anything is allocated for it.
    struct stat st;
    const bool sized = fstat(fileno(file.get()), &st) == 0 && st.st_size >= off_t(kHeaderSize);
    // The size test before it keeps this subtraction from wrapping. A file of 1044 bytes leaves
    // 1000: a stated size of 1000 passes and 1001 is refused. A smaller size passes too, so chunks
    // after the samples are simply not read.
    const uint64_t remaining = sized ? uint64_t(st.st_size) - kHeaderSize : 0;
    bool read = sized && sound->dataSize <= remaining && sound->dataSize <= DSBSIZE_MAX;
    if (read) {
        sound->data.resize(sound->dataSize);
        read = fread(sound->data.data(), 1, sound->dataSize, file.get()) == sound->dataSize;
    }
    if (!read) {
        Logger::OutputLine("DirectSoundManager::LoadWaveFileToMemory : couldn't read data");
        return E_FAIL;
    }
    // A name already taken keeps its first sound; the new one is dropped.
    sounds.emplace(name, std::move(sound));
    // Also returned when the name was taken and the new samples were dropped.
    return 1;
}

// The map keeps ownership; the pointer is good until Uninitialise clears the sounds.
const DirectSoundManager::SoundRawData* DirectSoundManager::FindSound(const std::string& name) const {
    auto found = sounds.find(name);
    return found == sounds.end() ? nullptr : found->second.get();
}

// The caller owns the reference returned. Null stands for every failure, and the log tells most of
// them apart.
IDirectSoundBuffer8* DirectSoundManager::MakeBuffer(const SoundRawData& sound, bool use3D) {
    if (!device || !device->GetDevice()) return nullptr;
    if (use3D && sound.channels != 1) {
        Logger::OutputLine("DirectSoundManager::AllocateSoundBuffer: 3D sound must be mono format");
        return nullptr;
    }
    WAVEFORMATEX format;
    Fill(&format, sound);
    DSBUFFERDESC description{};
    description.dwSize = sizeof(DSBUFFERDESC);
    description.dwBufferBytes = sound.dataSize;
    description.lpwfxFormat = &format;
    if (use3D) {
        // DirectSound does not allow panning together with 3D control, so that flag appears only
        // in the other branch. The mute flag silences a sound beyond its maximum distance, where
        // it would otherwise stay faintly audible.
        description.dwFlags = DSBCAPS_CTRL3D | DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLVOLUME | DSBCAPS_MUTE3DATMAXDISTANCE;
        description.guid3DAlgorithm = DS3DALG_HRTF_FULL;
    } else {
        description.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME;
    }

    IDirectSoundBuffer* made = nullptr;
    HRESULT result = device->GetDevice()->CreateSoundBuffer(&description, &made, nullptr);
    if (FAILED(result)) {
        Logger::OutputLine("DirectSoundManager::AllocateSoundBuffer: Couldn't create buffer");
        return nullptr;
    }
    // This is a success code: the buffer exists, only without the HRTF algorithm asked for, and is
    // used as it is.
    if (result == DS_NO_VIRTUALIZATION)
        Logger::OutputLine("DirectSoundManager::AllocateSoundBuffer: Dropping back to DS3DALG_NO_VIRTUALIZATION");

    IDirectSoundBuffer8* buffer = nullptr;
    result = made->QueryInterface(IID_IDirectSoundBuffer8, reinterpret_cast<void**>(&buffer));
    // Needed in both cases: after success the newer interface holds its own reference, and after
    // failure this was the only one.
    made->Release();
    if (FAILED(result)) {
        Logger::OutputLine("DirectSoundManager::AllocateSoundBuffer: Couldn't create DirectSoundBuffer8");
        return nullptr;
    }

    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    if (FAILED(buffer->Lock(0, sound.dataSize, &first, &firstBytes, &second, &secondBytes, 0))) {
        Logger::OutputLine("DirectSoundManager::AllocateSoundBuffer: Couldn't lock DirectSoundBuffer8");
        buffer->Release();
        return nullptr;
    }
    // The device may hand the region back in two pieces.
    const size_t intoFirst = std::min<size_t>(sound.dataSize, firstBytes);
    // With 1000 bytes and a first piece of 600, 600 are copied here and the other 400 go into the
    // second piece.
    memcpy(first, sound.data.data(), intoFirst);
    const size_t intoSecond = std::min<size_t>(sound.dataSize - intoFirst, second ? secondBytes : 0);
    if (intoSecond) memcpy(second, sound.data.data() + intoFirst, intoSecond);
    // Unlock must get the same pointers and sizes that Lock gave, whatever was copied.
    buffer->Unlock(first, firstBytes, second, secondBytes);
    return buffer;
}

// The wrapper takes over the reference from MakeBuffer, and the list then owns the wrapper. A 3D
// request still succeeds when the wrapper could not get its 3D interface, so Get3DBuffer may be
// null.
template <class Wrapper>
long DirectSoundManager::Allocate(const char* name, Wrapper** out, std::vector<Wrapper*>* list, bool use3D) {
    if (!out) return E_FAIL;
    *out = nullptr;
    const SoundRawData* sound = name ? FindSound(name) : nullptr;
    IDirectSoundBuffer8* buffer = sound ? MakeBuffer(*sound, use3D) : nullptr;
    if (!buffer) return E_FAIL;
    *out = new Wrapper(buffer);
    list->push_back(*out);
    return 0;
}

// The pointer is only compared until it is found in the list, so null is ignored.
template <class Wrapper>
void DirectSoundManager::Relinquish(Wrapper* buffer, std::vector<Wrapper*>* list) {
    auto found = std::find(list->begin(), list->end(), buffer);
    if (found == list->end()) return;
    list->erase(found);
    delete buffer;
}

long DirectSoundManager::AllocateSoundBuffer(const char* name, DirectSoundBuffer** out) {
    return Allocate(name, out, &buffers, false);
}

long DirectSoundManager::Allocate3DSoundBuffer(const char* name, DirectSound3DBuffer** out) {
    return Allocate(name, out, &buffers3D, true);
}

// Searches the plain list only: a 3D buffer passed here as its base type is not found and stays
// allocated.
void DirectSoundManager::RelinquishSoundBuffer(DirectSoundBuffer* buffer) { Relinquish(buffer, &buffers); }

void DirectSoundManager::Relinquish3DSoundBuffer(DirectSound3DBuffer* buffer) { Relinquish(buffer, &buffers3D); }

// Reaches only the buffers that exist now. The value is not kept, so a buffer allocated later does
// not get it.
void DirectSoundManager::SetVolume(int volume) {
    for (DirectSoundBuffer* buffer : buffers)
        if (buffer->GetBuffer()) buffer->GetBuffer()->SetVolume(volume);
    for (DirectSound3DBuffer* buffer : buffers3D)
        if (buffer->GetBuffer()) buffer->GetBuffer()->SetVolume(volume);
}

// The destructor calls this again after an explicit call; by then the lists are empty and the
// device is null, so nothing more happens. Pointers that callers still hold to buffers are dead
// afterwards.
void DirectSoundManager::Uninitialise() {
    sounds.clear();
    if (!buffers.empty() || !buffers3D.empty()) {
        Logger::OutputLineF("DirectSoundManager::Uninitialise : There are %d buffers still allocated!", int(buffers.size()));
        Logger::OutputLineF("DirectSoundManager::Uninitialise : There are %d  3D buffers still allocated!",
                            int(buffers3D.size()));
    }
    // Buffers still out are freed here, before the device they came from goes.
    for (DirectSoundBuffer* buffer : buffers) delete buffer;
    buffers.clear();
    for (DirectSound3DBuffer* buffer : buffers3D) delete buffer;
    buffers3D.clear();
    // Clearing the pointer below keeps a second call from giving up a count that belongs to
    // another holder.
    if (device) DirectSound::Release();
    device = nullptr;
}
