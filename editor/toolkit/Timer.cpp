#include "Timer.h"

#include <algorithm>

#include "Form.h"

namespace tk {

TTimer::TTimer(TForm* owner) : TComponent(owner) {
  owner_->AddTimer(this);
  Restart();
}

TTimer::~TTimer() { owner_->RemoveTimer(this); }

void TTimer::SetInterval(int ms) {
  ms = std::max(ms, 0);
  if (ms == interval_) return;
  interval_ = ms;
  Restart();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Restart();
}

void TTimer::Restart() {
  if (Running()) due_ = owner_->Now() + static_cast<std::uint64_t>(interval_);
}

void TTimer::Fire(std::uint64_t now) {
  auto interval = static_cast<std::uint64_t>(interval_);
  // Keep the rhythm of the countdown's start; a late pump does not shift later ticks.
  due_ += (now - due_) / interval * interval + interval;
  if (!Loading() && OnTimer) OnTimer(this);
}

}  // namespace tk
