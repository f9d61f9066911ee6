// The editor in a real Windows window: the built DLL loaded through its entry point, its
// editor opened in a top-level window of ours, the window's messages dispatched as a host's
// loop does, and the editor idled as hosts idle it. Pixels are read back through GDI.
#include <windows.h>

#include <gtest/gtest.h>

#include <barrier>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "Bitmap.h"
#include "PluginHost.h"
#include "Resources.h"

const tk::TResourceBundle& FaceResources();

namespace {

constexpr int kWidth = 513;
constexpr int kHeight = 502;

// Dispatches what is queued for this thread, then idles the editor, `rounds` times.
void Pump(mhost::Host& host, int rounds) {
  for (int i = 0; i < rounds; ++i) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    host.Dispatch(effEditIdle);
    Sleep(2);
  }
}

// A top-level window of the editor's size, as a host makes one for an editor. It belongs to
// the calling thread.
HWND MakeHostWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "MoltrevanicTestHost";
  RegisterClassA(&windowClass);  // fails harmlessly once it exists
  RECT frame{0, 0, kWidth, kHeight};
  AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
  return CreateWindowA("MoltrevanicTestHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                       frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, GetModuleHandleA(nullptr),
                       nullptr);
}

class Win32EditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    parent_ = MakeHostWindow();
    ASSERT_NE(parent_, nullptr);
    host_ = std::make_unique<mhost::Host>(MOLTREVANIC_PLUGIN);
    ASSERT_TRUE(host_->Loaded()) << host_->LoadError();
    ASSERT_TRUE(host_->Create());
  }
  void TearDown() override {
    if (host_ && host_->Effect()) host_->Close();
    host_.reset();
    if (parent_) DestroyWindow(parent_);
  }

  HWND Editor() const { return GetWindow(parent_, GW_CHILD); }
  void Open() {
    ASSERT_EQ(host_->Dispatch(effEditOpen, 0, 0, parent_), 1);
    ERect* rect = nullptr;
    host_->Dispatch(effEditGetRect, 0, 0, &rect);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, kWidth);
    EXPECT_EQ(rect->bottom - rect->top, kHeight);
    Pump(*host_, 5);
  }
  // A left click at a point of the editor's client area, as the mouse would deliver it.
  void Click(int x, int y) {
    HWND editor = Editor();
    PostMessageA(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    Pump(*host_, 3);
    PostMessageA(editor, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    Pump(*host_, 3);
  }
  // The automations received since the records were cleared.
  std::vector<std::pair<int, float>> Automations() const {
    std::vector<std::pair<int, float>> found;
    for (const mhost::HostCall& call : host_->Calls())
      if (call.opcode == audioMasterAutomate) found.push_back({call.index, call.opt});
    return found;
  }

  HWND parent_ = nullptr;
  std::unique_ptr<mhost::Host> host_;
};

TEST_F(Win32EditorTest, WindowShowsTheFaceThroughGdi) {
  Open();
  HWND editor = Editor();
  ASSERT_NE(editor, nullptr) << "the editor made no child window";
  RECT client;
  GetClientRect(editor, &client);
  EXPECT_EQ(client.right, kWidth);
  EXPECT_EQ(client.bottom, kHeight);

  tk::TDIBPicture face;
  ASSERT_TRUE(tk::DecodePng(FaceResources().Find("face.png"), false, face));
  // The title strip above the lights shows nothing but the face.
  HDC dc = GetDC(editor);
  int differing = 0, compared = 0;
  for (int y = 0; y < 110; y += 3)
    for (int x = 0; x < kWidth; x += 3) {
      COLORREF shown = GetPixel(dc, x, y);
      std::uint32_t want = face.Pixels.Pixel(x, y);
      ++compared;
      if (GetRValue(shown) != (want >> 16 & 0xFF) || GetGValue(shown) != (want >> 8 & 0xFF) ||
          GetBValue(shown) != (want & 0xFF))
        ++differing;
    }
  ReleaseDC(editor, dc);
  EXPECT_EQ(differing, 0) << "of " << compared << " pixels";
}

TEST_F(Win32EditorTest, ClicksOnAMatrixCellAndASwitchReachTheHost) {
  Open();
  host_->ClearRecords();
  // The matrix's top-right cell (step 8 of the sixth note), off in a new program.
  Click(152 + 27 * 7 + 12, 126 + 12);
  // The Sync On/Off switch, on in a new program.
  Click(467 + 17, 289 + 12);
  EXPECT_EQ(Automations(), (std::vector<std::pair<int, float>>{{57, 1.0f}, {3, 0.0f}}));
  // The repainted cell reaches the screen: only its part of the surface was presented.
  HDC dc = GetDC(Editor());
  const COLORREF cell = GetPixel(dc, 152 + 27 * 7 + 12, 126 + 12);
  ReleaseDC(Editor(), dc);
  EXPECT_EQ(cell, RGB(0, 31, 94)) << "the on cell's dark blue";
}

// The window class of the plug-in's module, which exists while one of its windows does.
bool EditorClassRegistered() {
  HMODULE plugin = GetModuleHandleA("moltrevanic.dll");
  char name[64];
  std::snprintf(name, sizeof name, "MoltrevanicEditor%p", static_cast<void*>(plugin));
  WNDCLASSEXA info{};
  info.cbSize = sizeof info;
  return plugin && GetClassInfoExA(plugin, name, &info);
}

TEST_F(Win32EditorTest, OpeningAndClosingLeavesNoWindowOrObjectBehind) {
  const HANDLE self = GetCurrentProcess();
  Open();
  EXPECT_TRUE(EditorClassRegistered());
  host_->Dispatch(effEditClose);
  Pump(*host_, 2);
  const DWORD gdiBefore = GetGuiResources(self, GR_GDIOBJECTS);
  const DWORD userBefore = GetGuiResources(self, GR_USEROBJECTS);
  for (int i = 0; i < 100; ++i) {
    host_->Dispatch(effEditOpen, 0, 0, parent_);
    Pump(*host_, 1);
    host_->Dispatch(effEditClose);
    ASSERT_EQ(Editor(), nullptr) << "cycle " << i;
  }
  Pump(*host_, 2);
  EXPECT_EQ(GetGuiResources(self, GR_GDIOBJECTS), gdiBefore);
  EXPECT_EQ(GetGuiResources(self, GR_USEROBJECTS), userBefore);
  if (gdiBefore == 0 && userBefore == 0) std::printf("note: this system counts no GUI objects\n");
  EXPECT_FALSE(EditorClassRegistered()) << "the last window takes the module's window class with it";
}

// Two instances of the plug-in in one host, each with its user-interface thread, open their
// editors at the same moment, again and again: each one gets its window every time,
// however the two threads' registrations of the shared window class interleave.
TEST(Win32EditorThreads, TwoInstancesOpenTheirEditorsAtOnce) {
  constexpr int kRounds = 60;
  std::barrier together(2);
  int windows[2] = {0, 0};
  std::string failures[2];
  auto instance = [&](int which) {
    HWND parent = MakeHostWindow();
    mhost::Host host(MOLTREVANIC_PLUGIN);
    bool ready = parent && host.Loaded() && host.Create();
    if (!ready) failures[which] = "no host window or no effect";
    for (int round = 0; round < kRounds; ++round) {
      together.arrive_and_wait();
      if (!ready) continue;
      host.Dispatch(effEditOpen, 0, 0, parent);
      if (GetWindow(parent, GW_CHILD)) ++windows[which];
      Pump(host, 1);
      host.Dispatch(effEditClose);
    }
    if (ready) host.Close();
    if (parent) DestroyWindow(parent);
  };
  std::thread second(instance, 1);
  instance(0);
  second.join();
  for (int which = 0; which < 2; ++which) {
    EXPECT_EQ(failures[which], "") << "instance " << which;
    EXPECT_EQ(windows[which], kRounds) << "instance " << which << ": opens that made no window";
  }
}

}  // namespace
