// Counts the heap allocations and releases, and the locks taken or waited for, that the
// current thread makes while a CountingScope lives, across the plug-in binary as well: the
// test executable defines the C allocator's entry points and the POSIX locking ones, and
// the loaded plug-in's calls resolve to them.
#pragma once

namespace alloccount {

// False where the counting entry points are not built: off glibc, and under the address,
// thread or memory sanitizers, which bring allocators of their own.
bool Available();

class CountingScope {
 public:
  CountingScope();
  ~CountingScope();
  CountingScope(const CountingScope&) = delete;
  CountingScope& operator=(const CountingScope&) = delete;

  // What this thread did since the scope began (it keeps counting until it ends).
  long Allocations() const;
  long Releases() const;
  // Mutex, read-write lock, spin lock and semaphore acquisitions, tries included.
  long Locks() const;

 private:
  long allocationsAtStart_;
  long releasesAtStart_;
  long locksAtStart_;
};

}  // namespace alloccount
