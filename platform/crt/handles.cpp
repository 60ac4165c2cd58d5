/*
 * Keeps open objects in one mutex-guarded map from handle number to shared owner. Adding takes the
 * next number, and finding copies the owner, so an object in use outlives its removal from the
 * map.
 */
#include "platform/crt/handles.h"

#include <map>
#include <mutex>

namespace platform::crt {

namespace {
std::mutex handleMutex;
std::map<uintptr_t, std::shared_ptr<HandleObject>> handles;
uintptr_t nextHandle = 0x104;
}  // namespace

HANDLE AddHandle(std::shared_ptr<HandleObject> object) {
    std::lock_guard<std::mutex> lock(handleMutex);
    const uintptr_t value = nextHandle;
    nextHandle += 4;
    handles[value] = std::move(object);
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<HandleObject> FindHandle(HANDLE handle) {
    std::lock_guard<std::mutex> lock(handleMutex);
    auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
    return it == handles.end() ? nullptr : it->second;
}

bool RemoveHandle(HANDLE handle) {
    // Declared before the lock so that it is destroyed after it; an object's destructor can then
    // use these functions without deadlock.
    std::shared_ptr<HandleObject> removed;  // released after the lock
    std::lock_guard<std::mutex> lock(handleMutex);
    auto it = handles.find(reinterpret_cast<uintptr_t>(handle));
    if (it == handles.end()) return false;
    removed = std::move(it->second);
    handles.erase(it);
    return true;
}

}  // namespace platform::crt
