// The counting allocator and locking entry points. Each forwards to glibc's own, so memory
// from either side may be released by the other; a count moves only on a thread inside a
// CountingScope, and an allocation fails only on a thread inside a FailingScope. Only
// trivially initialised thread-locals are used: they need no allocation of their own.
#include "AllocationCounter.h"

#include <stdlib.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define ALLOCCOUNT_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define ALLOCCOUNT_SANITIZED 1
#endif

#if defined(__GLIBC__) && !defined(ALLOCCOUNT_SANITIZED)
#define ALLOCCOUNT_ACTIVE 1
#endif

namespace {

thread_local int gDepth = 0;  // nested scopes on this thread
thread_local long gAllocations = 0;
thread_local long gReleases = 0;
thread_local long gFailIn = -1;  // allocations until the one that fails; -1: none fails
thread_local bool gFailed = false;
thread_local long gLocks = 0;

// False for the allocation that a FailingScope picked; it is not counted.
[[maybe_unused]] bool NoteAllocation() {
  if (gFailIn == 0) {
    gFailIn = -1;
    gFailed = true;
    return false;
  }
  if (gFailIn > 0) --gFailIn;
  if (gDepth > 0) ++gAllocations;
  return true;
}

[[maybe_unused]] void NoteRelease(void* pointer) {
  if (gDepth > 0 && pointer) ++gReleases;
}

[[maybe_unused]] void NoteLock() {
  if (gDepth > 0) ++gLocks;
}

}  // namespace

#if ALLOCCOUNT_ACTIVE
#include <errno.h>
#include <malloc.h>

extern "C" {

void* __libc_malloc(size_t size) noexcept;
void* __libc_calloc(size_t count, size_t size) noexcept;
void* __libc_realloc(void* pointer, size_t size) noexcept;
void* __libc_memalign(size_t alignment, size_t size) noexcept;
void __libc_free(void* pointer) noexcept;

// What an allocator answers when memory has run out.
void* OutOfMemory() {
  errno = ENOMEM;
  return nullptr;
}

void* malloc(size_t size) noexcept { return NoteAllocation() ? __libc_malloc(size) : OutOfMemory(); }

void* calloc(size_t count, size_t size) noexcept {
  return NoteAllocation() ? __libc_calloc(count, size) : OutOfMemory();
}

void* realloc(void* pointer, size_t size) noexcept {
  return NoteAllocation() ? __libc_realloc(pointer, size) : OutOfMemory();
}

void free(void* pointer) noexcept {
  NoteRelease(pointer);
  __libc_free(pointer);
}

void* memalign(size_t alignment, size_t size) noexcept {
  return NoteAllocation() ? __libc_memalign(alignment, size) : OutOfMemory();
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
  return NoteAllocation() ? __libc_memalign(alignment, size) : OutOfMemory();
}

int posix_memalign(void** result, size_t alignment, size_t size) noexcept {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  if (!NoteAllocation()) return ENOMEM;
  void* pointer = __libc_memalign(alignment, size);
  if (!pointer) return ENOMEM;
  *result = pointer;
  return 0;
}

}  // extern "C"

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>
#include <time.h>

#include <atomic>

namespace {

// Counts, then calls the C library's own entry point, looked up on first use (a
// function-local static with a dynamic initialiser would take a lock of its own).
template <typename... Args>
int CountedLock(std::atomic<int (*)(Args...)>& next, const char* name, Args... args) {
  NoteLock();
  int (*function)(Args...) = next.load(std::memory_order_relaxed);
  if (!function) {
    function = reinterpret_cast<int (*)(Args...)>(dlsym(RTLD_NEXT, name));
    next.store(function, std::memory_order_relaxed);
  }
  return function(args...);
}

}  // namespace

// The condition waits need a locked mutex first, so the mutex count covers them.
extern "C" {

int pthread_mutex_lock(pthread_mutex_t* mutex) noexcept {
  static std::atomic<int (*)(pthread_mutex_t*)> next{nullptr};
  return CountedLock(next, "pthread_mutex_lock", mutex);
}

int pthread_mutex_trylock(pthread_mutex_t* mutex) noexcept {
  static std::atomic<int (*)(pthread_mutex_t*)> next{nullptr};
  return CountedLock(next, "pthread_mutex_trylock", mutex);
}

int pthread_mutex_timedlock(pthread_mutex_t* mutex, const timespec* until) noexcept {
  static std::atomic<int (*)(pthread_mutex_t*, const timespec*)> next{nullptr};
  return CountedLock(next, "pthread_mutex_timedlock", mutex, until);
}

int pthread_rwlock_rdlock(pthread_rwlock_t* lock) noexcept {
  static std::atomic<int (*)(pthread_rwlock_t*)> next{nullptr};
  return CountedLock(next, "pthread_rwlock_rdlock", lock);
}

int pthread_rwlock_wrlock(pthread_rwlock_t* lock) noexcept {
  static std::atomic<int (*)(pthread_rwlock_t*)> next{nullptr};
  return CountedLock(next, "pthread_rwlock_wrlock", lock);
}

int pthread_spin_lock(pthread_spinlock_t* lock) noexcept {
  static std::atomic<int (*)(pthread_spinlock_t*)> next{nullptr};
  return CountedLock(next, "pthread_spin_lock", lock);
}

int sem_wait(sem_t* semaphore) {
  static std::atomic<int (*)(sem_t*)> next{nullptr};
  return CountedLock(next, "sem_wait", semaphore);
}

int sem_timedwait(sem_t* semaphore, const timespec* until) {
  static std::atomic<int (*)(sem_t*, const timespec*)> next{nullptr};
  return CountedLock(next, "sem_timedwait", semaphore, until);
}

}  // extern "C"
#endif

namespace alloccount {

bool Available() {
#if ALLOCCOUNT_ACTIVE
  return true;
#else
  return false;
#endif
}

CountingScope::CountingScope()
    : allocationsAtStart_(gAllocations), releasesAtStart_(gReleases), locksAtStart_(gLocks) {
  ++gDepth;
}

CountingScope::~CountingScope() { --gDepth; }

long CountingScope::Allocations() const { return gAllocations - allocationsAtStart_; }

long CountingScope::Releases() const { return gReleases - releasesAtStart_; }

long CountingScope::Locks() const { return gLocks - locksAtStart_; }

FailingScope::FailingScope(long index) {
  gFailIn = index;
  gFailed = false;
}

FailingScope::~FailingScope() { gFailIn = -1; }

bool FailingScope::Failed() const { return gFailed; }

}  // namespace alloccount
