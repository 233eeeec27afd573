// SPDX-License-Identifier: GPL-3.0-or-later
#include "threadsafety.h"

TMutexLock::TMutexLock(TMutex& mutex) : mutex_(mutex) {
    mutex_.Lock();
}

TMutexLock::~TMutexLock() {
    if (held_)
        mutex_.Unlock();
}

void TMutexLock::Unlock() {
    mutex_.Unlock();
    held_ = false;
}

void TMutexLock::Lock() {
    mutex_.Lock();
    held_ = true;
}

// The std::mutex is held already: the unique_lock adopts it for the wait and
// leaves it held after.
void TCondition::Wait(TMutex& mutex) {
    std::unique_lock lock(mutex.mutex_, std::adopt_lock);
    condition_.wait(lock);
    lock.release();
}

bool TCondition::WaitUntil(TMutex& mutex, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex.mutex_, std::adopt_lock);
    const bool timedOut = condition_.wait_until(lock, deadline) == std::cv_status::timeout;
    lock.release();
    return !timedOut;
}
