/*
 * Loads a plug-in library, creates its effect and carries calls both ways. Outgoing calls go
 * through the function pointers of effect_, so apart from Close they need a successful Create
 * before them and no Close since. Incoming ones arrive at the static Callback, which finds the
 * Host and passes them to Answer, and that records them first if recording is on. The records sit
 * behind one mutex, while the sample and message counters are atomics. RunBlock ties audio, sample
 * counter and transport together.
 */
#include "PluginHost.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace mhost {

namespace {

// The host being created: during the entry point the plug-in has no record to pass yet.
thread_local Host* gCreating = nullptr;

}  // namespace

// Failure throws nothing: it leaves entry_ null and a text in error_. A library without an entry
// point keeps its handle, which the destructor still releases.
Library::Library(const std::string& path) {
#if defined(_WIN32)
  // LoadLibrary takes only backslashes as separators; build tools hand over forward ones.
  std::string windowsPath(path);
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  HMODULE module = LoadLibraryA(windowsPath.c_str());
  if (!module) {
    error_ = "cannot load " + path + " (error " + std::to_string(GetLastError()) + ")";
    return;
  }
  handle_ = module;
  FARPROC symbol = GetProcAddress(module, "VSTPluginMain");
  // "main" is tried only when the library does not export VSTPluginMain.
  if (!symbol) symbol = GetProcAddress(module, "main");
  entry_ = reinterpret_cast<EntryProc>(reinterpret_cast<void*>(symbol));
#else
  // RTLD_NOW makes an unresolved symbol fail here, with a message, rather than in the middle of a
  // later call. RTLD_LOCAL keeps the plug-in's symbols from serving libraries loaded afterwards.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    // Read once into a variable, because dlerror clears its message when it is read.
    const char* message = dlerror();
    error_ = message ? message : "cannot load " + path;
    return;
  }
  void* symbol = dlsym(handle_, "VSTPluginMain");
  if (!symbol) symbol = dlsym(handle_, "main");
  entry_ = reinterpret_cast<EntryProc>(symbol);
#endif
  if (!entry_) error_ = "no entry point in " + path;
}

Library::~Library() {
  if (!handle_) return;
#if defined(_WIN32)
  FreeLibrary(static_cast<HMODULE>(handle_));
#else
  dlclose(handle_);
#endif
}

void Transport::Set(double tempo, double sampleRate, bool playing, double ppqPos, double samplePos) {
  answer = true;
  info = VstTimeInfo{};
  info.tempo = tempo;
  info.sampleRate = sampleRate;
  info.ppqPos = ppqPos;
  info.samplePos = samplePos;
  info.timeSigNumerator = 4;
  info.timeSigDenominator = 4;
  info.flags = kVstTempoValid | kVstPpqPosValid | (playing ? kVstTransportPlaying : 0);
  // Advance measures the beat position from this pair, so a new Set also starts a new origin.
  originPpq_ = ppqPos;
  originSample_ = samplePos;
}

void Transport::Advance(VstInt32 frames) {
  if (!answer || !advance || !(info.flags & kVstTransportPlaying)) return;
  info.samplePos += frames;
  // At 120 beats per minute and 44100 Hz, 22050 samples past the origin give 22050 * 120 / (60 *
  // 44100) = 1 quarter note. A rate of 0 moves only samplePos and avoids the division.
  if (info.sampleRate > 0) info.ppqPos = originPpq_ + (info.samplePos - originSample_) * info.tempo / (60.0 * info.sampleRate);
}

Host::Host(const std::string& pluginPath) : library_(pluginPath) {}

// This body runs before library_ is destroyed, so effClose still finds the plug-in's code loaded.
Host::~Host() {
  if (effect_) Close();
}

// Also false when an effect already exists, so a second call cannot replace and lose the first.
bool Host::Create() {
  if (!library_.Loaded() || effect_) return false;
  // Lets Callback find this host while the entry point runs, when effect->user is not set yet. The
  // variable is per thread, so hosts created on different threads do not mix.
  gCreating = this;
  AEffect* effect = library_.Entry()(&Host::Callback);
  gCreating = nullptr;
  if (!effect) return false;
  effect->user = this;
  effect_ = effect;
  return true;
}

VstIntPtr Host::Close() {
  if (!effect_) return 0;
  VstIntPtr answer = effect_->dispatcher(effect_, effClose, 0, 0, nullptr, 0);
  // Forgotten at once: a second Close answers 0, and the destructor does not send effClose again.
  effect_ = nullptr;
  return answer;
}

VstIntPtr Host::Dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

void Host::SetParameter(VstInt32 index, float value) { effect_->setParameter(effect_, index, value); }

float Host::GetParameter(VstInt32 index) { return effect_->getParameter(effect_, index); }

std::string Host::Text(VstInt32 opcode, VstInt32 index, VstIntPtr value) {
  char buffer[512];
  // The 0x7F filling makes an unanswered query visible as a run of 511 such characters instead of
  // an empty name. The zero in the last place ends the string even if the plug-in writes no
  // terminator.
  std::memset(buffer, 0x7F, sizeof buffer);
  buffer[sizeof buffer - 1] = 0;
  Dispatch(opcode, index, value, buffer);
  return std::string(buffer);
}

VstMidiEvent Host::Midi(std::uint8_t status, std::uint8_t data1, std::uint8_t data2, VstInt32 deltaFrames) {
  VstMidiEvent event{};
  event.type = kVstMidiType;
  event.byteSize = sizeof(VstMidiEvent);
  event.deltaFrames = deltaFrames;
  // 0x90 turns negative where char is signed; readers convert back to unsigned char before testing
  // it.
  event.midiData[0] = static_cast<char>(status);
  event.midiData[1] = static_cast<char>(data1);
  event.midiData[2] = static_cast<char>(data2);
  return event;
}

// List and copies live only until the call returns, so a plug-in has to copy what it wants to
// keep. An empty vector is still sent, as a list of 0 events.
VstIntPtr Host::SendEvents(const std::vector<VstMidiEvent>& events) {
  // A list with room for every pointer, laid out as hosts do: count, reserved, pointers.
  std::vector<VstMidiEvent> copies(events);
  std::vector<unsigned char> storage(sizeof(VstEvents) + copies.size() * sizeof(VstEvent*));
  auto* list = reinterpret_cast<VstEvents*>(storage.data());
  list->numEvents = static_cast<VstInt32>(copies.size());
  list->reserved = 0;
  // Through a pointer: the list runs past the two entries that the record declares.
  VstEvent** entries = list->events;
  for (std::size_t i = 0; i < copies.size(); ++i) entries[i] = reinterpret_cast<VstEvent*>(&copies[i]);
  return SendEventList(list);
}

VstIntPtr Host::SendEventList(VstEvents* list) { return Dispatch(effProcessEvents, 0, 0, list); }

void Host::RunBlock(VstInt32 frames, bool replacing) {
  // A count of zero or less asks for no buffer space but still reaches the plug-in unchanged; only
  // the bookkeeping after the call is skipped.
  std::size_t size = frames > 0 ? static_cast<std::size_t>(frames) : 0;
  for (int c = 0; c < 2; ++c) {
    // Buffers grow and never shrink, so a short block after a long one keeps the rest of the
    // samples. Only added samples are zeroed.
    input_[c].resize(std::max(input_[c].size(), size), 0.f);
    output_[c].resize(std::max(output_[c].size(), size), 0.f);
  }
  float* inputs[2] = {input_[0].data(), input_[1].data()};
  float* outputs[2] = {output_[0].data(), output_[1].data()};
  // Copies the two pointers, not samples: the result then lands in input_ and replaces what was
  // there, and output_ is left alone.
  if (inPlace) std::copy(inputs, inputs + 2, outputs);
  if (replacing)
    effect_->processReplacing(effect_, inputs, outputs, frames);
  else
    effect_->process(effect_, inputs, outputs, frames);
  if (frames <= 0) return;
  // Counted after the plug-in has run, so what it sends during a block carries the block's first
  // sample: the third block of 1 sample stamps 2.
  samplesProcessed_ += frames;
  transport.Advance(frames);
}

void Host::ProcessReplacing(VstInt32 frames) { RunBlock(frames, true); }

void Host::Process(VstInt32 frames) { RunBlock(frames, false); }

void Host::RunSamples(std::int64_t frames, bool replacing) {
  for (std::int64_t i = 0; i < frames; ++i) RunBlock(1, replacing);
}

std::vector<HostCall> Host::Calls() const {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  return calls_;
}

std::vector<ReceivedMidi> Host::MidiReceived() const {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  return midi_;
}

void Host::ClearRecords() {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  calls_.clear();
  midi_.clear();
}

std::vector<HostCall> Host::TakeCalls() {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  midi_.clear();
  // The exchange empties the list under the same lock that reads it, so a call from another thread
  // lands either in this take or in the next.
  return std::exchange(calls_, {});
}

int Host::CountCalls(VstInt32 opcode) const {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  return static_cast<int>(std::count_if(calls_.begin(), calls_.end(),
                                        [opcode](const HostCall& call) { return call.opcode == opcode; }));
}

VstIntPtr VSTCALLBACK Host::Callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                     void* ptr, float opt) {
  // A call with no effect, or with one whose user is still null, belongs to the host being created
  // on this thread. With none, the answer is 0.
  Host* host = effect && effect->user ? static_cast<Host*>(effect->user) : gCreating;
  return host ? host->Answer(effect, opcode, index, value, ptr, opt) : 0;
}

VstIntPtr Host::Answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                       float opt) {
  if (recording.load(std::memory_order_relaxed)) Record(effect, opcode, index, value, ptr, opt);
  switch (opcode) {
    case audioMasterVersion:
      return versionAnswer;
    case audioMasterGetTime:
      // Hands out the live record, not a copy: its contents change with the next Advance or Set.
      return transport.answer ? reinterpret_cast<VstIntPtr>(&transport.info) : 0;
    case audioMasterProcessEvents: {
      auto* list = static_cast<VstEvents*>(ptr);
      if (!list) return 0;
      VstEvent* const* entries = list->events;
      for (VstInt32 i = 0; i < list->numEvents; ++i) {
        VstEvent* event = entries[i];
        if (!event || event->type != kVstMidiType) continue;
        messagesCounted_.fetch_add(1, std::memory_order_relaxed);
        // The mask drops the channel: 0x93 counts as 0x90, a note-on on channel 4.
        if ((static_cast<unsigned char>(reinterpret_cast<VstMidiEvent*>(event)->midiData[0]) & 0xF0) == 0x90)
          noteOnsCounted_.fetch_add(1, std::memory_order_relaxed);
      }
      return 1;
    }
    case audioMasterWantMidi:
    case audioMasterAutomate:
      return 1;
    default:
      return 0;
  }
}

void Host::Record(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  std::lock_guard<std::mutex> lock(recordsMutex_);
  calls_.push_back(HostCall{opcode, index, value, opt, effect != nullptr, samplesProcessed_});
  // The cast is made for every opcode, but the pointer is followed only after the test below has
  // found an event list.
  auto* list = static_cast<VstEvents*>(ptr);
  if (opcode != audioMasterProcessEvents || !list) return;
  VstEvent* const* entries = list->events;
  for (VstInt32 i = 0; i < list->numEvents; ++i) {
    VstEvent* event = entries[i];
    if (event && event->type == kVstMidiType)
      midi_.push_back(ReceivedMidi{*reinterpret_cast<VstMidiEvent*>(event), list->numEvents, samplesProcessed_});
  }
}

}  // namespace mhost
