/*
 * Runs one text query into a buffer cut to its limit, so that an overrun meets the guard page at
 * once, and reports other breaches as text.
 */
#include "TextQueries.h"

#include <cstring>

namespace reliability {

std::string CheckTextQuery(mhost::Host& host, const TextQuery& query, VstInt32 index, GuardedBuffer& fenced) {
  const bool inTable = !query.indexed || (index >= 0 && index < query.tableSize);
  const std::size_t limit = inTable ? query.inTable : query.outside;
  char* buffer = fenced.Tail(limit > 0 ? limit : 4096);
  host.Dispatch(query.opcode, query.indexed ? index : 0, 0, buffer);
  const std::string where = std::string(query.what) + ", index " + std::to_string(index);
  if (!fenced.FrontUntouched()) return where + ": written before the buffer";
  // With limit 0 the plug-in got all 4096 bytes, and the first must still hold the marker.
  if (limit == 0) return buffer[0] == GuardedBuffer::kMarker ? "" : where + ": written where nothing may be";
  return std::memchr(buffer, 0, limit) ? "" : where + ": not terminated within " + std::to_string(limit) + " bytes";
}

}  // namespace reliability
