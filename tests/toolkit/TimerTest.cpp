// Timers: the restart rule, the rhythm of a running timer, and ticks only from the pump.
#include <vector>

#include "ToolkitFixture.h"

namespace {

using namespace tktest;

class TimerTest : public THeadlessFormTest {
 protected:
  TimerTest() {
    // Neither interval nor enabled state is set here: the tests rely on a new timer running at
    // 1000 ms, counted from clock time 0.
    Timer = Form->Make<tk::TTimer>("Timer");
    Timer->OnTimer = [this](tk::TObject* sender) {
      EXPECT_EQ(sender, Timer);
      // Stores the clock's time and not just a count, so the tests can tell a shifted rhythm from
      // a kept one.
      Ticks.push_back(Backend->NowMs());
    };
  }

  tk::TTimer* Timer;
  std::vector<std::uint64_t> Ticks;
};

TEST_F(TimerTest, RunningTimerTicksEveryIntervalFromItsStart) {
  Run(3500);
  EXPECT_EQ(Ticks, (std::vector<std::uint64_t>{1000, 2000, 3000}));
}

TEST_F(TimerTest, SettingTheCurrentIntervalOrEnabledStateRestartsNothing) {
  Run(1500);
  // Had this restarted the countdown at 1500, the second tick would come at 2500 instead of 2000.
  Timer->SetInterval(1000);
  Timer->SetEnabled(true);
  Run(1000);
  EXPECT_EQ(Ticks, (std::vector<std::uint64_t>{1000, 2000}));
}

TEST_F(TimerTest, ANewIntervalOrEnabledStateRestartsTheCountdown) {
  Run(1500);
  Timer->SetInterval(400);  // new interval: next tick 400 ms from now
  Run(500);
  EXPECT_EQ(Ticks, (std::vector<std::uint64_t>{1000, 1900}));
  // The clock stands at 2000 here. The next tick would have been due at 2300, within the following
  // run.
  Timer->SetEnabled(false);
  Run(1000);
  EXPECT_EQ(Ticks.size(), 2u) << "a disabled timer does not tick";
  Timer->SetEnabled(true);  // at 3000: the countdown starts again
  Run(450);
  EXPECT_EQ(Ticks, (std::vector<std::uint64_t>{1000, 1900, 3400}));
  Timer->SetInterval(0);
  Run(2000);
  EXPECT_EQ(Ticks.size(), 3u) << "interval 0 stops the timer";
  EXPECT_FALSE(Timer->Running());
}

// The display lines' timer: each message sets 5000, the tick clears and sets 0.
TEST_F(TimerTest, DisplayStyleTimerClearsFiveSecondsAfterTheFirstMessage) {
  struct Case {
    const char* what;
    std::vector<int> messages;  // times of messages after creation
    std::vector<std::uint64_t> clears;
  } cases[] = {
      {"no message", {}, {3000}},
      {"a message at 1 s", {1000}, {6000}},
      {"a second message 4 s later", {1000, 5000}, {6000}},
      {"a message 2 s after a clear", {1000, 8000, 9000}, {6000, 13000}},
  };
  // In the third case the message at 5000 sets the interval already in force, so the clear stays
  // at 1000 + 5000 = 6000. In the last one the timer was stopped at 6000, so the message at 8000
  // starts a new countdown to 13000 and the one at 9000 changes nothing.
  for (const Case& c : cases) {
    auto backend = std::make_unique<tk::THeadlessBackend>();
    tk::THeadlessBackend* clock = backend.get();
    tk::TForm form(kParent, std::move(backend));
    auto* display = form.Make<tk::TTimer>("DisplayTimer");
    display->SetInterval(3000);
    std::vector<std::uint64_t> clears;
    display->OnTimer = [&](tk::TObject*) {
      clears.push_back(clock->NowMs());
      // Stopping with 0 also makes the next message's 5000 a new value, which is what restarts the
      // countdown.
      display->SetInterval(0);
    };
    std::size_t next = 0;
    for (int t = 1; t <= 15000; ++t) {
      clock->Advance(1);
      if (next < c.messages.size() && c.messages[next] == t) {
        display->SetInterval(5000);
        ++next;
      }
      form.ProcessMessages();
    }
    EXPECT_EQ(clears, c.clears) << c.what;
  }
}

TEST_F(TimerTest, TicksComeOnlyFromThePumpAndMissedOnesComeAsOne) {
  // Ticks fell due at 1000 to 5000 while nobody pumped; the single late one is logged at 5500, and
  // the next still comes at 6000, not 6500.
  Backend->Advance(5500);
  EXPECT_TRUE(Ticks.empty());
  Pump();
  EXPECT_EQ(Ticks, (std::vector<std::uint64_t>{5500}));
  Run(600);
  EXPECT_EQ(Ticks, (std::vector<std::uint64_t>{5500, 6000})) << "the rhythm of the start is kept";
}

TEST_F(TimerTest, AHandlerMayStopAnotherTimerThatIsDueAtTheSameTime) {
  auto* second = Form->Make<tk::TTimer>("Second");
  int secondTicks = 0;
  second->OnTimer = [&](tk::TObject*) { ++secondTicks; };
  // Both timers are due at 1000 and this one runs first, so the pump must look at the second
  // timer's state again before calling it.
  Timer->OnTimer = [&](tk::TObject*) { second->SetEnabled(false); };
  Run(1000);
  EXPECT_EQ(secondTicks, 0);
}

}  // namespace
