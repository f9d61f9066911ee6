// The form: the window that a host's window holds. It owns every component, keeps the
// surface that its controls paint into, the pending regions, the timers, the mouse capture
// and the keyboard focus, and runs them all from ProcessMessages on the user-interface
// thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Backend.h"
#include "Component.h"

namespace tk {

class TTimer;

class TForm : public TWinControl, private TBackendEvents {
 public:
  static const char* KindName() { return "TForm"; }
  // A child of the parent window, on the backend that CreateBackend gives.
  explicit TForm(TNativeHandle parent);
  TForm(TNativeHandle parent, std::unique_ptr<TBackend> backend);
  ~TForm() override;

  // Creates a component owned by the form; controls take their parent as the argument.
  template <class T, class... Args>
  T* Make(std::string name, Args&&... args) {
    auto component = std::make_unique<T>(this, std::forward<Args>(args)...);
    T* made = component.get();
    made->SetName(std::move(name));
    owned_.push_back(std::move(component));
    return made;
  }
  TComponent* FindComponent(std::string_view name) const;

  int ClientWidth() const { return Width(); }
  int ClientHeight() const { return Height(); }
  void SetClientWidth(int width);
  void SetClientHeight(int height);
  // Moves the native window within its parent, keeping its size.
  void MoveTo(int left, int top);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption) { caption_ = std::move(caption); }

  // Building from layout data: while loading, no event fires. EndLoading calls every
  // component's Loaded and then, for a visible form, creates the native window (unless
  // told not to, as after a layout error).
  bool Loading() const { return loading_; }
  void BeginLoading() { loading_ = true; }
  void EndLoading(bool createWindow = true);

  // Creates the native child window of the parent handle, once; false when there is none
  // (no parent, or the backend could not make one): the form then works without a window.
  bool CreateHandle();
  bool HandleAllocated() const { return handle_; }

  // Paints the pending regions at once and shows them.
  void Update();
  // Delivers the queued input, fires the due timers and paints what is pending.
  void ProcessMessages();
  bool PaintPending() const { return !pending_.empty(); }

  std::uint64_t Now() { return backend_->NowMs(); }
  TBackend& Backend() { return *backend_; }
  const TBitmap32& Surface() const { return surface_; }
  TTextRenderer& Text() { return text_; }

  TWinControl* ActiveControl() const { return active_; }
  void SetActiveControl(TWinControl* control);

  // The topmost showing control at the client point.
  TControl* ControlAt(int x, int y);

  // Presses closer in time and place than this are a double click (the Windows defaults).
  static constexpr std::uint64_t kDoubleClickMs = 500;
  static constexpr int kDoubleClickDistance = 2;

 private:
  friend class TControl;
  friend class TTimer;

  void ResizeClient(int width, int height);
  void InvalidateFormRect(const TRect& rect);
  void Forget(TControl* control);
  void AddTimer(TTimer* timer) { timers_.push_back(timer); }
  void RemoveTimer(TTimer* timer);
  void FireDueTimers();
  void PaintRegion(const TRect& rect);
  void PaintWindowed(TWinControl& control, TCanvas& canvas);
  void PaintChild(TControl& control, TCanvas& canvas);
  TPoint ToLocal(const TControl& control, int x, int y) const;

  void NativeExpose(const TRect& rect) override;
  void NativeMouseDown(TMouseButton button, int x, int y) override;
  void NativeMouseMove(int x, int y) override;
  void NativeMouseUp(TMouseButton button, int x, int y) override;
  void NativeKeyDown(int key) override;
  bool NativeWantsKeys() const override;

  std::unique_ptr<TBackend> backend_;
  TNativeHandle parentHandle_;
  bool handle_ = false;
  bool loading_ = false;
  bool destroying_ = false;
  std::string caption_;
  TTextRenderer text_;
  TBitmap32 surface_;
  std::vector<TRect> pending_;
  std::vector<std::unique_ptr<TComponent>> owned_;
  std::vector<TTimer*> timers_;
  TWinControl* active_ = nullptr;
  TControl* capture_ = nullptr;
  unsigned buttonsDown_ = 0;
  struct TPress {
    TControl* Control = nullptr;
    std::uint64_t Time = 0;
    int X = 0, Y = 0;
  } lastPress_;
};

}  // namespace tk
