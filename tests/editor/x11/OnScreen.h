// For the tests that run the editor inside a real host under Xvfb: the editor's face as the
// host's window must show it, and the X server's side, a window's pixels read back and a
// click sent through XTest. Include it before Xlib's other users: its own includes come
// before Xlib, whose macros (None, Bool, Expose) would clash with their names.
#pragma once

#include "../BridgeFixture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace bridgetest {

constexpr int kLit = 1;  // GeneralPictures of the lights
constexpr int kDark = 2;

// What the editor shows, painted headlessly by the window alone (no bridge): the face with
// the engine's starting values, and how each step light and each MIDI light looks lit, its
// picture set directly.
struct TExpectedFace {
  TExpectedFace() {
    APlugin plugin(SilentHost);
    TParameterMirror mirror{};
    for (int k = 0; k < kNumParams; ++k) mirror[k].store(plugin.Parameters[k].load());
    TPluginEditorWindow window(kParent, mirror, std::make_unique<tk::THeadlessBackend>());
    window.Effect = &plugin;
    window.UpdaterTimer(window.Updater);
    window.Update();
    Width = window.ClientWidth();
    Height = window.ClientHeight();
    Face = Pixels(window.Surface());
    for (int step = 0; step < kSteps; ++step) {
      for (int light = 0; light < kSteps; ++light) window.LED[light]->SetIndexImage(light == step ? kLit : kDark);
      window.Update();
      Lights[step] = window.LED[step]->FormRect();
      LitLight[step] = Cut(Pixels(window.Surface()), Lights[step]);
    }
    MidiLights[0] = window.MidiInLED->FormRect();
    MidiLights[1] = window.MidiOutLED->FormRect();
    window.MidiInLED->SetIndexImage(kLit);
    window.MidiOutLED->SetIndexImage(kLit);
    window.Update();
    for (int light = 0; light < 2; ++light) LitMidiLight[light] = Cut(Pixels(window.Surface()), MidiLights[light]);
    SyncOnOff = window.SyncOnOff->FormRect();
    SwingOnOff = window.SwingOnOff->FormRect();
  }
  static std::vector<std::uint32_t> Pixels(const tk::TBitmap32& surface) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < surface.Height(); ++y)
      for (int x = 0; x < surface.Width(); ++x) pixels.push_back(surface.Pixel(x, y) & 0xFFFFFF);
    return pixels;
  }
  std::vector<std::uint32_t> Cut(const std::vector<std::uint32_t>& pixels, const tk::TRect& rect) const {
    std::vector<std::uint32_t> part;
    for (int y = rect.Top; y < rect.Bottom; ++y)
      for (int x = rect.Left; x < rect.Right; ++x) part.push_back(pixels[static_cast<std::size_t>(y * Width + x)]);
    return part;
  }
  // The lights change while the phrase plays; the rest of the face does not.
  bool Steady(int x, int y) const {
    for (const tk::TRect& light : Lights)
      if (light.Contains(x, y)) return false;
    for (const tk::TRect& light : MidiLights)
      if (light.Contains(x, y)) return false;
    return true;
  }
  // Pixels of the steady face that differ in `pixels`, and the first of them.
  int Differences(const std::vector<std::uint32_t>& pixels, std::string& first) const {
    int count = 0;
    for (int y = 0; y < Height; ++y)
      for (int x = 0; x < Width; ++x) {
        std::size_t i = static_cast<std::size_t>(y * Width + x);
        if (!Steady(x, y) || pixels[i] == Face[i]) continue;
        if (count++ == 0) {
          char text[96];
          std::snprintf(text, sizeof text, "(%d, %d): 0x%06x, painted 0x%06x", x, y, pixels[i], Face[i]);
          first = text;
        }
      }
    return count;
  }

  int Width = 0;
  int Height = 0;
  std::vector<std::uint32_t> Face;
  tk::TRect Lights[kSteps];
  std::vector<std::uint32_t> LitLight[kSteps];
  tk::TRect MidiLights[2];  // in, out
  std::vector<std::uint32_t> LitMidiLight[2];
  tk::TRect SyncOnOff;
  tk::TRect SwingOnOff;
};

// The X server's pixels of the window, 0xRRGGBB, row by row; empty when it has none.
inline std::vector<std::uint32_t> GrabWindow(Display* display, ::Window window, int width, int height) {
  std::vector<std::uint32_t> pixels;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                            AllPlanes, ZPixmap);
  if (!image) return pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
  XDestroyImage(image);
  return pixels;
}

// A left click through XTest at a point of the window.
inline void ClickAt(Display* display, ::Window window, int x, int y) {
  int rootX = 0, rootY = 0;
  ::Window ignored = 0;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &ignored);
  XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, 0);
  XTestFakeButtonEvent(display, 1, True, 0);
  XTestFakeButtonEvent(display, 1, False, 0);
  XSync(display, False);
}

}  // namespace bridgetest
