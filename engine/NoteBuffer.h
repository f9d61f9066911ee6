// The held-note buffer: up to eight held notes in arrival order (Held) and the playback
// list in the chosen output order (Ordered). Audio thread only; fixed storage, no
// allocation.
#pragma once

#include <cstdint>

struct TNoteEntry {
  std::int32_t Note = 0;
  std::int32_t Velocity = 0;
};

class TNoteBuffer {
 public:
  static constexpr int kCapacity = 8;

  TNoteBuffer();

  void Clear();
  // A ninth note is ignored or displaces the oldest one, by the input mode; the playback
  // list is left in arrival order until the next Sort.
  void AddNote(std::int32_t note, std::int32_t velocity);
  void RemoveNote(std::int32_t note);
  void Sort();

  // Positions count from 1; 1 to 8 is the caller's limit.
  std::int32_t GetNote(int position) const { return Ordered[position].Note; }
  std::int32_t GetVelocity(int position) const { return Ordered[position].Velocity; }

  // Modes and orders are 1 to 3; any other value behaves like 1.
  void SetInputMode(std::int32_t mode) { InputMode = mode; }
  std::int32_t GetInputMode() const { return InputMode; }
  void SetOutputOrder(std::int32_t order);
  std::int32_t GetOutputOrder() const { return OutputOrder; }

  std::int32_t GetCount() const { return Count; }
  // Held notes in arrival order, position 1 to 8.
  const TNoteEntry& HeldAt(int position) const { return Held[position]; }

 private:
  bool Accepts(std::int32_t note) const;
  void RemoveFromOrdered(const TNoteEntry& entry);

  // Index 0 is unused so that positions read as in the lists' own numbering, 1 to 9;
  // position 9 stays zero so that moving entries down always empties position 8.
  TNoteEntry Held[kCapacity + 2];
  TNoteEntry Ordered[kCapacity + 2];
  std::int32_t Count = 0;
  std::int32_t InputMode = 1;
  std::int32_t OutputOrder = 1;
};
