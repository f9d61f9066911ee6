// Counts the heap allocations and releases, and the locks taken or waited for, that the
// current thread makes while a CountingScope lives, and fails the one allocation a
// FailingScope picks, across the plug-in binary as well: the test executable defines the C
// allocator's entry points and the POSIX locking ones, and the loaded plug-in's calls
// resolve to them.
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

// Makes one allocation of the current thread fail, as when memory runs out: the one of
// this index (0 the next) among those it makes while the scope lives. Needs Available().
class FailingScope {
 public:
  explicit FailingScope(long index);
  ~FailingScope();
  FailingScope(const FailingScope&) = delete;
  FailingScope& operator=(const FailingScope&) = delete;

  // The chosen allocation came and failed.
  bool Failed() const;
};

}  // namespace alloccount
