// The X11 backend in a real X server: Xvfb, started by the test on a display number of its
// own choosing, a parent window standing for the host's, a click through XTest and the
// repainted pixel read back with XGetImage.
// The toolkit and GoogleTest come before Xlib, whose macros (None, Bool, Expose) would
// clash with their names.
#include "ToolkitFixture.h"
#include "X11Backend.h"
#include "Xvfb.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace tktest;

class X11WindowTest : public xtest::TXServerTest {
 protected:
  void SetUp() override {
    StartServer("320x240x24");
    if (!Started()) return;
    int event = 0, error = 0, major = 0, minor = 0;
    ASSERT_TRUE(XTestQueryExtension(Host, &event, &error, &major, &minor)) << "no XTest in Xvfb";
    // The host's window at the root's top-left: no window manager moves it.
    Parent = XCreateSimpleWindow(Host, DefaultRootWindow(Host), 0, 0, 200, 150, 0, 0, 0x808080);
    XMapWindow(Host, Parent);
    XSync(Host, False);
  }

  // Pumps the form as a host's idle would until done() holds or five seconds pass.
  template <class Done>
  bool PumpUntil(tk::TForm& form, Done done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      form.ProcessMessages();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  unsigned long PixelOf(unsigned long window, int x, int y) {
    XImage* image = XGetImage(Host, window, x, y, 1, 1, AllPlanes, ZPixmap);
    // A pixel read below is masked to 24 bits, so this value can never match an expected colour.
    if (!image) return ~0ul;
    unsigned long pixel = XGetPixel(image, 0, 0) & 0xFFFFFF;
    XDestroyImage(image);
    return pixel;
  }

  ::Window Parent = 0;
};

TEST_F(X11WindowTest, ChildWindowRepaintsAfterAClick) {
  auto backend = std::make_unique<tk::TX11Backend>(Server->Name().c_str());
  tk::TX11Backend* x11 = backend.get();
  tk::TForm form(reinterpret_cast<tk::TNativeHandle>(Parent), std::move(backend));
  form.SetClientWidth(100);
  form.SetClientHeight(80);
  auto* button = form.Make<tk::TDIBImageContainer>("Button", &form);
  button->SetBounds(10, 10, 40, 30);
  button->SetColor(tk::clRed);
  int clicks = 0;
  // The colour change makes one pixel prove the whole path: click received, handler run, window
  // repainted.
  button->OnClick = [&](tk::TObject*) {
    ++clicks;
    button->SetColor(tk::clBlue);
  };
  ASSERT_TRUE(form.CreateHandle());
  form.MoveTo(20, 30);
  ASSERT_NE(x11->Window(), 0u);
  ASSERT_TRUE(PumpUntil(form, [&] { return PixelOf(x11->Window(), 25, 25) == 0xFF0000; }))
      << "the form's face never reached the window: " << std::hex << PixelOf(x11->Window(), 25, 25);

  // XTest takes root coordinates: the parent is at 0,0 and the form at 20,30, so form point 25,25
  // is 45,55 on the root. It lies inside the button, which covers 10 to 50 across and 10 to 40
  // down.
  XTestFakeMotionEvent(Host, DefaultScreen(Host), 20 + 25, 30 + 25, 0);
  XTestFakeButtonEvent(Host, 1, True, 0);
  XTestFakeButtonEvent(Host, 1, False, 0);
  XSync(Host, False);
  ASSERT_TRUE(PumpUntil(form, [&] { return clicks > 0 && PixelOf(x11->Window(), 25, 25) == 0x0000FF; }))
      << "clicks " << clicks << ", pixel " << std::hex << PixelOf(x11->Window(), 25, 25);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(PixelOf(x11->Window(), 5, 5), 0xF0F0F0u) << "the form's own face, clBtnFace";
  EXPECT_EQ(hostErrors, 0);
}

// A host keeps its own keys (the space bar that starts its transport) while the user turns
// the plug-in's controls; only a control that takes keys, the grid, takes the focus.
TEST_F(X11WindowTest, OnlyAClickOnAControlThatTakesKeysTakesTheKeyboardFocus) {
  auto backend = std::make_unique<tk::TX11Backend>(Server->Name().c_str());
  tk::TX11Backend* x11 = backend.get();
  tk::TForm form(reinterpret_cast<tk::TNativeHandle>(Parent), std::move(backend));
  form.SetClientWidth(200);
  form.SetClientHeight(150);
  auto* button = form.Make<tk::TDIBImageContainer>("Button", &form);
  button->SetBounds(10, 10, 40, 30);
  int clicks = 0;
  button->OnClick = [&](tk::TObject*) { ++clicks; };
  auto* grid = form.Make<tk::TStringGrid>("Grid", &form);
  grid->SetBounds(60, 10, 130, 130);
  grid->SetFixedCols(0);
  grid->SetFixedRows(0);
  grid->SetDefaultColWidth(30);
  grid->SetDefaultRowHeight(30);
  ASSERT_TRUE(form.CreateHandle());
  ASSERT_TRUE(PumpUntil(form, [&] { return PixelOf(x11->Window(), 5, 5) == 0xF0F0F0; }));
  XSetInputFocus(Host, Parent, RevertToParent, CurrentTime);
  auto click = [&](int x, int y) {
    XTestFakeMotionEvent(Host, DefaultScreen(Host), x, y, 0);
    XTestFakeButtonEvent(Host, 1, True, 0);
    XTestFakeButtonEvent(Host, 1, False, 0);
    XSync(Host, False);
  };
  auto focus = [&] {
    ::Window focused = 0;
    int revert = 0;
    XGetInputFocus(Host, &focused, &revert);
    return focused;
  };

  click(25, 25);
  ASSERT_TRUE(PumpUntil(form, [&] { return clicks == 1; }));
  EXPECT_EQ(focus(), Parent) << "a click on a control that takes no keys";

  click(60 + 2 * 31 + 10, 10 + 31 + 10);  // the grid's cell 2, 1
  ASSERT_TRUE(PumpUntil(form, [&] { return grid->Focused() && grid->Col() == 2; }));
  EXPECT_EQ(focus(), x11->Window());
  XTestFakeKeyEvent(Host, XKeysymToKeycode(Host, XK_Left), True, 0);
  XTestFakeKeyEvent(Host, XKeysymToKeycode(Host, XK_Left), False, 0);
  XSync(Host, False);
  EXPECT_TRUE(PumpUntil(form, [&] { return grid->Col() == 1; })) << "the arrow reaches the grid";
  EXPECT_EQ(hostErrors, 0);
}

TEST_F(X11WindowTest, MissingParentFailsCleanlyAndLeavesTheHostsHandler) {
  const auto missing = reinterpret_cast<tk::TNativeHandle>(std::uintptr_t{0x3FFFFFF});
  tk::TForm form(missing, std::make_unique<tk::TX11Backend>(Server->Name().c_str()));
  form.SetClientWidth(100);
  form.SetClientHeight(80);
  EXPECT_FALSE(form.CreateHandle());
  EXPECT_FALSE(form.HandleAllocated());
  form.ProcessMessages();
  EXPECT_EQ(hostErrors, 0) << "our connection's errors stay ours";
  // The host's own error still reaches the host's handler.
  XMapWindow(Host, 0x3FFFFFF);
  XSync(Host, False);
  EXPECT_EQ(hostErrors, 1);
  EXPECT_EQ(XSetErrorHandler(&CountError), &CountError) << "our handler is not left installed";
}

TEST_F(X11WindowTest, NoDisplayFailsCleanly) {
  // Construction alone reports nothing; the missing server shows as a false result from
  // CreateChild.
  tk::TX11Backend backend(":987654");
  EXPECT_FALSE(backend.CreateChild(reinterpret_cast<tk::TNativeHandle>(Parent), 10, 10));
}

}  // namespace
