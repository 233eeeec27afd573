// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

// clang's thread-safety analysis (-Wthread-safety) checks at compile time that
// every field marked GUARDED_BY(m) is touched only with m held; other
// compilers see no attributes.
#if defined(__clang__)
#define THREAD_ANNOTATION(x) __attribute__((x))
#else
#define THREAD_ANNOTATION(x)
#endif

#define CAPABILITY(x) THREAD_ANNOTATION(capability(x))
#define SCOPED_CAPABILITY THREAD_ANNOTATION(scoped_lockable)
#define GUARDED_BY(x) THREAD_ANNOTATION(guarded_by(x))
#define PT_GUARDED_BY(x) THREAD_ANNOTATION(pt_guarded_by(x))
#define REQUIRES(...) THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define EXCLUDES(...) THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
#define ACQUIRE(...) THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define RELEASE(...) THREAD_ANNOTATION(release_capability(__VA_ARGS__))

class TCondition;

// A std::mutex that the analysis knows as a capability.
class CAPABILITY("mutex") TMutex {
public:
    void Lock() ACQUIRE() { mutex_.lock(); }
    void Unlock() RELEASE() { mutex_.unlock(); }

private:
    friend class TCondition;
    std::mutex mutex_;
};

// Holds the mutex for its scope; Unlock and Lock let go of it and take it
// again within the scope.
class SCOPED_CAPABILITY TMutexLock {
public:
    explicit TMutexLock(TMutex& mutex) ACQUIRE(mutex);
    ~TMutexLock() RELEASE();
    TMutexLock(const TMutexLock&) = delete;
    TMutexLock& operator=(const TMutexLock&) = delete;

    void Unlock() RELEASE();
    void Lock() ACQUIRE();

private:
    TMutex& mutex_;
    bool held_ = true;
};

// A condition variable waited on with a TMutex held; like std::condition_variable
// it may wake without a notification, so every wait sits in a loop on its
// condition.
class TCondition {
public:
    void Wait(TMutex& mutex) REQUIRES(mutex);
    // False once the deadline has passed.
    bool WaitUntil(TMutex& mutex, std::chrono::steady_clock::time_point deadline) REQUIRES(mutex);

    void NotifyOne() { condition_.notify_one(); }
    void NotifyAll() { condition_.notify_all(); }

private:
    std::condition_variable condition_;
};
