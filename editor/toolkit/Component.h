// The component tree: components owned by a form, controls placed on a parent, windowed
// controls that hold other controls.
//
// Painting: every control paints into the form's one surface, clipped to itself. A windowed
// control fills its face, then its non-windowed children draw on it in creation order, then
// its windowed children draw above them, as child windows lie above their parent's face.
// A change invalidates the control's rectangle; the form paints what is pending in Update.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Canvas.h"
#include "Font.h"
#include "Types.h"

namespace tk {

class TForm;
class TWinControl;

class TObject {
 public:
  virtual ~TObject() = default;
};

using TNotifyEvent = std::function<void(TObject* Sender)>;

class TComponent : public TObject {
 public:
  explicit TComponent(TForm* owner) : owner_(owner) {}
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TForm* Owner() const { return owner_; }
  // True while the owning form is built from its layout data: no event fires then.
  bool Loading() const;
  // Called once when the layout has been read, before the form's window appears.
  virtual void Loaded() {}

 protected:
  TForm* owner_;

 private:
  std::string name_;
};

class TControl : public TComponent {
 public:
  TControl(TForm* owner, TWinControl* parent);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  int Left() const { return left_; }
  int Top() const { return top_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  void SetBounds(int left, int top, int width, int height);
  void SetLeft(int left) { SetBounds(left, top_, width_, height_); }
  void SetTop(int top) { SetBounds(left_, top, width_, height_); }
  void SetWidth(int width) { SetBounds(left_, top_, width, height_); }
  void SetHeight(int height) { SetBounds(left_, top_, width_, height); }
  TRect ClientRect() const { return {0, 0, width_, height_}; }

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  // Visible, and so are all its parents.
  bool Showing() const;

  const TFont& Font() const { return font_; }
  void SetFont(const TFont& font);

  TNotifyEvent OnClick;

  virtual bool Windowed() const { return false; }
  void Invalidate();
  void InvalidateRect(const TRect& rect);  // in the control's coordinates
  // The control's rectangle in the form's client coordinates.
  TRect FormRect() const;

  // How often the control has painted; repaints are visible to tests through it.
  int PaintCount() const { return paintCount_; }

  // Called by the form. Mouse coordinates are the control's own; the control that took the
  // press receives the moves and the release, wherever the pointer goes.
  virtual void Paint(TCanvas& canvas);
  virtual void MouseDown(TMouseButton button, int x, int y, bool doubleClick);
  virtual void MouseMove(int x, int y);
  virtual void MouseUp(TMouseButton button, int x, int y);
  virtual void KeyDown(int key);

 protected:
  // Fires OnClick, unless the form is being loaded.
  void Click();
  // Settings follow one rule: an unchanged value does nothing, a new one repaints.
  template <class T>
  void ChangeSetting(T& field, const T& value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }

 private:
  friend class TForm;
  friend class TWinControl;

  TWinControl* parent_;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  bool visible_ = true;
  TFont font_;
  // A left press that may end in a click: not the second press of a double click.
  bool clicking_ = false;
  int paintCount_ = 0;
};

class TWinControl : public TControl {
 public:
  TWinControl(TForm* owner, TWinControl* parent);
  ~TWinControl() override;

  bool Windowed() const override { return true; }
  const std::vector<TControl*>& Controls() const { return controls_; }

  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // Takes the keyboard focus within the form.
  void SetFocus();
  bool Focused() const;

  void Paint(TCanvas& canvas) override;

 private:
  friend class TControl;
  friend class TForm;

  std::vector<TControl*> controls_;
  TColor color_ = clBtnFace;
};

}  // namespace tk
