// A timer of the form, counting on the backend's clock and fired from the form's
// ProcessMessages, so its handler runs on the user-interface thread.
//
// Giving Interval or Enabled a new value stops the countdown and starts a new one from that
// moment (none while the interval is 0 or the timer is disabled); giving either the value
// it already has changes nothing. A running timer fires every Interval milliseconds from
// the start of its countdown; ticks missed while nobody pumped come as one.
#pragma once

#include <cstdint>

#include "Component.h"

namespace tk {

class TTimer : public TComponent {
 public:
  static const char* KindName() { return "TTimer"; }
  explicit TTimer(TForm* owner);
  ~TTimer() override;

  int Interval() const { return interval_; }
  void SetInterval(int ms);  // below 0 counts as 0
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool Running() const { return enabled_ && interval_ > 0; }

  TNotifyEvent OnTimer;

 private:
  friend class TForm;
  void Restart();
  bool DueAt(std::uint64_t now) const { return Running() && now >= due_; }
  void Fire(std::uint64_t now);

  int interval_ = 1000;
  bool enabled_ = true;
  std::uint64_t due_ = 0;
};

}  // namespace tk
