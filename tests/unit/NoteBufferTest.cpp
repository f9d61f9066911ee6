// The held-note buffer: acceptance while full, sorting, releases of duplicate notes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "NoteBuffer.h"

namespace {

using Entry = std::pair<int, int>;  // note, velocity
using Entries = std::vector<Entry>;

// Positions 1 to Count of the playback list, as the sequencer reads them.
Entries Playback(const TNoteBuffer& buffer) {
  Entries list;
  // Positions count from 1, so the loop includes GetCount() itself.
  for (int p = 1; p <= buffer.GetCount(); ++p) list.emplace_back(buffer.GetNote(p), buffer.GetVelocity(p));
  return list;
}

// Reads the held list, which stays in arrival order while sorting rearranges only the playback
// list. Comparing the two shows whether a change reached both.
Entries HeldList(const TNoteBuffer& buffer) {
  Entries list;
  for (int p = 1; p <= buffer.GetCount(); ++p) list.emplace_back(buffer.HeldAt(p).Note, buffer.HeldAt(p).Velocity);
  return list;
}

// Everything past Count reads as note 0, velocity 0 in both lists.
void ExpectTailEmpty(const TNoteBuffer& buffer) {
  // The last position is kCapacity itself, so a full buffer leaves nothing to check here.
  for (int p = buffer.GetCount() + 1; p <= TNoteBuffer::kCapacity; ++p) {
    EXPECT_EQ(buffer.GetNote(p), 0) << "playback position " << p;
    EXPECT_EQ(buffer.GetVelocity(p), 0) << "playback position " << p;
    EXPECT_EQ(buffer.HeldAt(p).Note, 0) << "held position " << p;
    EXPECT_EQ(buffer.HeldAt(p).Velocity, 0) << "held position " << p;
  }
}

// Formats a list for failure messages, such as "60/100 64/90 ". The space after each entry also
// separates the list from text appended to it.
std::string Show(const Entries& list) {
  std::ostringstream out;
  for (const auto& [note, velocity] : list) out << note << "/" << velocity << " ";
  return out.str();
}

void AddAll(TNoteBuffer& buffer, const Entries& notes) {
  for (const auto& [note, velocity] : notes) buffer.AddNote(note, velocity);
}

// Notes 40 to 47 in that order; each velocity tells the note apart from a later copy.
Entries FortyToFortySeven() {
  Entries notes;
  for (int note = 40; note <= 47; ++note) notes.emplace_back(note, note + 10);
  return notes;
}

TEST(NoteBuffer, FirstNoteTakesPositionOne) {
  TNoteBuffer buffer;
  buffer.AddNote(60, 100);
  EXPECT_EQ(buffer.GetCount(), 1);
  EXPECT_EQ(buffer.GetNote(1), 60);
  EXPECT_EQ(buffer.GetVelocity(1), 100);
  EXPECT_EQ(buffer.GetNote(2), 0);
  ExpectTailEmpty(buffer);
}

// One note offered to a full buffer: accepted tells whether it replaces the oldest entry or is
// ignored.
struct FullCase {
  int mode;
  int note;
  bool accepted;
};

TEST(NoteBuffer, FullBufferAcceptsByModeAndTheOldestLeaves) {
  // The buffer holds 40 to 47. Mode 1 refuses a note above the highest held, so 47 enters and 48
  // does not; mode 2 refuses one below the lowest, so 40 enters and 39 does not; mode 3 takes
  // notes on either side.
  const FullCase cases[] = {
      {1, 50, false}, {1, 48, false}, {1, 47, true}, {1, 45, true}, {1, 30, true},
      {2, 39, false}, {2, 40, true},  {2, 44, true}, {2, 90, true},
      {3, 10, true},  {3, 45, true},  {3, 100, true},
      // Modes that never reach the buffer behave like mode 1.
      {0, 50, false}, {0, 45, true},  {7, 50, false}, {-1, 30, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("input mode " + std::to_string(c.mode) + ", new note " + std::to_string(c.note));
    TNoteBuffer buffer;
    AddAll(buffer, FortyToFortySeven());
    buffer.SetInputMode(c.mode);
    buffer.AddNote(c.note, 1);

    // An accepted note pushes out 40/50, the first to arrive, and joins at the end, so the count
    // stays 8. Its velocity of 1 tells a second 45 from the 45/55 already held.
    Entries expected = FortyToFortySeven();
    if (c.accepted) {
      expected.erase(expected.begin());
      expected.emplace_back(c.note, 1);
    }
    EXPECT_EQ(buffer.GetCount(), 8);
    EXPECT_EQ(HeldList(buffer), expected) << "held: " << Show(HeldList(buffer));
    EXPECT_EQ(Playback(buffer), expected) << "playback: " << Show(Playback(buffer));
  }
}

TEST(NoteBuffer, IgnoredNoteStillRestoresArrivalOrder) {
  TNoteBuffer buffer;
  Entries arrival;
  // Notes arrive from high to low, so the sort turns the whole playback list around and a list
  // still sorted cannot pass for one restored to arrival order.
  for (int note = 47; note >= 40; --note) arrival.emplace_back(note, 100);
  AddAll(buffer, arrival);
  buffer.Sort();
  ASSERT_EQ(buffer.GetNote(1), 40);
  buffer.AddNote(50, 1);  // above every held note: ignored in mode 1
  EXPECT_EQ(HeldList(buffer), arrival);
  EXPECT_EQ(Playback(buffer), arrival) << "playback: " << Show(Playback(buffer));
}

struct SortCase {
  int order;
  Entries expected;
};

TEST(NoteBuffer, SortIsStableInEveryOrder) {
  // The two 64s differ only in velocity, which makes their relative order visible. Order 1 sorts
  // upwards, 2 downwards and 3 keeps arrival order; in each, 64/100 stays ahead of 64/80.
  const Entries arrival = {{64, 100}, {60, 90}, {64, 80}};
  const SortCase cases[] = {
      {1, {{60, 90}, {64, 100}, {64, 80}}},
      {2, {{64, 100}, {64, 80}, {60, 90}}},
      {3, {{64, 100}, {60, 90}, {64, 80}}},
      {0, {{60, 90}, {64, 100}, {64, 80}}},  // orders that never reach the buffer sort like 1
      {4, {{60, 90}, {64, 100}, {64, 80}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("output order " + std::to_string(c.order));
    TNoteBuffer buffer;
    buffer.SetOutputOrder(c.order);
    AddAll(buffer, arrival);
    // The output order was set before the notes came, and still they are not sorted in as they
    // arrive; it takes the Sort call below.
    ASSERT_EQ(Playback(buffer), arrival) << "a new note leaves the list in arrival order";
    buffer.Sort();
    EXPECT_EQ(Playback(buffer), c.expected) << "playback: " << Show(Playback(buffer));
    EXPECT_EQ(HeldList(buffer), arrival);
    ExpectTailEmpty(buffer);
  }
}

// One sequence of additions, an optional sort and releases, with the list expected afterwards in
// arrival order (held) and in playback order (playback).
struct ReleaseCase {
  const char* name;
  Entries added;
  int order;  // output order sorted in before the releases; 0 = no sort
  std::vector<int> released;
  Entries held;
  Entries playback;
};

TEST(NoteBuffer, ReleasesRemoveTheSameEntriesFromBothLists) {
  // An entry that slides into a position just freed is passed over by the same release. With
  // 60/100, 64/90, 60/80, 60/70 held, removing the first moves 64/90 into its place; 60/80 is met
  // next and removed, 60/70 slides in and stays. The held list decides this: 60s that are apart
  // there both go, even when sorting has made them neighbours in playback.
  const ReleaseCase cases[] = {
      {"neighbouring duplicates: the earlier one goes", {{60, 100}, {60, 80}}, 0, {60}, {{60, 80}}, {{60, 80}}},
      {"second release of a duplicate", {{60, 100}, {60, 80}}, 0, {60, 60}, {}, {}},
      {"duplicates apart both go", {{60, 100}, {64, 90}, {60, 80}}, 0, {60}, {{64, 90}}, {{64, 90}}},
      {"sorted together, released together", {{60, 100}, {64, 90}, {60, 80}}, 1, {60}, {{64, 90}}, {{64, 90}}},
      {"sorted descending", {{64, 100}, {60, 90}, {64, 80}, {67, 70}}, 2, {64}, {{60, 90}, {67, 70}},
       {{67, 70}, {60, 90}}},
      {"three in a row: first and third go", {{60, 100}, {64, 90}, {60, 80}, {60, 70}}, 1, {60},
       {{64, 90}, {60, 70}}, {{60, 70}, {64, 90}}},
      {"release of a note not held", {{60, 100}, {64, 90}}, 2, {62}, {{60, 100}, {64, 90}}, {{64, 90}, {60, 100}}},
      {"note 0 on an empty buffer", {}, 0, {0}, {}, {}},
      {"note 0 beyond the held notes", {{60, 100}}, 0, {0}, {{60, 100}}, {{60, 100}}},
      {"held note 0 leaves by its release", {{0, 50}, {60, 100}}, 1, {0}, {{60, 100}}, {{60, 100}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + ": added " + Show(c.added) + "sort " + std::to_string(c.order));
    TNoteBuffer buffer;
    AddAll(buffer, c.added);
    // SetOutputOrder sorts at once, so no Sort call is needed, and the releases then work on a
    // playback list whose positions differ from the held ones.
    if (c.order != 0) buffer.SetOutputOrder(c.order);
    for (int note : c.released) buffer.RemoveNote(note);
    EXPECT_EQ(buffer.GetCount(), static_cast<int>(c.held.size()));
    EXPECT_EQ(HeldList(buffer), c.held) << "held: " << Show(HeldList(buffer));
    EXPECT_EQ(Playback(buffer), c.playback) << "playback: " << Show(Playback(buffer));
    ExpectTailEmpty(buffer);
  }
}

// Whatever mix of notes, releases and sorts, the playback list holds exactly the held
// entries; a released key left in it would keep sounding.
TEST(NoteBuffer, PlaybackAlwaysHoldsExactlyTheHeldNotes) {
  // The fixed seed gives the same sequence of steps on every run, so a failure can be repeated.
  std::mt19937 random(20240611);
  for (int run = 0; run < 200; ++run) {
    TNoteBuffer buffer;
    std::ostringstream log;
    for (int step = 0; step < 40; ++step) {
      // Values 2 and 3 both lead to the last branch, so about half the steps change the order,
      // between additions and releases.
      const int action = static_cast<int>(random() % 4);
      const int note = 58 + static_cast<int>(random() % 5);  // few notes: many duplicates
      if (action == 0) {
        const int velocity = 1 + static_cast<int>(random() % 127);
        buffer.AddNote(note, velocity);
        log << "add " << note << "/" << velocity << "; ";
      } else if (action == 1) {
        buffer.RemoveNote(note);
        log << "release " << note << "; ";
      } else {
        const int order = 1 + static_cast<int>(random() % 3);
        buffer.SetInputMode(order);
        buffer.SetOutputOrder(order);
        log << "order " << order << "; ";
      }
      // The two lists may differ in order, so copies are sorted before comparing. Velocity is part
      // of each entry, so removing the wrong one of two equal notes is caught too.
      Entries held = HeldList(buffer);
      Entries playback = Playback(buffer);
      std::sort(held.begin(), held.end());
      std::sort(playback.begin(), playback.end());
      // ASSERT leaves the test at the first mismatch, so the log ends with the step that caused
      // it.
      ASSERT_EQ(playback, held) << log.str();
      ASSERT_GE(buffer.GetCount(), 0) << log.str();
      for (int p = buffer.GetCount() + 1; p <= TNoteBuffer::kCapacity; ++p)
        ASSERT_EQ(buffer.GetNote(p), 0) << "position " << p << " after " << log.str();
    }
  }
}

TEST(NoteBuffer, SortedListAgreesAgainAfterAddOrOrderThree) {
  TNoteBuffer buffer;
  AddAll(buffer, {{64, 100}, {60, 90}, {62, 80}});
  buffer.Sort();
  // 60 is second in the held list but first in playback, so the release has to close a gap at a
  // different position in each. Order 3 then rebuilds arrival order from what is left, 64 before
  // 62.
  buffer.RemoveNote(60);
  EXPECT_EQ(Playback(buffer), (Entries{{62, 80}, {64, 100}}));
  buffer.SetOutputOrder(3);
  EXPECT_EQ(Playback(buffer), (Entries{{64, 100}, {62, 80}}));
}

TEST(NoteBuffer, SetOutputOrderResortsAtOnceAndSetInputModeTouchesNothing) {
  TNoteBuffer buffer;
  AddAll(buffer, {{60, 100}, {64, 90}});
  buffer.SetOutputOrder(2);
  EXPECT_EQ(buffer.GetOutputOrder(), 2);
  EXPECT_EQ(Playback(buffer), (Entries{{64, 90}, {60, 100}}));
  // Mode 1 is the starting value and comes last, so each call really changes the mode.
  for (int mode : {2, 3, 1}) {
    buffer.SetInputMode(mode);
    EXPECT_EQ(buffer.GetInputMode(), mode);
    EXPECT_EQ(Playback(buffer), (Entries{{64, 90}, {60, 100}})) << "input mode " << mode;
    EXPECT_EQ(HeldList(buffer), (Entries{{60, 100}, {64, 90}})) << "input mode " << mode;
  }
  buffer.SetOutputOrder(1);
  EXPECT_EQ(Playback(buffer), (Entries{{60, 100}, {64, 90}}));
}

TEST(NoteBuffer, ClearEmptiesBothListsAndResetsModeAndOrder) {
  TNoteBuffer buffer;
  // A full buffer with mode and order both moved off 1 makes anything that Clear leaves behind
  // visible.
  AddAll(buffer, FortyToFortySeven());
  buffer.SetInputMode(3);
  buffer.SetOutputOrder(2);
  buffer.Clear();
  EXPECT_EQ(buffer.GetCount(), 0);
  EXPECT_EQ(buffer.GetInputMode(), 1);
  EXPECT_EQ(buffer.GetOutputOrder(), 1);
  ExpectTailEmpty(buffer);
  // The first note after Clear must land in position 1 again, with nothing old behind it.
  buffer.AddNote(70, 5);
  EXPECT_EQ(Playback(buffer), (Entries{{70, 5}}));
  ExpectTailEmpty(buffer);
}

}  // namespace
