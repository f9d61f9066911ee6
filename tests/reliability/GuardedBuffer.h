// Host memory with an inaccessible page right after it, so that a plug-in that writes or
// reads one byte past the end faults on the spot, and marker bytes before it, so that a
// write before the start shows too.
#pragma once

#include <cstddef>
#include <string>

namespace reliability {

class GuardedBuffer {
 public:
  static constexpr char kMarker = 0x7F;

  // Room for up to `capacity` bytes before the guard page.
  explicit GuardedBuffer(std::size_t capacity);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  // The last `size` bytes before the guard page, every byte of the page set to the marker.
  char* Tail(std::size_t size);
  // The same holding `text` and its terminating zero, the zero the last byte before the guard.
  char* Text(const std::string& text);
  // The bytes before the last Tail still hold the marker.
  bool FrontUntouched() const;

 private:
  char* page_ = nullptr;     // the accessible pages
  std::size_t length_ = 0;   // their bytes
  std::size_t tailSize_ = 0;
};

}  // namespace reliability
