// The editor as a host opens it: a real effect whose bridge creates the window on a
// headless backend with a fake clock, and a host callback that records what the effect
// reports. Input goes through the backend, so the toolkit's own mouse and key handling
// decides what reaches the handlers.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "APluginEditor.h"
#include "BridgeFixture.h"
#include "HeadlessBackend.h"
#include "uEditor.h"
#include "uPlugin.h"

namespace controls_test {

// What the effect reported to the host with audioMasterAutomate.
struct TAutomation {
  int Index;
  float Value;
  bool operator==(const TAutomation&) const = default;
};
void PrintTo(const TAutomation& a, std::ostream* os);

using TLines = std::array<std::string, 3>;

// Two clicks further apart than this are two clicks, not a double click.
constexpr std::uint64_t kDoubleClickGap = tk::TForm::kDoubleClickMs + 1;

class TOpenEditor : public ::testing::Test {
 protected:
  TOpenEditor();
  ~TOpenEditor() override;
  void SetUp() override;

  // Closes the editor and opens a new window, as a host does after changing the effect
  // with its editor closed. Tests ASSERT_TRUE(Opened()) afterwards.
  void Reopen();
  bool Opened() const;

  // Automation reports since the last call.
  std::vector<TAutomation> TakeAutomation();
  TLines Lines() const;

  // One millisecond at a time, pumped as a host's idle would.
  void Run(std::uint64_t ms);
  // Up to and including the Updater's next tick.
  void RunToNextTick();
  void Pump() { Window->ProcessMessages(); }

  // A left press and release in the middle of a control, or of a grid cell.
  void ClickOn(const tk::TControl& control);
  tk::TPoint CellCentre(int col, int row) const;
  void ClickCell(int col, int row);

  float Mirror(int index) const { return Window->Parameters[static_cast<std::size_t>(index)].load(); }

  // Windows come on headless backends while the fixture lives.
  bridgetest::HeadlessWindows Windows;
  APlugin Plugin;
  APluginEditor* Bridge = nullptr;
  TPluginEditorWindow* Window = nullptr;
  tk::THeadlessBackend* Backend = nullptr;

 private:
  void Open();
};

// A pixel of the form's surface as the colour value the window's tables use (0x00BBGGRR).
tk::TColor ColorAt(const tk::TForm& form, int x, int y);

}  // namespace controls_test
