// MIDI through the effect as a host sees it: when queued input falls due, what is passed
// on, what the outgoing records hold, and malformed event lists.
#include <climits>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <ostream>
#include <vector>

#include "AllocationCounter.h"
#include "../../engine/ParameterTable.h"
#include "HostFixture.h"
#include "TestHost.h"

namespace {

struct Bytes {
  int status;
  int data1;
  int data2;
  bool operator==(const Bytes&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Bytes& b) {
  return out << "{0x" << std::hex << b.status << std::dec << ", " << b.data1 << ", " << b.data2 << "}";
}

struct Timed {
  std::int64_t sample;
  Bytes bytes;
  bool operator==(const Timed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Timed& t) { return out << "sample " << t.sample << " " << t.bytes; }

VstMidiEvent Event(Bytes b, VstInt32 offset = 0) {
  return mhost::Host::Midi(static_cast<std::uint8_t>(b.status), static_cast<std::uint8_t>(b.data1),
                           static_cast<std::uint8_t>(b.data2), offset);
}

Bytes BytesOf(const VstMidiEvent& e) {
  return {static_cast<std::uint8_t>(e.midiData[0]), static_cast<std::uint8_t>(e.midiData[1]),
          static_cast<std::uint8_t>(e.midiData[2])};
}

// 251 distinct note-offs: channel and note together count 0 to 250.
Bytes NumberedNoteOff(int i) { return {0x80 + i / 128, i % 128, 64}; }

using testhost::Entry;
using testhost::EventList;

class MidiTest : public HostTest {
 protected:
  std::vector<Bytes> Received() const {
    std::vector<Bytes> out;
    for (const auto& m : host->MidiReceived()) out.push_back(BytesOf(m.event));
    return out;
  }

  // What left, with the sample at which it left (exact when run in 1-sample blocks).
  std::vector<Timed> ReceivedTimed() const {
    std::vector<Timed> out;
    for (const auto& m : host->MidiReceived()) out.push_back({m.atSample, BytesOf(m.event)});
    return out;
  }

  void Send(const std::vector<Bytes>& messages, VstInt32 offset = 0) {
    std::vector<VstMidiEvent> events;
    for (const Bytes& b : messages) events.push_back(Event(b, offset));
    ASSERT_EQ(host->SendEvents(events), 1);
  }
};

TEST_F(MidiTest, EventFallsDueOneSampleAheadOfItsOffset) {
  struct Case {
    VstInt32 offset;
    std::int64_t sample;
  };
  const Case cases[] = {{0, 0}, {1, 0}, {2, 1}, {5, 4}, {511, 510}};
  std::vector<VstMidiEvent> events;
  std::vector<Timed> expected;
  for (int i = 0; i < static_cast<int>(std::size(cases)); ++i) {
    events.push_back(Event({0x80, i, 64}, cases[i].offset));
    expected.push_back({cases[i].sample, {0x80, i, 64}});
  }
  host->SendEvents(events);
  host->RunSamples(520);
  // Offsets 0 and 1 fall due together and leave in the order they came.
  EXPECT_EQ(ReceivedTimed(), expected);
}

TEST_F(MidiTest, CountdownGoesOnInTheFollowingBlock) {
  Send({{0x80, 60, 64}}, 600);
  host->ProcessReplacing(512);
  EXPECT_TRUE(Received().empty());
  host->RunSamples(512);  // the second block, sample by sample
  EXPECT_EQ(ReceivedTimed(), (std::vector<Timed>{{512 + 87, {0x80, 60, 64}}}));
}

TEST_F(MidiTest, PendingEventsSurviveSuspendAndResume) {
  Send({{0x80, 60, 64}}, 10);
  host->RunSamples(3);
  host->Dispatch(effMainsChanged, 0, 0);
  host->Dispatch(effMainsChanged, 0, 1);
  host->RunSamples(10);
  EXPECT_EQ(ReceivedTimed(), (std::vector<Timed>{{9, {0x80, 60, 64}}}));
}

TEST_F(MidiTest, AtMost250EventsWaitAndTheRestAreDropped) {
  std::vector<Bytes> messages;
  for (int i = 0; i < 251; ++i) messages.push_back(NumberedNoteOff(i));
  Send(messages);
  host->RunSamples(1);
  std::vector<Bytes> first250(messages.begin(), messages.end() - 1);
  EXPECT_EQ(Received(), first250);

  // Once handled, the slots take events again.
  host->ClearRecords();
  Send({{0x80, 1, 2}});
  host->RunSamples(1);
  EXPECT_EQ(Received(), (std::vector<Bytes>{{0x80, 1, 2}}));
}

TEST_F(MidiTest, WhileTheQueueIsFullLaterDeliveriesAreDropped) {
  std::vector<Bytes> messages;
  for (int i = 0; i < 250; ++i) messages.push_back(NumberedNoteOff(i));
  Send(messages, 3);
  Send({{0x8F, 1, 1}});  // no room: dropped although it would fall due first
  host->RunSamples(3);
  EXPECT_EQ(Received(), messages);
  Send({{0x8F, 2, 2}});
  host->RunSamples(1);
  EXPECT_EQ(ReceivedTimed().back(), (Timed{3, {0x8F, 2, 2}}));
}

TEST(MidiNotes, NoteOnsStayNoteOffsLeaveUnchanged) {
  struct Case {
    Bytes in;
    std::vector<Bytes> out;
  };
  const Case cases[] = {
      {{0x90, 60, 100}, {}},
      {{0x90, 0xBC, 100}, {}},
      {{0x90, 60, 0}, {{0x80, 60, 0}}},
      {{0x9F, 60, 0x80}, {{0x8F, 60, 0}}},  // velocity 0x80 is 0 modulo 128
      {{0x81, 60, 64}, {{0x81, 60, 64}}},   // also when 60 is not held
      {{0x85, 0xBC, 0xC0}, {{0x85, 60, 64}}},
  };
  for (const Case& c : cases) {
    mhost::Host host(PluginPath());
    ASSERT_TRUE(host.Create());
    host.SendEvents({Event(c.in)});
    host.RunSamples(2);
    std::vector<Bytes> out;
    for (const auto& m : host.MidiReceived()) out.push_back(BytesOf(m.event));
    EXPECT_EQ(out, c.out) << "in " << c.in;
  }
}

TEST(MidiNotes, ReleaseOfAHeldNoteLeaves) {
  mhost::Host host(PluginPath());
  ASSERT_TRUE(host.Create());
  host.SendEvents({Event({0x90, 60, 100}), Event({0x90, 60, 0}, 3)});
  host.RunSamples(5);
  ASSERT_EQ(host.MidiReceived().size(), 1u);
  EXPECT_EQ(BytesOf(host.MidiReceived()[0].event), (Bytes{0x80, 60, 0}));
  EXPECT_EQ(host.MidiReceived()[0].atSample, 2);
}

// Note-offs leave whatever parameter 1 says; the other channel messages only while it is
// above 0, keeping channel and data (the two-byte ones with data 2 as 0).
TEST(MidiChannelMessages, PassOnWhileParameter1IsAbove0) {
  struct Case {
    Bytes in;
    Bytes out;
    bool note;
  };
  const Case messages[] = {
      {{0xA1, 60, 30}, {0xA1, 60, 30}, false},  {{0xB3, 7, 100}, {0xB3, 7, 100}, false},
      {{0xB3, 0x87, 0xE4}, {0xB3, 7, 100}, false}, {{0xC2, 5, 77}, {0xC2, 5, 0}, false},
      {{0xD0, 40, 99}, {0xD0, 40, 0}, false},  {{0xE5, 0, 64}, {0xE5, 0, 64}, false},
      {{0xEF, 0x7F, 0x7F}, {0xEF, 0x7F, 0x7F}, false}, {{0x80, 60, 64}, {0x80, 60, 64}, true},
  };
  for (float p1 : {0.f, 1e-6f, 0.1f, 0.5f, 1.f}) {
    mhost::Host host(PluginPath());
    ASSERT_TRUE(host.Create());
    host.SetParameter(kOutputOrder, p1);
    std::vector<VstMidiEvent> events;
    std::vector<Bytes> expected;
    for (const Case& m : messages) {
      events.push_back(Event(m.in));
      if (m.note || p1 > 0) expected.push_back(m.out);
    }
    host.SendEvents(events);
    host.RunSamples(1);
    std::vector<Bytes> out;
    for (const auto& m : host.MidiReceived()) out.push_back(BytesOf(m.event));
    EXPECT_EQ(out, expected) << "parameter 1 at " << p1;
  }
}

TEST_F(MidiTest, Parameter1CountsWhenTheEventFallsDue) {
  host->SetParameter(kOutputOrder, 0);
  Send({{0xB3, 7, 100}}, 5);  // due at sample 4
  host->RunSamples(2);
  Send({{0xB4, 7, 100}}, 5);  // due at sample 6
  host->RunSamples(1);
  host->SetParameter(kOutputOrder, 1);
  host->RunSamples(2);
  host->SetParameter(kOutputOrder, 0);
  host->RunSamples(10);
  EXPECT_EQ(ReceivedTimed(), (std::vector<Timed>{{4, {0xB3, 7, 100}}}));
}

TEST_F(MidiTest, SystemAndStatuslessBytesAreDroppedAndFreeTheirSlots) {
  host->SetParameter(kOutputOrder, 1);
  const int statuses[] = {0xF8, 0xF0, 0xF7, 0xF2, 0xFF, 0x00, 0x3C, 0x7F};
  std::vector<Bytes> junk;
  for (int i = 0; i < 250; ++i) junk.push_back({statuses[i % std::size(statuses)], 60, 64});
  Send(junk);
  host->RunSamples(1);
  EXPECT_TRUE(Received().empty());
  // All 250 slots are free again.
  std::vector<Bytes> messages;
  for (int i = 0; i < 250; ++i) messages.push_back(NumberedNoteOff(i));
  Send(messages);
  host->RunSamples(1);
  EXPECT_EQ(Received(), messages);
}

// Whatever the incoming record held, an outgoing one differs from the all-zero record
// only in type, byteSize and the three message bytes, and comes as a one-event list.
TEST_F(MidiTest, OutgoingRecordsCarryTheFixedFields) {
  host->SetParameter(kOutputOrder, 1);
  std::vector<VstMidiEvent> events;
  for (Bytes b : {Bytes{0x80, 60, 64}, Bytes{0x90, 61, 0}, Bytes{0xB3, 7, 100}, Bytes{0xC2, 5, 9}}) {
    VstMidiEvent e = Event(b, 2);
    e.byteSize = 32;
    e.flags = 1;
    e.noteLength = 480;
    e.noteOffset = 7;
    e.midiData[3] = 0x55;
    e.detune = -12;
    e.noteOffVelocity = 33;
    e.reserved1 = 1;
    e.reserved2 = 2;
    events.push_back(e);
  }
  host->SendEvents(events);
  host->RunSamples(3);
  const auto received = host->MidiReceived();
  ASSERT_EQ(received.size(), 4u);
  for (const auto& m : received) {
    const VstMidiEvent& e = m.event;
    SCOPED_TRACE(::testing::Message() << BytesOf(e));
    EXPECT_EQ(m.listSize, 1);
    EXPECT_EQ(e.type, kVstMidiType);
    EXPECT_EQ(e.byteSize, 24);
    EXPECT_EQ(e.deltaFrames, 0);
    EXPECT_EQ(e.flags, 0);
    EXPECT_EQ(e.noteLength, 0);
    EXPECT_EQ(e.noteOffset, 0);
    EXPECT_EQ(e.midiData[3], 0);
    EXPECT_EQ(e.detune, 0);
    EXPECT_EQ(e.noteOffVelocity, 0);
    EXPECT_EQ(e.reserved1, 0);
    EXPECT_EQ(e.reserved2, 0);
  }
}

// A negative offset falls due at the first sample, like 0; -99 must not leave a counted
// event in a slot that looks free.
TEST_F(MidiTest, NegativeOffsetsFallDueAtTheFirstSample) {
  const VstInt32 offsets[] = {-1, -99, -100, INT_MIN};
  std::vector<VstMidiEvent> events;
  std::vector<Timed> expected;
  for (int i = 0; i < static_cast<int>(std::size(offsets)); ++i) {
    events.push_back(Event({0x80, i, 64}, offsets[i]));
    expected.push_back({0, {0x80, i, 64}});
  }
  events.push_back(Event({0x80, 100, 64}, 3));
  expected.push_back({2, {0x80, 100, 64}});
  host->SendEvents(events);
  host->RunSamples(4);
  EXPECT_EQ(ReceivedTimed(), expected);

  host->ClearRecords();
  std::vector<Bytes> messages;
  for (int i = 0; i < 250; ++i) messages.push_back(NumberedNoteOff(i));
  Send(messages, -99);
  host->RunSamples(1);
  EXPECT_EQ(Received(), messages);
  host->ClearRecords();
  Send({{0x80, 1, 2}}, 1);  // nothing is left counted: there is room again
  host->RunSamples(1);
  EXPECT_EQ(Received(), (std::vector<Bytes>{{0x80, 1, 2}}));
}

TEST_F(MidiTest, EmptyAndMalformedListsAreIgnored) {
  EXPECT_EQ(host->SendEventList(nullptr), 1);
  VstMidiEvent noteOff = Event({0x80, 60, 64});
  for (VstInt32 count : {0, -1, INT_MIN}) {
    EventList list({Entry(noteOff)});
    list.List()->numEvents = count;
    EXPECT_EQ(host->SendEventList(list.List()), 1) << "numEvents " << count;
  }
  host->RunSamples(2);
  EXPECT_TRUE(Received().empty());
}

// Entries that are not MIDI are read no further than their type: each of these short
// records is only as long as that (the address sanitizer build catches a longer read).
TEST_F(MidiTest, NullAndNonMidiEntriesTakeNoSlot) {
  auto sysex = std::make_unique<VstInt32[]>(1);
  sysex[0] = kVstSysExType;
  auto unknown = std::make_unique<VstInt32[]>(1);
  unknown[0] = 99;
  VstMidiEvent first = Event({0x80, 60, 64});
  VstMidiEvent second = Event({0x81, 61, 65});
  EventList list({Entry(first), nullptr, reinterpret_cast<VstEvent*>(sysex.get()),
                  reinterpret_cast<VstEvent*>(unknown.get()), Entry(second)});
  EXPECT_EQ(host->SendEventList(list.List()), 1);
  host->RunSamples(1);
  EXPECT_EQ(Received(), (std::vector<Bytes>{{0x80, 60, 64}, {0x81, 61, 65}}));
}

// The host may reuse or free its records as soon as the delivery returns.
TEST_F(MidiTest, DeliveredRecordsAreCopied) {
  auto record = std::make_unique<VstMidiEvent>(Event({0x80, 60, 64}, 2));
  {
    EventList list({Entry(*record)});
    host->SendEventList(list.List());
  }
  std::memset(record.get(), 0xFF, sizeof *record);
  record.reset();
  host->RunSamples(3);
  EXPECT_EQ(ReceivedTimed(), (std::vector<Timed>{{1, {0x80, 60, 64}}}));
}

// The test host records into fixed storage, so that only the plug-in's allocations are
// counted on the processing thread.
TEST(AudioPath, AllocatesNothing) {
  if (!alloccount::Available()) GTEST_SKIP() << "allocation counting needs glibc and no sanitizer allocator";
  mhost::Library library(PluginPath());
  ASSERT_TRUE(library.Loaded()) << library.Error();
  auto host = std::make_unique<testhost::TestHost>();
  AEffect* effect = host->Create(library.Entry());
  ASSERT_NE(effect, nullptr);
  host->answerTime = true;
  host->time.tempo = 120;
  host->time.sampleRate = 44100;
  host->time.flags = kVstTempoValid | kVstPpqPosValid | kVstTransportPlaying;
  effect->setParameter(effect, kSync, 0.125f);  // short steps: many note-ons and note-offs
  effect->setParameter(effect, kSyncOnOff, 1);
  for (int step = 1; step <= 8; ++step) effect->setParameter(effect, MatrixIndex(1, step), 1);

  // Everything the host hands over is made before counting starts.
  VstMidiEvent noteOns[] = {Event({0x90, 60, 100}, 5), Event({0x90, 64, 90}, 300)};
  VstMidiEvent others[] = {Event({0x80, 64, 0}, 7), Event({0xB0, 7, 100}, 8), Event({0xE0, 0, 64}, 9),
                           Event({0xF8, 0, 0}, 10), Event({0x90, 64, 90}, 700)};
  auto sysex = std::make_unique<VstInt32[]>(1);
  sysex[0] = kVstSysExType;
  EventList first({Entry(noteOns[0]), Entry(noteOns[1])});
  EventList second({Entry(others[0]), Entry(others[1]), Entry(others[2]), Entry(others[3]), Entry(others[4]),
                    reinterpret_cast<VstEvent*>(sysex.get()), nullptr});
  constexpr VstInt32 kFrames = 512;
  for (auto& channel : host->Input) channel.fill(0.25f);

  long allocations = 0, releases = 0;
  {
    alloccount::CountingScope counting;
    for (int block = 0; block < 200; ++block) {
      if (block % 20 == 0) host->Deliver(first.List());
      if (block % 20 == 10) host->Deliver(second.List());
      if (block == 50) effect->setParameter(effect, kOutputOrder, 1);  // pass channel messages on
      host->Run(kFrames, block % 50 != 49);
      host->time.samplePos += kFrames;
      host->time.ppqPos = host->time.samplePos / 22050.0;
    }
    allocations = counting.Allocations();
    releases = counting.Releases();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(releases, 0);
  const auto played = static_cast<int>(host->NoteOns().size());
  EXPECT_GT(played, 0) << "the sequencer played nothing: the test covers too little";
  EXPECT_GT(host->MidiCount(), played);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
}

// With the editor open every parameter and program change also fills the editor's copy of
// the values, on the thread that made the change, which may be the audio thread.
TEST(AudioPath, ChangesWithTheEditorOpenAllocateNothing) {
  if (!alloccount::Available()) GTEST_SKIP() << "allocation counting needs glibc and no sanitizer allocator";
  mhost::Library library(PluginPath());
  ASSERT_TRUE(library.Loaded()) << library.Error();
  auto host = std::make_unique<testhost::TestHost>();
  AEffect* effect = host->Create(library.Entry());
  ASSERT_NE(effect, nullptr);
  // No parent window: the editor's window exists without a native one.
  ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0), 1);
  long allocations = 0, releases = 0;
  {
    alloccount::CountingScope counting;
    for (int round = 0; round < 500; ++round) {
      effect->setParameter(effect, round % kNumParams, (round % 11) / 10.f);
      if (round % 50 == 0) effect->dispatcher(effect, effSetProgram, 0, round / 50, nullptr, 0);
    }
    allocations = counting.Allocations();
    releases = counting.Releases();
  }
  EXPECT_EQ(allocations, 0);
  EXPECT_EQ(releases, 0);
  effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
}

// The counter itself: without this the tests above could pass by counting nothing.
TEST(AudioPath, AllocationCounterSeesThePluginsAllocations) {
  if (!alloccount::Available()) GTEST_SKIP() << "allocation counting needs glibc and no sanitizer allocator";
  mhost::Library library(PluginPath());
  ASSERT_TRUE(library.Loaded()) << library.Error();
  testhost::TestHost host;
  alloccount::CountingScope counting;
  AEffect* effect = host.Create(library.Entry());  // creation takes all the memory
  ASSERT_NE(effect, nullptr);
  EXPECT_GE(counting.Allocations(), 251);  // the event records alone
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0);
  EXPECT_GT(counting.Releases(), 0);
}

}  // namespace
