// A coverage-guided fuzz target: each input is a sequence of host calls on a fresh effect
// of the built plug-in, loaded through the project's host. Every byte string is a valid
// input: a command byte picks the call, the bytes after it its arguments (a missing byte
// reads as 0). Commands, by the command byte modulo 9:
//   0 events      count, then per event: kind, offset selector (+ 4 bytes), 4 MIDI bytes
//   1 time        answer and advance bits, flags (4 bytes), tempo, rate, position, sample
//                 position (each a selector, + 8 bytes for a raw double)
//   2 parameter   index selector (+ 4 bytes), value selector (+ 4 bytes for raw bits)
//   3 program     selector (+ 4 bytes)
//   4 name        length, then that many bytes: the current program's new name
//   5 block       size selector (+ 2 bytes), mode bits, input kind
//   6 mains       value byte: suspend (0) or resume
//   7 query       query row, index selector (+ 4 bytes): a text query into a fenced buffer
//   8 settings    sample rate (4 bytes of float bits) and block size (4 bytes) set by the host
// After every block the audio and the current step are checked; at the end every message,
// every stored value, and (when the queue and the hold-off end soon enough) that every
// note the sequencer turned on got its note-off. A broken invariant aborts with its text.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "GuardedBuffer.h"
#include "Invariants.h"
#include "PluginHost.h"
#include "TextQueries.h"

namespace {

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool Done() const { return position_ >= size_; }

  template <typename T>
  T Take() {
    T value{};
    unsigned char bytes[sizeof(T)] = {};
    for (std::size_t i = 0; i < sizeof(T) && position_ < size_; ++i) bytes[i] = data_[position_++];
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }

  std::uint8_t Byte() { return Take<std::uint8_t>(); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t position_ = 0;
};

void Fail(const std::string& what) {
  std::fprintf(stderr, "invariant broken: %s\n", what.c_str());
  std::abort();
}

void Check(const std::string& error) {
  if (!error.empty()) Fail(error);
}

// The values that divide by zero, overflow or are undefined, the ordinary ones, or raw bits.
double TakeDouble(Reader& in) {
  constexpr double kTable[] = {0, -0.0, 1, 120, 44100, 48000, 8000, 768000, 1e-300, 1e300, -120, 60, 0.5,
                               std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::denorm_min(),
                               1e39, 4294967296.0, 2147483648.0};
  const std::uint8_t selector = in.Byte();
  if (selector < std::size(kTable)) return kTable[selector];
  if (selector < 200) return selector * 2.5;
  return in.Take<double>();
}

float TakeValue(Reader& in) {
  constexpr float kTable[] = {0, 1, 0.5f, 0.125f, 0.25f, -0.0f, 2, -1, std::numeric_limits<float>::quiet_NaN(),
                              std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                              std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min()};
  const std::uint8_t selector = in.Byte();
  if (selector < std::size(kTable)) return kTable[selector];
  if (selector < 230) return static_cast<float>(selector - std::size(kTable)) / 200.f;
  return in.Take<float>();
}

VstInt32 TakeIndex(Reader& in) {
  const std::uint8_t selector = in.Byte();
  if (selector < 100) return selector - 5;
  if (selector < 110) return 999;
  return in.Take<VstInt32>();
}

VstInt32 TakeOffset(Reader& in) {
  const std::uint8_t selector = in.Byte();
  if (selector < 128) return selector;
  if (selector < 192) return (selector - 128) * 64;
  return in.Take<VstInt32>();
}

// A host's event list: pointers to records of any kind, none, or records that claim to be
// MIDI with any bytes; numEvents now and then not the number of entries.
void DeliverEvents(mhost::Host& host, Reader& in) {
  const int count = in.Byte() % 9;
  std::vector<VstMidiEvent> records(static_cast<std::size_t>(count));
  std::vector<VstEvent*> entries;
  for (VstMidiEvent& record : records) {
    const std::uint8_t kind = in.Byte();
    record = mhost::Host::Midi(0, 0, 0, TakeOffset(in));
    for (int i = 0; i < 4; ++i) record.midiData[i] = static_cast<char>(in.Byte());
    if (kind % 8 == 6) record.type = kVstSysExType;
    if (kind % 8 == 7) record.type = in.Take<VstInt32>();
    entries.push_back(kind == 255 ? nullptr : reinterpret_cast<VstEvent*>(&record));
  }
  std::vector<unsigned char> storage(sizeof(VstEvents) + entries.size() * sizeof(VstEvent*));
  auto* list = reinterpret_cast<VstEvents*>(storage.data());
  list->numEvents = count;
  if (count > 0 && in.Byte() == 0xFF) list->numEvents = -1;
  if (!entries.empty()) std::memcpy(list->events, entries.data(), entries.size() * sizeof(VstEvent*));
  host.SendEventList(list);
}

void SetTime(mhost::Host& host, Reader& in) {
  const std::uint8_t bits = in.Byte();
  const VstInt32 flags = in.Take<VstInt32>();
  const double tempo = TakeDouble(in), rate = TakeDouble(in), ppq = TakeDouble(in), samplePos = TakeDouble(in);
  host.transport.Set(tempo, rate, true, ppq, samplePos);
  host.transport.info.flags = flags;
  host.transport.answer = bits & 1;
  // The host's own position arithmetic only where it stays ordinary.
  host.transport.advance = (bits & 2) && tempo > 0 && tempo < 1e6 && rate > 0 && rate < 1e7;
}

void RunBlock(mhost::Host& host, Reader& in) {
  const std::uint8_t selector = in.Byte();
  VstInt32 frames = selector % 4;
  if (selector >= 4 && selector < 200) frames = selector * 16;
  if (selector >= 200) frames = in.Take<std::uint16_t>() % 8193;
  if (selector == 255) frames = -1 - (in.Byte() % 8);
  const std::uint8_t mode = in.Byte();
  host.inPlace = mode & 1;
  const std::uint8_t input = in.Byte();
  for (int c = 0; c < 2; ++c) {
    std::vector<float>& samples = host.Input(c);
    samples.resize(std::max<std::size_t>(samples.size(), frames > 0 ? static_cast<std::size_t>(frames) : 0));
    for (std::size_t n = 0; n < samples.size(); ++n)
      samples[n] = input % 3 == 0 ? 0.f : static_cast<float>(static_cast<int>((n * 7919 + input) % 2001) - 1000) / 1000.f;
  }
  Check(reliability::ProcessChecked(host, frames, (mode & 2) == 0));
}

void Query(mhost::Host& host, Reader& in) {
  static reliability::GuardedBuffer fenced(4096);
  const reliability::TextQuery& query = reliability::kTextQueries[in.Byte() % std::size(reliability::kTextQueries)];
  const VstInt32 index = TakeIndex(in);
  Check(reliability::CheckTextQuery(host, query, index, fenced));
  if (!reliability::StoredValueInRange(host.GetParameter(index))) Fail("getParameter out of range");
}

void Run(mhost::Host& host, Reader& in) {
  while (!in.Done()) {
    switch (in.Byte() % 9) {
      case 0:
        DeliverEvents(host, in);
        break;
      case 1:
        SetTime(host, in);
        break;
      case 2: {
        const VstInt32 index = TakeIndex(in);
        host.SetParameter(index, TakeValue(in));
        break;
      }
      case 3:
        host.Dispatch(effSetProgram, 0, in.Byte() < 200 ? in.Byte() % 20 - 2 : in.Take<VstInt32>());
        break;
      case 4: {
        std::string name(in.Byte(), ' ');
        for (char& c : name) c = static_cast<char>(in.Byte() | 1);  // no zero inside
        host.Dispatch(effSetProgramName, 0, 0, name.data());
        break;
      }
      case 5:
        RunBlock(host, in);
        break;
      case 6:
        host.Dispatch(effMainsChanged, 0, in.Byte());
        break;
      case 7:
        Query(host, in);
        break;
      default:
        host.Dispatch(effSetSampleRate, 0, 0, nullptr, in.Take<float>());
        host.Dispatch(effSetBlockSize, 0, in.Take<VstInt32>());
        break;
    }
  }
}

std::unique_ptr<mhost::Host> gHost;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* path = std::getenv("MOLTREVANIC_PLUGIN");
  gHost = std::make_unique<mhost::Host>(path && *path ? path : MOLTREVANIC_PLUGIN);
  if (!gHost->Loaded()) Fail(gHost->LoadError());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  mhost::Host& host = *gHost;
  host.ClearRecords();
  host.transport = mhost::Transport{};
  host.inPlace = false;
  for (int c = 0; c < 2; ++c) {
    host.Input(c).clear();
    host.Output(c).clear();
  }
  if (!host.Create()) Fail("no effect");
  Reader in(data, size);
  Run(host, in);
  host.inPlace = false;
  Check(reliability::CheckMessages(host.MidiReceived()));
  Check(reliability::CheckEveryProgram(host));
  // Inputs may use MIDI channel 2 too, whose note-offs pass on beside the sequencer's.
  if (reliability::ReleaseEverythingAndPlayOut(host, 0, 1024)) {
    const std::vector<mhost::ReceivedMidi> midi = host.MidiReceived();
    Check(reliability::CheckMessages(midi));
    Check(reliability::CheckNoNoteLeftOn(midi, false));
  }
  host.Close();
  return 0;
}
