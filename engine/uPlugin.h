// The arpeggiator effect: APlugin, its programs and the entry point.
//
// Threads. The host's audio thread runs processEvents, process and processReplacing, and
// with them the input slots, the note buffer and all timing state; nothing else touches
// those. The user-interface thread runs the editor, the name, display and program
// queries. setParameter may come from any thread. The values two threads share are
// atomics, each written whole and read where it is used (relaxed order is enough: no
// reader relies on the order of two of them): Parameters and the programs' values, the
// current program number, CurrentStep, the two activity flags and EditorClosed. The All
// Notes Off of index 999 may come from any thread, so it has an outgoing record and list
// of its own and never touches the audio thread's. The audio path allocates nothing,
// locks nothing and makes no system call; every buffer it uses is taken at creation.
//
// Programs without a lock. Loading a program writes its values back only into itself, and
// a set parameter goes into the program that was current when it was read, so no program
// ever takes another's values. What a host can still see while it switches programs on one
// thread and sets parameters or switches on another: the working values may mix values of
// the programs involved until the last switch has finished, and a value set during a
// switch may stay in the working values while the program now current keeps its own.
#pragma once

#include <atomic>
#include <cstdint>

#include "NoteBuffer.h"
#include "ParameterTable.h"
#include "vst/AudioEffectX.h"

constexpr int kNumPrograms = 16;
constexpr int kEventPoolSize = 251;     // record 0 carries output, 1 to 250 queue input
constexpr int kMaxPendingEvents = 250;
constexpr int kAllNotesOffIndex = 999;
constexpr int kProgramNameLength = kVstMaxProgNameLen;  // characters, without the zero
constexpr std::int32_t kFreeSlot = -99;  // deltaFrames of an input slot that holds no event

class APluginEditor;

class APluginProgram {
 public:
  APluginProgram();

  std::atomic<float> Parameters[kNumParams];
  char Name[kProgramNameLength + 1];
};

class APlugin : public AudioEffectX {
 public:
  explicit APlugin(audioMasterCallback audioMaster);
  ~APlugin() override;

  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  float getVu() override;
  void suspend() override;
  void resume() override;
  VstInt32 processEvents(VstEvents* events) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  bool getInputProperties(VstInt32 index, VstPinProperties* properties) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;
  VstInt32 canDo(char* text) override;

  VstInt32 CurrentProgram() const;

  // MIDI output, audio thread: each writes record 0 and hands it to the host at once.
  bool SendNoteOff(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity);
  bool SendNoteOn(std::uint8_t channel, std::uint8_t note, std::uint8_t velocity);
  bool SendPolyPressure(std::uint8_t channel, std::uint8_t note, std::uint8_t pressure);
  bool SendController(std::uint8_t channel, std::uint8_t controller, std::uint8_t value);
  bool SendProgramChange(std::uint8_t channel, std::uint8_t program);
  bool SendChannelPressure(std::uint8_t channel, std::uint8_t pressure);
  bool SendPitchBend(std::uint8_t channel, std::uint8_t low, std::uint8_t high);

  // Audio thread: counts the queued input down by one sample and handles what falls due.
  void HandlePendingInput();
  // Audio thread: brings every pending slot's countdown up to date (see PendingElapsed).
  void SettlePendingInput();

  // The effect's state. Timing and input belong to the audio thread; the atomics are the
  // values other threads read or write as well.
  TNoteBuffer* HeldNotes = nullptr;
  VstEvents* OutEvents = nullptr;
  VstMidiEvent* EventPool[kEventPoolSize] = {};
  std::int32_t PendingCount = 0;
  // The countdown runs lazily: the slots hold their true countdowns at every block end and
  // after every sample on which an event fell due; in between, PendingElapsed samples have
  // been counted without touching them, and the first pending event falls due on the
  // PendingNextDue-th sample after their last update (0: the first).
  std::int32_t PendingElapsed = 0;
  std::int32_t PendingNextDue = 0;
  std::atomic<float> Parameters[kNumParams];
  float HostTempo = 0;
  double HostSampleRate = 0;
  double HostSamplePos = 0;
  double PpqPos = 0;
  std::uint8_t HostPlaying = 0;
  double SamplesPerStep = 0;
  std::int32_t SampleCounter = 0;
  std::int32_t StepHoldoff = 0;
  std::int32_t GateEndAt = 0;
  std::int32_t NextStepAt = 0;  // set at creation to the first free-running step's sample
  std::atomic<std::int32_t> CurrentStep{0};
  std::atomic<std::uint8_t> MidiOutActivity{0};
  std::atomic<std::uint8_t> MidiInActivity{0};
  std::int32_t OutputChannel = 0;
  double BeatPos = 0;  // as of the last timing read, once BlockBeatPos has worked it out
  std::atomic<std::uint8_t> EditorClosed{0};
  APluginProgram* Programs[kNumPrograms] = {};

  // What the sequencer has turned on and not yet turned off, one entry per matrix row, so
  // that every note-on gets its note-off whatever the buffer or the matrix did meanwhile.
  struct SoundingNote {
    bool On = false;
    std::uint8_t Note = 0;
    std::uint8_t Velocity = 0;
  };
  static constexpr int kRows = 6;
  SoundingNote Sounding[kRows];
  bool StepSounding = false;  // the current step's gate has not ended yet
  bool RunningFree = true;    // this block is not aligned to the host's grid

 protected:
  // What the block-wise engine shares with the per-sample model in the tests.
  // The block's timing: the time information, the step length and, while the host plays,
  // the grid alignment (processReplacing); the one timing read of process.
  void BeginBlock(bool replacing);
  // How many samples early the next step starts: its swing offset under "Gate On/Off".
  std::int32_t StartOffset() const;
  void StartStep();
  void EndStep();
  // A due input event, handled by its kind.
  void HandleInputEvent(const VstMidiEvent& event);

 private:
  void Create();  // takes all the memory the effect uses; may throw std::bad_alloc
  void Free();    // gives back whatever Create took, also after it threw
  void PrepareEventPool();
  void SendAllNotesOff();
  // Writes one message into the first record of `list` and hands the list to the host.
  bool SendMidiMessage(VstEvents* list, std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
  void UpdateEditor();
  // Clamps and stores the value in Parameters and in the given program, then tells the bridge.
  void StoreParameter(VstInt32 index, float value, VstInt32 program);
  float P(int index) const { return Parameters[index].load(std::memory_order_relaxed); }

  // The sequencer, audio thread only.
  void RunSamples(float** inputs, float** outputs, VstInt32 sampleFrames, bool accumulate);
  VstInt32 SkipQuietSamples(VstInt32 limit);
  std::int64_t SamplesBeforeStepStart(std::int32_t offset) const;
  void ReadHostTiming();
  bool KeepsPendingStep(std::int32_t aligned) const;
  void RefreshTiming();
  void MarkBeatPos(double samplePos);
  double BlockBeatPos();
  void Tick();
  double StepLength(double tempo);
  std::int32_t SwingOffset(int step) const;
  std::int32_t GateLength(int step) const;
  bool LegatoHolds(int step, int row) const;
  void ReleaseRow(int row);

  // The last step length and the bits of the tempo, sample rate and Sync it came from.
  struct TStepLengthInputs {
    std::uint64_t Tempo = 0, Rate = 0;
    std::uint32_t Sync = 0;
    bool operator==(const TStepLengthInputs&) const = default;
  };
  struct {
    bool Known = false;
    TStepLengthInputs Inputs;
    double Samples = 0;
  } LastStepLength;
  double BeatPosSamples = 0;  // the sample position BeatPos is to be worked out from
  bool BeatPosKnown = true;

  // The All Notes Off of index 999 may run on any thread beside the audio thread's
  // senders: it has its own record and list, taken at creation, and one caller at a time.
  VstMidiEvent* AllNotesOffEvent = nullptr;
  VstEvents* AllNotesOffEvents = nullptr;
  std::atomic_flag AllNotesOffBusy;
};
