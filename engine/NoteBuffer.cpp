// TNoteBuffer: the held notes and their playback list.
#include "NoteBuffer.h"

namespace {

constexpr int kLast = TNoteBuffer::kCapacity;

// Moves positions from + 1 to 9 down one place; position 9's zero entry fills position 8.
void CloseGap(TNoteEntry* list, int from) {
  for (int p = from; p <= kLast; ++p) list[p] = list[p + 1];
}

}  // namespace

TNoteBuffer::TNoteBuffer() { Clear(); }

void TNoteBuffer::Clear() {
  for (auto& entry : Held) entry = TNoteEntry{};
  for (auto& entry : Ordered) entry = TNoteEntry{};
  Count = 0;
  SetInputMode(1);
  SetOutputOrder(1);
}

bool TNoteBuffer::Accepts(std::int32_t note) const {
  if (InputMode == 3) return true;
  for (int p = 1; p <= kLast; ++p) {
    const std::int32_t held = Held[p].Note;
    if (InputMode == 2 ? held <= note : held >= note) return true;
  }
  return false;
}

void TNoteBuffer::AddNote(std::int32_t note, std::int32_t velocity) {
  if (Count < kCapacity) {
    ++Count;
    Held[Count] = TNoteEntry{note, velocity};
  } else if (Accepts(note)) {
    // The oldest note leaves, whichever note the acceptance test compared against.
    CloseGap(Held, 1);
    Held[kLast] = TNoteEntry{note, velocity};
  }
  for (int p = 1; p <= kLast; ++p) Ordered[p] = Held[p];
}

void TNoteBuffer::RemoveFromOrdered(const TNoteEntry& entry) {
  for (int p = 1; p <= kLast; ++p) {
    if (Ordered[p].Note == entry.Note && Ordered[p].Velocity == entry.Velocity) {
      CloseGap(Ordered, p);
      return;
    }
  }
}

void TNoteBuffer::RemoveNote(std::int32_t note) {
  // One visit per position: of two equal neighbours only the first goes, because the one
  // that moves into its place is not tested again.
  for (int p = 1; p <= kLast; ++p) {
    if (p > Count || Held[p].Note != note) continue;
    const TNoteEntry leaving = Held[p];
    --Count;
    CloseGap(Held, p);
    // Drop the same entry wherever a sort put it, so no released key stays in playback.
    RemoveFromOrdered(leaving);
  }
}

void TNoteBuffer::Sort() {
  if (OutputOrder == 3) {
    for (int p = 1; p <= kLast; ++p) Ordered[p] = Held[p];
    return;
  }
  // A bubble sort with strict comparisons, so that equal notes keep their order.
  const bool descending = OutputOrder == 2;
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int p = 1; p < Count; ++p) {
      const std::int32_t here = Ordered[p].Note;
      const std::int32_t next = Ordered[p + 1].Note;
      if (descending ? next > here : next < here) {
        const TNoteEntry moved = Ordered[p];
        Ordered[p] = Ordered[p + 1];
        Ordered[p + 1] = moved;
        swapped = true;
      }
    }
  }
}

void TNoteBuffer::SetOutputOrder(std::int32_t order) {
  OutputOrder = order;
  Sort();
}
