// The input queue seen from inside: slots, the pending count, the activity flags and the
// held notes, sample by sample.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <vector>

#include "TestHost.h"
#include "uPlugin.h"

namespace {

using testhost::Midi;
using testhost::Sent;

// The host is declared before the plugin, so it is built first and destroyed last, and outlives
// the effect attached to it.
class MidiQueue : public ::testing::Test {
 protected:
  MidiQueue() { host.Attach(plugin.getAeffect()); }

  VstInt32 Deliver(const std::vector<VstMidiEvent>& events) { return static_cast<VstInt32>(host.Deliver(events)); }

  // One sample; answers whether it set MidiInActivity (cleared before, as the editor does).
  bool RunSample() {
    // Cleared first, so that a 1 afterwards can only come from this sample.
    plugin.MidiInActivity.store(0);
    host.Run(1);
    return plugin.MidiInActivity.load() == 1;
  }

  void Run(int samples) {
    for (int i = 0; i < samples; ++i) RunSample();
  }

  std::vector<int> HeldNotes() const {
    std::vector<int> notes;
    // Positions in the held list count from 1 up to and including GetCount().
    for (int p = 1; p <= plugin.HeldNotes->GetCount(); ++p) notes.push_back(plugin.HeldNotes->HeldAt(p).Note);
    return notes;
  }

  testhost::TestHost host;
  APlugin plugin{testhost::TestHost::Callback};
};

TEST_F(MidiQueue, EventsTakeSlotsInListOrderAndThe251stIsDropped) {
  std::vector<VstMidiEvent> events;
  // Each event gets its own status and data byte, so a slot's content tells which event it holds:
  // i = 130 gives 0x81 and 2. The last, i = 250, finds all 250 slots taken, and the call still
  // returns 1.
  for (int i = 0; i < 251; ++i) events.push_back(Midi(0x80 + i / 128, i % 128, 1, 3));
  EXPECT_EQ(Deliver(events), 1);
  EXPECT_EQ(plugin.PendingCount, 250);
  for (int slot = 1; slot <= 250; ++slot) {
    const VstMidiEvent& e = *plugin.EventPool[slot];
    int i = slot - 1;
    EXPECT_EQ(e.deltaFrames, 3) << "slot " << slot;
    EXPECT_EQ(static_cast<std::uint8_t>(e.midiData[0]), 0x80 + i / 128) << "slot " << slot;
    EXPECT_EQ(e.midiData[1], i % 128) << "slot " << slot;
  }
  // An offset of 3 falls to 2, 1 and 0, so the events leave on the third sample.
  Run(3);
  EXPECT_EQ(plugin.PendingCount, 0);
  EXPECT_EQ(host.Midi().size(), 250u);
  for (int slot = 1; slot <= 250; ++slot) EXPECT_EQ(plugin.EventPool[slot]->deltaFrames, kFreeSlot) << "slot " << slot;
}

// A later event may take a slot freed by an earlier one; events due together then leave
// in slot order, not in the order they came.
TEST_F(MidiQueue, LowestFreeSlotIsTakenAndDueEventsLeaveInSlotOrder) {
  // After one sample event 1 has left slot 1 and the other two stand at 9. Event 4 arrives with
  // offset 9 and takes slot 1, so all three reach 0 on sample 9, and 4 leaves ahead of 2 and 3
  // although it came last.
  Deliver({Midi(0x80, 1, 0, 0), Midi(0x80, 2, 0, 10), Midi(0x80, 3, 0, 10)});
  Run(1);
  EXPECT_EQ(plugin.EventPool[1]->deltaFrames, kFreeSlot);
  Deliver({Midi(0x80, 4, 0, 9)});
  EXPECT_EQ(plugin.EventPool[1]->midiData[1], 4);
  EXPECT_EQ(plugin.PendingCount, 3);
  Run(12);
  EXPECT_EQ(host.Midi(), (std::vector<Sent>{{0, 0x80, 1, 0}, {9, 0x80, 4, 0}, {9, 0x80, 2, 0}, {9, 0x80, 3, 0}}));
}

TEST_F(MidiQueue, MidiInActivityMarksEverySampleThatBeginsWithPendingInput) {
  Deliver({Midi(0x80, 60, 64, 600)});
  EXPECT_EQ(plugin.MidiInActivity.load(), 0) << "queueing alone sets nothing";
  std::vector<int> wrong;
  for (int n = 0; n < 1024; ++n) {
    // The offset of 600 falls by one on each sample and reaches 0 on sample 599. That sample still
    // counts, since the event was pending when it began; sample 600 begins with an empty queue.
    bool expected = n <= 599;  // all 512 of the first block, 0 to 87 of the second
    if (RunSample() != expected) wrong.push_back(n);
    if (n == 511) {
      EXPECT_EQ(plugin.PendingCount, 1);
      // 512 samples have run, and 600 - 512 = 88.
      EXPECT_EQ(plugin.EventPool[1]->deltaFrames, 88) << "the slot stays taken across the block";
    }
  }
  // The streamed text is evaluated only when the expectation fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(wrong.empty()) << "samples with the wrong flag, first " << wrong.front() << ", " << wrong.size()
                             << " in all";
  EXPECT_EQ(host.Midi(), (std::vector<Sent>{{599, 0x80, 60, 64}}));
  EXPECT_EQ(plugin.PendingCount, 0);
}

TEST_F(MidiQueue, NoteOnsAreHeldAndNoteOffsReleaseAfterLeaving) {
  // Note-ons are taken into the held notes and not passed on, whatever their channel: 0x91 adds 64
  // just as 0x90 adds 60. MidiOutActivity stays 0 because nothing leaves.
  Deliver({Midi(0x90, 60, 100), Midi(0x90, 0xBE, 0xE4), Midi(0x91, 64, 1)});
  Run(1);
  EXPECT_TRUE(host.Midi().empty());
  EXPECT_EQ(plugin.MidiOutActivity.load(), 0);
  EXPECT_EQ(HeldNotes(), (std::vector<int>{60, 62, 64}));
  EXPECT_EQ(plugin.HeldNotes->HeldAt(2).Velocity, 100) << "0xBE, 0xE4 are 62, 100 modulo 128";

  Deliver({Midi(0x90, 60, 0x80)});  // velocity 0 modulo 128: a release
  Run(1);
  // The release leaves as a plain note-off, 0x80 with velocity 0, stamped 1 because one sample ran
  // before it.
  EXPECT_EQ(host.Midi(), (std::vector<Sent>{{1, 0x80, 60, 0}}));
  EXPECT_EQ(plugin.MidiOutActivity.load(), 1);
  EXPECT_EQ(HeldNotes(), (std::vector<int>{62, 64}));

  plugin.MidiOutActivity.store(0);
  // The note-off on another channel, 0x8A, still releases 62, which came in on 0x90. The one for
  // 77 is sent on although it releases nothing, and it is last in the output because it sits in
  // the higher slot.
  Deliver({Midi(0x8A, 62, 30), Midi(0x80, 77, 0)});  // 77 is not held
  Run(1);
  EXPECT_EQ(host.Midi().back(), (Sent{2, 0x80, 77, 0}));
  EXPECT_EQ(plugin.MidiOutActivity.load(), 1);
  EXPECT_EQ(HeldNotes(), (std::vector<int>{64}));
}

TEST_F(MidiQueue, PassedOnChannelMessagesLeaveMidiOutActivityAlone) {
  plugin.setParameter(kOutputOrder, 1);
  Deliver({Midi(0xA0, 60, 30), Midi(0xB0, 7, 100), Midi(0xC0, 5, 0), Midi(0xD0, 40, 0), Midi(0xE0, 0, 64)});
  Run(1);
  EXPECT_EQ(host.Midi().size(), 5u);
  EXPECT_EQ(plugin.MidiOutActivity.load(), 0);
}

TEST_F(MidiQueue, SystemAndStatuslessEventsFreeTheirSlots) {
  plugin.setParameter(kOutputOrder, 1);
  // Two system messages and two events whose first byte is below 0x80. They take slots like the
  // rest and must be counted out again without being sent or held, or the queue would slowly fill
  // up.
  Deliver({Midi(0xF8, 0, 0), Midi(0xF0, 1, 2), Midi(0x3C, 100, 0), Midi(0x00, 0, 0)});
  EXPECT_EQ(plugin.PendingCount, 4);
  Run(1);
  EXPECT_EQ(plugin.PendingCount, 0);
  for (int slot = 1; slot <= 4; ++slot) EXPECT_EQ(plugin.EventPool[slot]->deltaFrames, kFreeSlot) << "slot " << slot;
  EXPECT_TRUE(host.Midi().empty());
  EXPECT_TRUE(HeldNotes().empty());
}

TEST_F(MidiQueue, NegativeOffsetsBecomeDueAtOnce) {
  // A stored negative offset would never come due, as the countdown handles a slot only at 0, and
  // a stored kFreeSlot would make a counted slot look free. All three are therefore raised to 0 on
  // entry.
  Deliver({Midi(0x80, 1, 0, -1), Midi(0x80, 2, 0, kFreeSlot), Midi(0x80, 3, 0, INT_MIN)});
  EXPECT_EQ(plugin.PendingCount, 3);
  for (int slot = 1; slot <= 3; ++slot) EXPECT_EQ(plugin.EventPool[slot]->deltaFrames, 0) << "slot " << slot;
  Run(1);
  EXPECT_EQ(plugin.PendingCount, 0);
  EXPECT_EQ(host.Midi().size(), 3u);
}

TEST_F(MidiQueue, OnlyMidiEntriesTakeSlots) {
  // This entry has room for the type field alone, so nothing past the type may be read before the
  // entry is turned down.
  VstInt32 sysex[1] = {kVstSysExType};
  VstMidiEvent note = Midi(0x90, 60, 100);
  testhost::EventList entries({nullptr, reinterpret_cast<VstEvent*>(sysex), testhost::Entry(note)});
  VstEvents* list = entries.List();
  EXPECT_EQ(plugin.processEvents(list), 1);
  EXPECT_EQ(plugin.PendingCount, 1);
  EXPECT_EQ(plugin.EventPool[1]->midiData[1], 60);
  EXPECT_EQ(plugin.EventPool[2]->deltaFrames, kFreeSlot);

  // A negative count and a null list queue nothing, so the note from the first call stays the only
  // pending event.
  list->numEvents = -3;
  EXPECT_EQ(plugin.processEvents(list), 1);
  EXPECT_EQ(plugin.processEvents(nullptr), 1);
  EXPECT_EQ(plugin.PendingCount, 1);
}

}  // namespace
