// The skinned knob: a body picture with a pointer picture that orbits its centre.
//
// Position always lies within Min..Max: every assignment, by the mouse or by code, is
// clamped, repaints the knob and fires OnChange, also when the position did not change.
// While the form is loaded from layout data, assignments fire nothing, and the range is
// applied once the layout is read (so Min, Max and Position may come in any order).
//
// Mouse: a press on the pointer and a move turn the knob to follow the mouse's angle
// around the centre; a press elsewhere steps the position by one toward the pressed angle,
// at once and then every 50 ms while the button is held, until it points there.
//
// A drag turns the knob by as much as the mouse turns around the centre, from where the
// pointer stood at the press: grabbing the pointer a little off its middle moves nothing,
// and a mouse that goes on past an end, through the gap of the sweep, leaves the knob at
// that end until it comes back the way it went, instead of flipping to the other end.
// Near the centre the mouse's angle says nothing: moves there, and a move across the
// centre, turn nothing. Once the steps of a press beside the pointer have reached the
// pressed angle, moving the mouse with the button still held drags the knob from there.
// Each move of a drag, and a press where the pointer already points, is an assignment too.
#pragma once

#include "Component.h"
#include "DIBImages.h"
#include "Timer.h"

namespace tk {

class TDIBDial : public TControl {
 public:
  static const char* KindName() { return "TDIBDial"; }
  TDIBDial(TForm* owner, TWinControl* parent);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  void SetMin(int min);
  void SetMax(int max);
  void SetPosition(int position);

  TDIBImageList* ImageList() const { return images_; }
  void SetImageList(TDIBImageList* images);
  int IndexMain() const { return indexMain_; }
  void SetIndexMain(int index);
  int IndexPointer() const { return indexPointer_; }
  void SetIndexPointer(int index);

  // Degrees clockwise from 12 o'clock: the pointer's angle at Min, and how far it turns
  // from Min to Max.
  int PointerStart() const { return start_; }
  int PointerRange() const { return range_; }
  void SetPointerAngles(int start, int range);
  int PointerRadius() const { return radius_; }
  void SetPointerRadius(int radius);
  bool PointerRotate() const { return rotate_; }
  void SetPointerRotate(bool rotate);

  TNotifyEvent OnChange;

  // In whole degrees, with integer divisions that drop the remainder:
  // a = (Position - Min) * 360 / (Max - Min); angle = (Start + a * Range / 360) mod 360.
  int PointerAngle() const;
  // The position whose pointer comes nearest to the angle (degrees clockwise from 12
  // o'clock); an angle outside the pointer's sweep gives the nearer end.
  int PositionAtAngle(double degrees) const;
  // The pointer picture's centre in the knob's coordinates.
  double PointerX() const;
  double PointerY() const;

  static constexpr int kRepeatMs = 50;
  // Closer than this to the centre, in pixels, the mouse's angle turns nothing.
  static constexpr double kDeadRadius = 2.0;

  void Loaded() override;
  void Paint(TCanvas& canvas) override;
  void MouseDown(TMouseButton button, int x, int y, bool doubleClick) override;
  void MouseMove(int x, int y) override;
  void MouseUp(TMouseButton button, int x, int y) override;

 private:
  int Clamp(int position) const;
  void FitToBody();
  // A point relative to the knob's centre, y pointing down.
  struct TVector {
    double X, Y;
  };
  // Mouse coordinates name a pixel; angles and distances are taken from its middle.
  TVector FromCentre(int x, int y) const;
  // Degrees clockwise from 12 o'clock, 0..360.
  static double AngleOf(TVector v);
  double AngleAt(int x, int y) const;
  bool OnPointer(int x, int y) const;
  // The pointer's turn from its angle at Min, in degrees (0..Range), and the position whose
  // pointer comes nearest to a turn.
  int PointerTurn() const;
  int PositionAtTurn(double turn) const;
  void StartDrag(double turn);
  void StepTowardTarget();

  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  TDIBImageList* images_ = nullptr;
  int indexMain_ = -1;
  int indexPointer_ = -1;
  int start_ = 225;
  int range_ = 270;
  int radius_ = 10;
  bool rotate_ = false;

  enum class TGesture { None, Dragging, Stepping } gesture_ = TGesture::None;
  int target_ = 0;
  // The drag: the knob's turn as the mouse has turned it, unbounded (past an end it keeps
  // counting, so the knob waits there); and the mouse point the turn was last taken at.
  double dragTurn_ = 0;
  TVector mouse_{0, 0};
  TTimer repeat_;
};

}  // namespace tk
