// The effect's state right after creation, seen from inside.
#include <gtest/gtest.h>

#include "../../editor/APluginEditor.h"
#include "TestHost.h"
#include "uPlugin.h"

namespace {

// The ASSERT lines guard what follows them: events[0] is read only once the list is known to hold
// an entry, and the editor is used only once the cast has given a non-null pointer.
TEST(EffectCreation, StartingValues) {
  APlugin plugin(testhost::TestHost::Callback);
  EXPECT_EQ(plugin.CurrentProgram(), 0);
  EXPECT_EQ(plugin.NextStepAt, 21050);
  EXPECT_EQ(plugin.OutputChannel, 1);
  EXPECT_EQ(plugin.EditorClosed.load(), 0);
  EXPECT_EQ(plugin.PendingCount, 0);
  EXPECT_EQ(plugin.CurrentStep.load(), 0);
  EXPECT_EQ(plugin.SampleCounter, 0);
  EXPECT_EQ(plugin.SamplesPerStep, 0);
  EXPECT_EQ(plugin.HeldNotes->GetInputMode(), 1);
  EXPECT_EQ(plugin.HeldNotes->GetOutputOrder(), 1);
  EXPECT_EQ(plugin.HeldNotes->GetCount(), 0);
  ASSERT_EQ(plugin.OutEvents->numEvents, 1);
  EXPECT_EQ(plugin.OutEvents->events[0], reinterpret_cast<VstEvent*>(plugin.EventPool[0]));
  for (int i = 0; i < kEventPoolSize; ++i) {
    EXPECT_EQ(plugin.EventPool[i]->type, kVstMidiType) << "record " << i;
    if (i > 0) {
      // Record 0 is left out because OutEvents points at it for sending; the free mark belongs to
      // the slots from 1 up, which hold queued input.
      EXPECT_EQ(plugin.EventPool[i]->deltaFrames, -99) << "slot " << i << " is free";
    }
  }
  // Program 0 is the current one, so the live values must equal its stored ones.
  for (int k = 0; k < kNumParams; ++k)
    EXPECT_EQ(plugin.Parameters[k].load(), plugin.Programs[0]->Parameters[k].load()) << "parameter " << k;
  auto* bridge = dynamic_cast<APluginEditor*>(plugin.getEditor());
  ASSERT_NE(bridge, nullptr);
  EXPECT_EQ(bridge->Plugin(), &plugin);
  EXPECT_EQ(bridge->UseCount, 0);
  EXPECT_EQ(bridge->Window, nullptr);
}

}  // namespace
