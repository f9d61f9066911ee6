// What must hold whatever a host throws at the plug-in: the checks that the reliability
// tests and the fuzz target share. Each answers an empty text while the invariant holds,
// and otherwise says what broke it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "PluginHost.h"

namespace reliability {

// Every message the host received is one whole channel message in the outgoing record's
// fixed layout (type, size, offset 0, the unused fields 0, a one-event list), with a status
// byte, data bytes below 0x80 and 0 after a two-byte message. Note-ons come only from the
// sequencer, so they are on MIDI channel 2.
std::string CheckMessages(const std::vector<mhost::ReceivedMidi>& midi);

// After the input has released every note and the sequencer has played on long enough at a
// valid tempo: each note the plug-in turned on on MIDI channel 2 has had its note-off after
// its last note-on. With `strict`, where nothing else sends on channel 2, also no note-off
// there finds its note already off (legato may repeat a note-on without one in between).
std::string CheckNoNoteLeftOn(const std::vector<mhost::ReceivedMidi>& midi, bool strict);

// A stored parameter value lies in 0..1, judged by its bits so that no floating-point mode
// can blur the test: -0 counts as 0, a negative subnormal does not.
bool StoredValueInRange(float value);
// The current values of parameters 0..89 as getParameter answers them.
std::string CheckStoredValues(mhost::Host& host);
// The same for all 16 programs, each selected in turn; the current program is selected again.
std::string CheckEveryProgram(mhost::Host& host);

// Runs one block through the host (processReplacing or the accumulating process, in place
// when the host says so) and checks its audio against input + 1e-25 (or output + input +
// 1e-25), bit for bit, and that the current step stays within 0..7.
std::string ProcessChecked(mhost::Host& host, VstInt32 frames, bool replacing);

// The effect's own fields behind the record's object pointer, read on the audio thread
// between blocks: the step the editor's lights will show.
int CurrentStep(const mhost::Host& host);

// Ends a run: lets the queued input fall due, releases every note of the input channel (as
// often as the held-note buffer may hold one note), then plays the sequencer at 120 beats
// per minute with the transport running until the hold-off of its last step has passed
// and four more steps of an eighth of a beat have started.
// False, having waited at most `patience` samples for each, when the queue or the hold-off
// lasts longer (an event offset or a step of hours): then no note-off can be expected yet.
bool ReleaseEverythingAndPlayOut(mhost::Host& host, int inputChannel, std::int64_t patience = 4'000'000);

}  // namespace reliability
