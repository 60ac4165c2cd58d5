// The bookkeeping of the reference-counted singletons (the sound device and
// the music player): the first holder makes the instance, the last deletes it.
#pragma once

template <class T, class Make>
T* AcquireCountedInstance(T*& active, int& count, Make make) {
    if (active) {
        ++count;
        return active;
    }
    active = make();
    count = 1;
    return active;
}

// Does nothing when there is no instance, so an extra release is harmless.
template <class T, class Delete>
void ReleaseCountedInstance(T*& active, int& count, Delete destroy) {
    if (!active || --count > 0) return;
    T* last = active;
    active = nullptr;
    count = 0;
    destroy(last);
}
