// The step and MIDI lights and the about panel, on the headless window.
#include <string>
#include <vector>

#include "EditorFixture.h"
#include "WebPage.h"

namespace {

using edtest::EditorWindowTest;

// Checks what the editor window's lights, labels and about lines show after input. The light tests
// set a label's caption and call its click handler directly with a null sender, while most about
// panel steps send mouse clicks at form coordinates and then advance the backend's clock. That
// clock matters for the web link, which a timer opens after the click has returned. The link tests
// swap in a program starter that records each command line in a shared vector, so no browser is
// launched.
constexpr int kLit = 1;
constexpr int kDark = 2;

// The eight step lights' pictures as one text, "12222222" for the first one lit.
std::string StepLights(const TPluginEditorWindow& window) {
  std::string shown;
  // One character per light holds only while the picture indexes are single digits, as 1 and 2
  // are.
  for (const tk::TDIBImageContainer* light : window.LED) shown += std::to_string(light->IndexImage());
  return shown;
}

TEST_F(EditorWindowTest, StepLightsShowTheStepOfTheCaption) {
  // The caption is a zero-based step, so "5" lights the sixth light: "22222122". The cases share
  // one window and run in order, so "-1" after "7" also shows that a caption out of range darkens
  // the light left on.
  const struct {
    const char* Caption;
    const char* Lights;
  } cases[] = {
      {"0", "12222222"}, {"5", "22222122"}, {"7", "22222221"}, {"-1", "22222222"}, {"8", "22222222"}, {"", "22222222"},
  };
  for (const auto& c : cases) {
    Window->StepCounter->SetCaption(c.Caption);
    Window->StepCounterClick(nullptr);
    EXPECT_EQ(StepLights(*Window), c.Lights) << "caption '" << c.Caption << "'";
  }
}

TEST_F(EditorWindowTest, AnUnchangedStepRepaintsNothing) {
  Window->StepCounter->SetCaption("3");
  Window->StepCounterClick(nullptr);
  // Paints what the first click changed, so anything pending later can come only from the second.
  Window->Update();
  ASSERT_FALSE(Window->PaintPending());
  Window->StepCounterClick(nullptr);
  EXPECT_FALSE(Window->PaintPending()) << "the lit light is set dark and lit again before anything paints";
}

TEST_F(EditorWindowTest, MidiLightsGoOnOnlyForTheCaptionOne) {
  struct TLight {
    tk::TLabel* Control;
    tk::TDIBImageContainer* Light;
    void (TPluginEditorWindow::*Handler)(tk::TObject*);
  };
  for (const TLight& l : {TLight{Window->MidiInControl, Window->MidiInLED, &TPluginEditorWindow::MidiInControlClick},
                          TLight{Window->MidiOutControl, Window->MidiOutLED, &TPluginEditorWindow::MidiOutControlClick}}) {
    // Starts from dark, so the check below shows that an empty caption does not light it.
    l.Light->SetIndexImage(kDark);
    (Window.get()->*l.Handler)(nullptr);  // the empty caption of a new window
    EXPECT_EQ(l.Light->IndexImage(), kDark) << l.Control->Name();
    l.Control->SetCaption("1");
    (Window.get()->*l.Handler)(nullptr);
    EXPECT_EQ(l.Light->IndexImage(), kLit) << l.Control->Name();
    EXPECT_EQ(l.Control->Caption(), "") << "the label gives the text back";
  }
}

// Whether the four about lines show, as "1111" or "0000".
std::string AboutShown(const TPluginEditorWindow& window) {
  std::string shown;
  for (const tk::TDIBFadeLabel* line : {window.About1, window.About2, window.About3, window.about4})
    shown += line->Visible() ? '1' : '0';
  return shown;
}

class AboutPanelTest : public EditorWindowTest {
 protected:
  // A click dx pixels right of a control's centre, through the window's own mouse handling.
  void Click(const tk::TControl& control, int dx = 0) {
    const tk::TRect r = control.FormRect();
    // The backend takes whole form coordinates; dx lets a test avoid a control that overlaps the
    // centre.
    Backend->Click((r.Left + r.Right) / 2 + dx, (r.Top + r.Bottom) / 2);
    // Far enough apart that two clicks never make a double click.
    RunUntil(Backend->NowMs() + 600);
  }
};

TEST_F(AboutPanelTest, InformationIconShowsAndHidesTheAboutLines) {
  EXPECT_EQ(AboutShown(*Window), "0000");
  Click(*Window->DIBImage1);
  EXPECT_EQ(AboutShown(*Window), "1111");
  Click(*Window->DIBImage1);
  EXPECT_EQ(AboutShown(*Window), "0000");
}

TEST_F(AboutPanelTest, AClickOnAnAcknowledgementLineHidesThemAll) {
  Click(*Window->DIBImage1);
  Click(*Window->About3, -100);  // left of the web address, which covers About3's right end
  EXPECT_EQ(AboutShown(*Window), "0000");
}

TEST_F(AboutPanelTest, EveryAboutLineShowsWhole) {
  // Each caption is measured in its own line's font, and a text exactly as wide as its control
  // still fits.
  for (const tk::TDIBFadeLabel* line : {Window->About1, Window->About2, Window->About3, Window->about4})
    EXPECT_LE(Window->Text().TextWidth(line->Font(), line->Caption(), line->Width()), line->Width())
        << line->Name() << ": " << line->Caption();
}

#ifndef _WIN32
// Kept outside the fixture because RecordStart is passed as a plain function pointer and cannot
// reach a test object.
std::vector<std::vector<std::string>> started;

bool RecordStart(const char* const argv[]) {
  std::vector<std::string> args;
  // The argument array ends with a null pointer; the strings are copied so that the record does
  // not depend on the caller's memory.
  for (const char* const* a = argv; *a; ++a) args.push_back(*a);
  started.push_back(args);
  return true;
}

class WebLinkTest : public AboutPanelTest {
 protected:
  // The vector outlives each test, so launches recorded by an earlier one are dropped first.
  WebLinkTest() {
    started.clear();
    previous_ = SetProgramStarter(&RecordStart);
  }
  // Puts the earlier starter back, so tests that run afterwards in this process do not record.
  ~WebLinkTest() override { SetProgramStarter(previous_); }
  TProgramStarter previous_;
};

TEST_F(WebLinkTest, TheAddressOpensOncePerArmingOutsideTheClick) {
  Click(*Window->DIBImage1);
  EXPECT_EQ(Window->about4->Caption(), kWebAddress);
  // Two clicks before the timer's first tick: the second finds it armed.
  Window->about4Click(nullptr);
  Window->about4Click(nullptr);
  EXPECT_TRUE(started.empty()) << "the page opens from the timer, not inside the click";
  // Lets the armed timer tick; a single entry then shows that two clicks led to one launch.
  RunUntil(Backend->NowMs() + 50);
  ASSERT_EQ(started, (std::vector<std::vector<std::string>>{{"xdg-open", kWebAddress}}));
  // An interval of 0 means the timer has stopped, so another launch needs another click.
  EXPECT_EQ(Window->webtimer->Interval(), 0);
  EXPECT_EQ(AboutShown(*Window), "1111") << "the about lines stay";

  // No separate wait is needed, since Click itself runs the clock 600 ms on, past the tick.
  Click(*Window->about4);
  EXPECT_EQ(started.size(), 2u) << "a new arming opens the page again";
}

TEST_F(WebLinkTest, ANewWindowStartsWithThePanelHiddenAndTheLinkStopped) {
  Click(*Window->DIBImage1);
  Window->about4Click(nullptr);
  // Replaces the window while the link is still armed, as no time has passed since the click.
  Create();
  EXPECT_EQ(AboutShown(*Window), "0000");
  EXPECT_EQ(Window->webtimer->Interval(), 0);
  // Twice the wait that was enough for a launch in the test above, so a timer left running would
  // show up.
  RunUntil(Backend->NowMs() + 100);
  EXPECT_TRUE(started.empty());
}
#endif

}  // namespace
