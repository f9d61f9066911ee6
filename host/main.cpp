// moltrevanic-host: loads a plug-in and prints what a host sees of it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "DemoPhrase.h"
#include "EditorSession.h"
#include "PluginHost.h"

namespace {

// Highest byte first: 0x41424344 gives "ABCD".
std::string FourChars(VstInt32 code) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) text += static_cast<char>((code >> shift) & 0xFF);
  return text;
}

void PrintProperties(mhost::Host& host) {
  AEffect* e = host.Effect();
  // The temporary strings behind c_str() last until the whole printf statement ends, so several
  // queries can share one call.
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
  // The count comes from the effect record, so it is the plug-in that sets how many rows are asked
  // for.
  for (VstInt32 i = 0; i < e->numParams; ++i)
    std::printf("  %2d  %-26s %s %s\n", i, host.Text(effGetParamName, i).c_str(),
                host.Text(effGetParamDisplay, i).c_str(), host.Text(effGetParamLabel, i).c_str());
}

std::string NoteName(int note) {
  static const char* names[] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
  // Note 60 gives index 0 and octave 60 / 12 - 1 = 4, so "C4"; note 0 gives "C-1". The note must
  // not be negative, or the index would be too.
  return names[note % 12] + std::to_string(note / 12 - 1);
}

void PrintMidi(const mhost::ReceivedMidi& midi) {
  // Through unsigned char, since a status byte such as 0x90 would be negative in a signed char and
  // print wrongly as a number.
  auto byte = [&](int i) { return static_cast<unsigned char>(midi.event.midiData[i]); };
  // The upper half of the status byte is the kind, the lower half the channel from 0: 0x93 is a
  // note-on on channel 4, as people count them.
  int kind = byte(0) & 0xF0, channel = (byte(0) & 0x0F) + 1;
  const char* what = kind == 0x90 ? "note on " : kind == 0x80 ? "note off" : "message ";
  // The divisor is the rate of DemoPhrase, so the two must change together: sample 22050 prints as
  // 0.500 s.
  std::printf("  sample %7lld  %.3f s  %s  channel %2d  %-4s (%3d)  velocity %3d\n",
              static_cast<long long>(midi.atSample), static_cast<double>(midi.atSample) / 44100.0, what, channel,
              NoteName(byte(1)).c_str(), byte(1), byte(2));
}

// Holds the demo chord for two bars on the host's transport and prints every MIDI message
// with the sample at which it left.
void PlayDemo(mhost::Host& host) {
  using mhost::DemoPhrase;
  // Processing on, then the transport, then the chord: the plug-in already has tempo and a running
  // position when the notes arrive.
  host.Dispatch(effMainsChanged, 0, 1);
  host.transport.Set(DemoPhrase::kTempo, DemoPhrase::kRate, true);
  host.SendEvents(DemoPhrase::ChordOn());
  std::printf("\ndemo: %s, Sync %s beat\n", DemoPhrase::kDescription, host.Text(effGetParamDisplay, 2).c_str());
  // Drops what was recorded from creation up to the chord, so the listing starts with the first
  // block.
  host.ClearRecords();
  // 176400 blocks of one sample each, then 22050 more after the note-offs: 4.5 seconds of audio,
  // run as fast as the plug-in allows.
  host.RunSamples(DemoPhrase::kHeldSamples);
  host.SendEvents(DemoPhrase::ChordOff());
  host.RunSamples(DemoPhrase::kReleasedSamples);
  std::vector<mhost::ReceivedMidi> messages = host.MidiReceived();
  for (const mhost::ReceivedMidi& midi : messages) PrintMidi(midi);
  std::printf("%zu messages\n", messages.size());
}

constexpr const char* kUsage =
    "usage: moltrevanic-host [--demo | --editor [--seconds N]] PLUGIN\n"
    "\n"
    "Loads a VST 2 plug-in through its entry point and prints what a host sees of it.\n"
    "  --demo         then plays a C major chord for two bars and prints the MIDI it sends\n"
    "  --editor       then opens the plug-in's editor in a window of its own (X11) while the\n"
    "                 chord plays over and over, and prints every automation it receives;\n"
    "                 ends when the window is closed, on Ctrl-C, or on the line \"quit\" at\n"
    "                 the standard input (\"close\" closes the editor and keeps the window)\n"
    "  --seconds N    with --editor: ends after N seconds\n"
    "  --help         prints this\n";

// Properties doubles as "no mode chosen yet" in Parse, which is how a second mode option is
// refused.
enum class Mode { Properties, Demo, Editor };

struct Arguments {
  Mode mode = Mode::Properties;
  mhost::EditorOptions editor;
  std::string plugin;
};

// False for anything that is not one of the usage's forms.
bool Parse(int argc, char** argv, Arguments& arguments) {
  int i = 1;
  // Stops before the last argument, which is kept for the plug-in's path.
  for (; i < argc - 1; ++i) {
    std::string option = argv[i];
    if (option == "--demo" && arguments.mode == Mode::Properties) {
      arguments.mode = Mode::Demo;
    } else if (option == "--editor" && arguments.mode == Mode::Properties) {
      arguments.mode = Mode::Editor;
    } else if (option == "--seconds" && i + 1 < argc - 1) {
      char* end = nullptr;
      // The condition above leaves room for the path: in "--editor --seconds plug.so" the last
      // word is not taken as the number, and the line is refused.
      arguments.editor.Seconds = std::strtod(argv[++i], &end);
      // The whole word must be a number. Written as a negated comparison, the test refuses
      // not-a-number along with 0 and negative values.
      if (*end != 0 || !(arguments.editor.Seconds > 0)) return false;
    } else {
      return false;
    }
  }
  // With no arguments i is 1 and argc - 1 is 0, so the first test fails the line before argv[i] is
  // read. A last word with a dash is an option without a path.
  if (i != argc - 1 || argv[i][0] == '-') return false;
  // Tested after the loop because --seconds may stand before --editor.
  if (arguments.editor.Seconds > 0 && arguments.mode != Mode::Editor) return false;
  arguments.plugin = argv[i];
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // --help wins wherever it stands, even in a line that Parse would refuse.
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  Arguments arguments;
  if (!Parse(argc, argv, arguments)) {
    std::fputs(kUsage, stderr);
    // 2 is for a wrong command line; 1 is for a plug-in that does not load or creates no effect,
    // and for an editor that cannot run.
    return 2;
  }
  mhost::Host host(arguments.plugin);
  if (!host.Loaded()) {
    std::fprintf(stderr, "moltrevanic-host: %s\n", host.LoadError().c_str());
    return 1;
  }
  if (!host.Create()) {
    std::fprintf(stderr, "moltrevanic-host: the plug-in created no effect\n");
    return 1;
  }
  PrintProperties(host);
  int status = 0;
  if (arguments.mode == Mode::Demo) PlayDemo(host);
  // Only the editor can change the exit status; the demo has no failing result.
  if (arguments.mode == Mode::Editor) status = mhost::RunEditor(host, arguments.editor);
  host.Close();
  return status;
}
