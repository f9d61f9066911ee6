/*
 * Checks what the plug-in produces: audio, outgoing MIDI, stored parameters and the current step.
 * The text-returning checks give "" for success or describe the first failure, so tests can
 * compare them with "". ProcessChecked wraps a single block, while the message checks take the
 * whole list a host received. ReleaseEverythingAndPlayOut belongs before CheckNoNoteLeftOn, so
 * that notes still sounding get their note-offs first.
 */
#include "Invariants.h"

#include <algorithm>
#include <cstring>
#include <sstream>

#include "uPlugin.h"

namespace reliability {

namespace {

const APlugin& PluginOf(const mhost::Host& host) {
  return *static_cast<const APlugin*>(static_cast<AudioEffect*>(host.Effect()->object));
}

// Comparing bits tells -0 from 0 and lets a NaN equal an identical NaN, which == does not.
std::uint32_t Bits(float value) {
  std::uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

std::string Describe(const mhost::ReceivedMidi& midi) {
  std::ostringstream text;
  const VstMidiEvent& e = midi.event;
  text << "message after " << midi.atSample << " samples: status 0x" << std::hex
       << static_cast<unsigned>(static_cast<unsigned char>(e.midiData[0])) << std::dec << " data "
       << static_cast<unsigned>(static_cast<unsigned char>(e.midiData[1])) << ", "
       << static_cast<unsigned>(static_cast<unsigned char>(e.midiData[2])) << ", "
       << static_cast<unsigned>(static_cast<unsigned char>(e.midiData[3])) << " (type " << e.type << ", byteSize "
       << e.byteSize << ", deltaFrames " << e.deltaFrames << ", flags " << e.flags << ", list of " << midi.listSize
       << ")";
  return text.str();
}

std::string CheckMessage(const mhost::ReceivedMidi& midi) {
  const VstMidiEvent& e = midi.event;
  auto byte = [&](int i) { return static_cast<unsigned char>(e.midiData[i]); };
  const bool fixedFields = e.type == kVstMidiType && e.byteSize == kVstMidiEventByteSize && e.deltaFrames == 0 &&
                           e.flags == 0 && e.noteLength == 0 && e.noteOffset == 0 && byte(3) == 0 && e.detune == 0 &&
                           e.noteOffVelocity == 0 && e.reserved1 == 0 && e.reserved2 == 0 && midi.listSize == 1;
  if (!fixedFields) return "not the outgoing record's layout: " + Describe(midi);
  const int kind = byte(0) & 0xF0;
  // Below 0x80 the first byte is no status byte; 0xF0 and up are system messages, which have no
  // channel.
  if (kind < 0x80 || kind == 0xF0) return "no channel message: " + Describe(midi);
  if (byte(1) > 0x7F || byte(2) > 0x7F) return "a data byte with its top bit set: " + Describe(midi);
  // Program change (0xC0) and channel pressure (0xD0) carry one data byte.
  if ((kind == 0xC0 || kind == 0xD0) && byte(2) != 0) return "a two-byte message with a third byte: " + Describe(midi);
  if (kind == 0x90 && byte(0) != 0x91) return "a note-on that is not on MIDI channel 2: " + Describe(midi);
  return "";
}

// Plays blocks of 512 samples until `done` says so, at most `limit` samples; false when
// the limit came first.
template <typename Done>
bool PlayUntil(mhost::Host& host, std::int64_t limit, Done done) {
  // `done` is asked before the limit, so a condition met by the last block still counts. The limit
  // is tested between whole blocks: with 1000, blocks start at 0 and 512, and 1024 samples have
  // played when it gives up.
  for (std::int64_t played = 0; !done(); played += 512) {
    if (played >= limit) return false;
    host.ProcessReplacing(512);
  }
  return true;
}

}  // namespace

std::string CheckMessages(const std::vector<mhost::ReceivedMidi>& midi) {
  for (const mhost::ReceivedMidi& message : midi) {
    std::string error = CheckMessage(message);
    if (!error.empty()) return error;
  }
  return "";
}

// Follows channel 2 only (0x91 and 0x81). Repeated note-ons count as one, ended by a single
// note-off; a note-on with velocity 0 still counts as on. Without `strict`, a note-off for a
// silent note is ignored.
std::string CheckNoNoteLeftOn(const std::vector<mhost::ReceivedMidi>& midi, bool strict) {
  bool sounding[128] = {};
  for (const mhost::ReceivedMidi& message : midi) {
    const auto status = static_cast<unsigned char>(message.event.midiData[0]);
    const int note = message.event.midiData[1] & 0x7F;
    if (status == 0x91) sounding[note] = true;
    if (status != 0x81) continue;
    if (strict && !sounding[note]) return "a note-off for a note that was not on: " + Describe(message);
    sounding[note] = false;
  }
  for (int note = 0; note < 128; ++note)
    if (sounding[note]) return "note " + std::to_string(note) + " left on";
  return "";
}

bool StoredValueInRange(float value) {
  const std::uint32_t bits = Bits(value);
  return bits <= Bits(1.0f) || bits == Bits(-0.0f);
}

std::string CheckStoredValues(mhost::Host& host) {
  for (VstInt32 index = 0; index < kNumParams; ++index) {
    const float value = host.GetParameter(index);
    if (!StoredValueInRange(value)) {
      std::ostringstream text;
      text << "parameter " << index << " holds " << value << " (bits 0x" << std::hex << Bits(value) << ")";
      return text.str();
    }
  }
  return "";
}

// Selects each program in turn, stops at the first with a bad value, and selects the original
// again either way.
std::string CheckEveryProgram(mhost::Host& host) {
  const VstIntPtr current = host.Dispatch(effGetProgram);
  std::string error;
  for (VstInt32 program = 0; program < kNumPrograms && error.empty(); ++program) {
    host.Dispatch(effSetProgram, 0, program);
    error = CheckStoredValues(host);
    if (!error.empty()) error = "program " + std::to_string(program) + ": " + error;
  }
  host.Dispatch(effSetProgram, 0, current);
  return error;
}

std::string ProcessChecked(mhost::Host& host, VstInt32 frames, bool replacing) {
  // A negative count is passed on to the plug-in unchanged, but no samples are expected from it.
  const std::size_t size = frames > 0 ? static_cast<std::size_t>(frames) : 0;
  std::vector<float> expected[2];
  for (int c = 0; c < 2; ++c) {
    std::vector<float>& input = host.Input(c);
    std::vector<float>& output = host.Output(c);
    input.resize(std::max(input.size(), size), 0.f);
    output.resize(std::max(output.size(), size), 0.f);
    // process adds to what the output holds, and in place that is the input itself: 0.25 becomes
    // 0.5. The expected values are therefore formed before the call, which may overwrite their
    // sources.
    const std::vector<float>& before = host.inPlace ? input : output;
    for (std::size_t n = 0; n < size; ++n) {
      double sum = static_cast<double>(input[n]);
      if (!replacing) sum = static_cast<double>(before[n]) + static_cast<double>(input[n]);
      // The sum is formed in double and rounded to float once, since results must match bit for
      // bit. Silence thus becomes 1e-25, while 0.5 stays 0.5.
      expected[c].push_back(static_cast<float>(sum + 1e-25));
    }
  }
  replacing ? host.ProcessReplacing(frames) : host.Process(frames);
  for (int c = 0; c < 2; ++c) {
    const std::vector<float>& result = host.inPlace ? host.Input(c) : host.Output(c);
    for (std::size_t n = 0; n < size; ++n) {
      if (Bits(result[n]) == Bits(expected[c][n])) continue;
      std::ostringstream text;
      text << (replacing ? "processReplacing" : "process") << (host.inPlace ? " in place" : "") << ", block of "
           << frames << ": channel " << c << " sample " << n << " is " << result[n] << ", not " << expected[c][n];
      return text.str();
    }
  }
  const int step = CurrentStep(host);
  if (step < 0 || step > 7) return "CurrentStep " + std::to_string(step);
  return "";
}

int CurrentStep(const mhost::Host& host) { return PluginOf(host).CurrentStep.load(std::memory_order_relaxed); }

bool ReleaseEverythingAndPlayOut(mhost::Host& host, int inputChannel, std::int64_t patience) {
  const APlugin& plugin = PluginOf(host);
  // Waits for the queue to empty before releasing, since a note-on still waiting there could take
  // effect after the note-offs and leave its note held.
  if (!PlayUntil(host, patience, [&] { return plugin.PendingCount == 0; })) return false;
  // Equal neighbours in the buffer leave one per note-off.
  for (int round = 0; round < TNoteBuffer::kCapacity; ++round) {
    // Each round releases all 128 notes in a block of its own; kCapacity rounds are enough even if
    // the buffer holds nothing but one note.
    std::vector<VstMidiEvent> offs;
    for (int note = 0; note < 128; ++note)
      offs.push_back(mhost::Host::Midi(static_cast<std::uint8_t>(0x80 | inputChannel), static_cast<std::uint8_t>(note), 0));
    host.SendEvents(offs);
    host.ProcessReplacing(1);
  }
  // Sets a known short step for the block count below: a beat at 120 and 44100 is 22050 samples,
  // and 0.125 of it about 2756.
  host.SetParameter(kSync, 0.125f);
  host.SetParameter(kSyncOnOff, 1);
  host.transport.Set(120, 44100, true, 0.3);
  // Has its own full `patience`, so the two waits together may play twice that.
  if (!PlayUntil(host, patience, [&] { return plugin.StepHoldoff == 0; })) return false;
  // A step is 2756 samples; a swing offset at most a quarter of one.
  for (int block = 0; block < 4 * 2756 / 512 + 4; ++block) host.ProcessReplacing(512);
  // 4 * 2756 / 512 is 21, so 25 blocks or 12800 samples have played, more than four and a half
  // steps. True means only that both waits ended; the caller still checks the messages.
  return true;
}

}  // namespace reliability
