// The project's own VST 2 host: loads a plug-in binary through its entry point, answers and
// records the callback, hands over events, time information and audio blocks. It knows the
// plug-in only through the binary interface.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "../engine/vst/vst2.h"

namespace mhost {

// A loaded plug-in binary and its entry point.
class Library {
 public:
  using EntryProc = AEffect*(VSTCALLBACK*)(audioMasterCallback);

  explicit Library(const std::string& path);
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  bool Loaded() const { return entry_ != nullptr; }
  const std::string& Error() const { return error_; }
  EntryProc Entry() const { return entry_; }

 private:
  void* handle_ = nullptr;
  EntryProc entry_ = nullptr;
  std::string error_;
};

struct HostCall {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
  bool withEffect;         // the effect record was passed
  std::int64_t atSample;   // samples processed before the call
};

struct ReceivedMidi {
  VstMidiEvent event;      // a copy of the record as handed over
  VstInt32 listSize;       // numEvents of the list it came in
  std::int64_t atSample;   // samples processed before the block that sent it
};

// The time information the host answers, and how it moves with processing.
struct Transport {
  bool answer = false;  // false: audioMasterGetTime answers 0 (no record)
  VstTimeInfo info{};
  bool advance = true;  // while playing, samplePos and ppqPos move on after every block

  // Answers a record at this tempo and position; ppqPos then follows samplePos exactly
  // (computed from the start, not summed block by block).
  void Set(double tempo, double sampleRate, bool playing, double ppqPos = 0, double samplePos = 0);
  void Advance(VstInt32 frames);

 private:
  double originPpq_ = 0;
  double originSample_ = 0;
};

class Host {
 public:
  explicit Host(const std::string& pluginPath);
  ~Host();
  Host(const Host&) = delete;
  Host& operator=(const Host&) = delete;

  // Calls the entry point; false when the plug-in answered no effect.
  bool Create();
  // effClose; answers what the plug-in answered. The effect is gone afterwards.
  VstIntPtr Close();

  bool Loaded() const { return library_.Loaded(); }
  const std::string& LoadError() const { return library_.Error(); }
  AEffect* Effect() const { return effect_; }

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0);
  void SetParameter(VstInt32 index, float value);
  float GetParameter(VstInt32 index);
  // A text query (name, display, label, program names) into a large, pre-filled buffer.
  std::string Text(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0);

  // Hands the events to the plug-in as one list (effProcessEvents); answers its answer.
  VstIntPtr SendEvents(const std::vector<VstMidiEvent>& events);
  VstIntPtr SendEventList(VstEvents* list);
  static VstMidiEvent Midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, VstInt32 deltaFrames = 0);

  // Runs one block on the host's own stereo buffers; the inputs hold `input`, and
  // process() accumulates onto what the outputs hold. With inPlace set the outputs are the
  // input buffers, as hosts that process in place pass them.
  void ProcessReplacing(VstInt32 frames);
  void Process(VstInt32 frames);
  // Runs `frames` samples as 1-sample blocks, so every message's sample is exact.
  void RunSamples(std::int64_t frames, bool replacing = true);

  std::vector<float>& Input(int channel) { return input_[channel]; }
  std::vector<float>& Output(int channel) { return output_[channel]; }

  std::int64_t SamplesProcessed() const { return samplesProcessed_; }

  // What the plug-in called, in order. Guarded: the plug-in may call from any thread.
  std::vector<HostCall> Calls() const;
  std::vector<ReceivedMidi> MidiReceived() const;
  void ClearRecords();
  // Hands over the calls recorded since the last take and forgets them and the MIDI
  // received, so a host that runs for long keeps no growing record.
  std::vector<HostCall> TakeCalls();
  int CountCalls(VstInt32 opcode) const;

  // While false the callback answers as usual but records nothing, so that it allocates
  // and locks nothing: tests can then watch what the plug-in alone does on a thread. The
  // messages are counted either way.
  std::atomic<bool> recording{true};
  std::int64_t MessagesCounted() const { return messagesCounted_.load(std::memory_order_relaxed); }
  std::int64_t NoteOnsCounted() const { return noteOnsCounted_.load(std::memory_order_relaxed); }

  bool inPlace = false;  // see ProcessReplacing

  // Callback answers.
  VstIntPtr versionAnswer = 2400;
  Transport transport;

 private:
  static VstIntPtr VSTCALLBACK Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* ptr, float opt);
  VstIntPtr Answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  void Record(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);
  void RunBlock(VstInt32 frames, bool replacing);

  Library library_;
  AEffect* effect_ = nullptr;
  std::vector<float> input_[2];
  std::vector<float> output_[2];
  std::atomic<std::int64_t> samplesProcessed_{0};
  std::atomic<std::int64_t> messagesCounted_{0};
  std::atomic<std::int64_t> noteOnsCounted_{0};

  mutable std::mutex recordsMutex_;
  std::vector<HostCall> calls_;
  std::vector<ReceivedMidi> midi_;
};

}  // namespace mhost
