/*
 * Hands out memory whose last byte touches a no-access page. The constructor maps the pages once;
 * each Tail or Text call then reuses them, overwriting what the previous call returned, and
 * FrontUntouched judges only the latest one.
 */
#include "GuardedBuffer.h"

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace reliability {

namespace {

std::size_t PageSize() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

GuardedBuffer::GuardedBuffer(std::size_t capacity) {
  const std::size_t page = PageSize();
  // Rounds up to whole pages: with 4096-byte pages, 5000 becomes 9095 / 4096 * 4096 = 8192. A
  // capacity of 0 stays 0 and is raised to one page below.
  length_ = (capacity + page - 1) / page * page;
  if (length_ == 0) length_ = page;
#if defined(_WIN32)
  void* memory = VirtualAlloc(nullptr, length_ + page, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  DWORD previous = 0;
  if (!memory || !VirtualProtect(static_cast<char*>(memory) + length_, page, PAGE_NOACCESS, &previous))
    throw std::bad_alloc();
#else
  void* memory = mmap(nullptr, length_ + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED || mprotect(static_cast<char*>(memory) + length_, page, PROT_NONE) != 0)
    throw std::bad_alloc();
#endif
  page_ = static_cast<char*>(memory);
}

GuardedBuffer::~GuardedBuffer() {
#if defined(_WIN32)
  VirtualFree(page_, 0, MEM_RELEASE);
#else
  munmap(page_, length_ + PageSize());
#endif
}

char* GuardedBuffer::Tail(std::size_t size) {
  if (size > length_) std::abort();
  // Marks the returned bytes too, so the caller's block starts as markers, not zeros.
  std::memset(page_, kMarker, length_);
  tailSize_ = size;
  return page_ + length_ - size;
}

char* GuardedBuffer::Text(const std::string& text) {
  char* start = Tail(text.size() + 1);
  std::memcpy(start, text.c_str(), text.size() + 1);
  return start;
}

bool GuardedBuffer::FrontUntouched() const {
  for (std::size_t i = 0; i < length_ - tailSize_; ++i)
    if (page_[i] != kMarker) return false;
  return true;
}

}  // namespace reliability
