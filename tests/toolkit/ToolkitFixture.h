// Headless forms for the toolkit's tests: a fake clock that only the test moves, input
// queued by the test, and the pixels read back from the form's surface.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "HeadlessBackend.h"
#include "Toolkit.h"

const tk::TResourceBundle& TestResources();

namespace tktest {

// Stands for the host's window handle; the headless backend only keeps it.
inline tk::TNativeHandle const kParent = reinterpret_cast<tk::TNativeHandle>(std::uintptr_t{0x4242});

inline std::uint32_t Rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) { return 0xFF000000 | r << 16 | g << 8 | b; }

inline tk::TDIBPicture Solid(int width, int height, std::uint32_t argb, bool masked) {
  tk::TDIBPicture picture;
  picture.Pixels.Resize(width, height, argb);
  picture.Masked = masked;
  return picture;
}

class THeadlessFormTest : public ::testing::Test {
 protected:
  THeadlessFormTest() {
    auto backend = std::make_unique<tk::THeadlessBackend>();
    Backend = backend.get();
    Form = std::make_unique<tk::TForm>(kParent, std::move(backend));
    Form->SetClientWidth(200);
    Form->SetClientHeight(150);
    Form->CreateHandle();
  }

  void Pump() { Form->ProcessMessages(); }
  // Lets ms milliseconds pass, pumping after each one as a host's idle calls would.
  void Run(int ms) {
    for (int i = 0; i < ms; ++i) {
      Backend->Advance(1);
      Form->ProcessMessages();
    }
  }
  std::uint32_t Pixel(int x, int y) const { return Form->Surface().Pixel(x, y); }

  tk::THeadlessBackend* Backend;
  std::unique_ptr<tk::TForm> Form;
};

}  // namespace tktest
