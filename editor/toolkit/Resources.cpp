/*
 * Scans the table in order, so the first duplicate wins; Contains tells an empty resource from an
 * absent one.
 */
#include "Resources.h"

namespace tk {

std::span<const std::uint8_t> TResourceBundle::Find(std::string_view name) const {
  for (const TResource& item : Items())
    if (name == item.Name) return {item.Data, item.Size};
  return {};
}

bool TResourceBundle::Contains(std::string_view name) const {
  for (const TResource& item : Items())
    if (name == item.Name) return true;
  return false;
}

}  // namespace tk
