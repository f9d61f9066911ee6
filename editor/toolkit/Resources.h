// Files embedded at build time (layout data, pictures, fonts), found by name.
//
// The CMake function moltrevanic_embed(<target> <function> <files>...) turns the files into
// a generated source that defines `const tk::TResourceBundle& <function>()`; each file is
// named by its file name without the directory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace tk {

struct TResource {
  const char* Name;
  const std::uint8_t* Data;
  std::size_t Size;
};

class TResourceBundle {
 public:
  constexpr TResourceBundle(const TResource* items, std::size_t count) : items_(items), count_(count) {}

  // The bytes of the named resource; empty when the bundle has none of that name.
  std::span<const std::uint8_t> Find(std::string_view name) const;
  bool Contains(std::string_view name) const;
  std::span<const TResource> Items() const { return {items_, count_}; }

 private:
  const TResource* items_;
  std::size_t count_;
};

// The toolkit's own files: the two embedded fonts.
const TResourceBundle& ToolkitResources();

}  // namespace tk
