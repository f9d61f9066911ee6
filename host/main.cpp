// moltrevanic-host: loads a plug-in and prints what a host sees of it.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "PluginHost.h"

namespace {

// Takes the bytes from the highest down, so 0x56737450 reads "VstP". The mask drops the sign bits
// that shifting a negative code right brings in.
std::string FourChars(VstInt32 code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
  return text;
}

// Call it only after Create() has succeeded, since the effect record is read without a null check.
// Counts and flags come from the record's fields, names and versions from dispatcher queries.
void PrintProperties(mhost::Host& host) {
  AEffect* e = host.Effect();
  std::printf("effect      %s by %s (product %s), vendor version %ld\n", host.Text(effGetEffectName).c_str(),
              host.Text(effGetVendorString).c_str(), host.Text(effGetProductString).c_str(),
              static_cast<long>(host.Dispatch(effGetVendorVersion)));
  std::printf("unique id   '%s'  version %d  flags %d  category %ld  VST %ld\n", FourChars(e->uniqueID).c_str(),
              e->version, e->flags, static_cast<long>(host.Dispatch(effGetPlugCategory)),
              static_cast<long>(host.Dispatch(effGetVstVersion)));
  std::printf("pins        %d in, %d out\n", e->numInputs, e->numOutputs);
  std::printf("programs    %d (current %ld: %s)\n", e->numPrograms, static_cast<long>(host.Dispatch(effGetProgram)),
              host.Text(effGetProgramName).c_str());
  std::printf("parameters  %d\n", e->numParams);
  for (VstInt32 i = 0; i < e->numParams; ++i)
    std::printf("  %2d  %-26s %s %s\n", i, host.Text(effGetParamName, i).c_str(),
                host.Text(effGetParamDisplay, i).c_str(), host.Text(effGetParamLabel, i).c_str());
}

// Octaves are numbered so that note 60 is C4: 60 % 12 picks "C" and 60 / 12 - 1 gives 4. Notes 0
// to 11 therefore land in octave -1. The note must not be negative, as it indexes the table.
std::string NoteName(int note) {
  static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  return names[note % 12] + std::to_string(note / 12 - 1);
}

void PrintMidi(const mhost::ReceivedMidi& midi) {
  // The cast keeps bytes from 0x80 up positive where char is signed.
  auto byte = [&](int i) { return static_cast<unsigned char>(midi.event.midiData[i]); };
  // The status byte holds the kind in its high half and the channel, counted from 0, in its low
  // half: 0x91 prints as a note on for channel 2.
  int kind = byte(0) & 0xF0, channel = (byte(0) & 0x0F) + 1;
  const char* what = kind == 0x90 ? "note on " : kind == 0x80 ? "note off" : "message ";
  // The seconds are right only for a rate of 44100, the one PlayDemo sets; change both together.
  std::printf("  sample %7lld  %.3f s  %s  channel %2d  %-4s (%3d)  velocity %3d\n",
              static_cast<long long>(midi.atSample), static_cast<double>(midi.atSample) / 44100.0, what, channel,
              NoteName(byte(1)).c_str(), byte(1), byte(2));
}

// Holds a C major chord for two bars at 120 beats per minute on the host's transport and
// prints every MIDI message with the sample at which it left.
void PlayDemo(mhost::Host& host) {
  constexpr double kRate = 44100, kTempo = 120;
  // 8 beats * 60 / 120 is 4 seconds, times 44100 is 176400 samples.
  constexpr std::int64_t kTwoBars = static_cast<std::int64_t>(8 * 60 / kTempo * kRate);
  host.Dispatch(effMainsChanged, 0, 1);
  // Until this is set, the host answers no time record, so the plug-in would have neither tempo
  // nor position to play by.
  host.transport.Set(kTempo, kRate, true);
  host.SendEvents({mhost::Host::Midi(0x90, 60, 100), mhost::Host::Midi(0x90, 64, 90), mhost::Host::Midi(0x90, 67, 80),
                   mhost::Host::Midi(0x90, 72, 70)});
  std::printf("\ndemo: C4 E4 G4 C5 held for two bars at 120 bpm, 44.1 kHz, Sync %s beat\n",
              host.Text(effGetParamDisplay, 2).c_str());
  // Only what leaves from here on is listed, not what creation and the set-up above recorded.
  host.ClearRecords();
  host.RunSamples(kTwoBars);
  host.SendEvents({mhost::Host::Midi(0x80, 60, 0), mhost::Host::Midi(0x80, 64, 0), mhost::Host::Midi(0x80, 67, 0),
                   mhost::Host::Midi(0x80, 72, 0)});
  // Runs another half second, 22050 samples, so that what the plug-in sends after the release is
  // still recorded.
  host.RunSamples(static_cast<std::int64_t>(kRate / 2));
  std::vector<mhost::ReceivedMidi> messages = host.MidiReceived();
  for (const mhost::ReceivedMidi& midi : messages) PrintMidi(midi);
  std::printf("%zu messages\n", messages.size());
}

int Usage() {
  std::fprintf(stderr, "usage: moltrevanic-host [--demo] PLUGIN\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // The plug-in path is the last argument in both forms. A lone "--demo" is taken as a path,
  // because the option counts only when a second argument follows.
  bool demo = argc == 3 && std::strcmp(argv[1], "--demo") == 0;
  if (argc != 2 && !demo) return Usage();
  mhost::Host host(argv[argc - 1]);
  if (!host.Loaded()) {
    std::fprintf(stderr, "moltrevanic-host: %s\n", host.LoadError().c_str());
    return 1;
  }
  if (!host.Create()) {
    std::fprintf(stderr, "moltrevanic-host: the plug-in created no effect\n");
    return 1;
  }
  // Printed before the demo, so the listing shows the state right after creation.
  PrintProperties(host);
  if (demo) PlayDemo(host);
  host.Close();
  return 0;
}
