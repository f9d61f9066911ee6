#include "uEditorTables.h"

#include <algorithm>
#include <cmath>

#include "DVSTExtra.h"

namespace {

using W = TPluginEditorWindow;

// The texts are the window's own, as its users know them.
constexpr TKnobFamily kKnobFamilies[] = {
    {"InputModeKnob", 1, {&W::InputModeKnob}, kInputMode, TKnobMapping::Scaled, "Input Mode",
     {"Low Note", "High Note", "Last Note"}, true},
    {"OutputModeKnob", 1, {&W::OutputModeKnob}, kOutputOrder, TKnobMapping::Scaled, "Output Note Order",
     {"Low Note First", "High Note First", "Order Played"}, true},
    {"SyncKnob", 1, {&W::SyncKnob}, kSync, TKnobMapping::PowerOfTwo, "Sync", {"1", "1/2", "1/4", "1/8"}, true},
    // The tempo knob shows the layout's 30 until the user turns it: no tick moves it.
    {"TempoValue", 1, {&W::TempoValue}, kTempo, TKnobMapping::Scaled, "Manual Tempo:", {}, false},
    {"Velocity", kSteps, {nullptr, &W::Velocity}, kVelocityStep, TKnobMapping::Scaled, "Velocity", {}, true},
    {"Gate", kSteps, {nullptr, &W::Gate}, kGateStep, TKnobMapping::Scaled, "Gate", {}, true},
    {"Swing", kSteps, {nullptr, &W::Swing}, kSwingStep, TKnobMapping::Scaled, "Swing", {}, true},
};

constexpr TGlobalKnob kGlobalKnobs[] = {
    {"GateValue", &W::GateValue, &W::GateBeat, &W::Gate, "Global Gate"},
    {"VelocityValue", &W::VelocityValue, &W::VelocityBeat, &W::Velocity, "Global Velocity:"},
    {"SwingValue", &W::SwingValue, &W::SwingBeat, &W::Swing, "Global Swing:"},
};

constexpr int kSwitchOn = 4, kSwitchOff = 5, kLegatoOn = 19, kLegatoOff = 20;

// Legato buttons first, then the switches: the order of the Updater.
constexpr TToggle kToggles[] = {
    {"Legato1", "legato1Click", {nullptr, &W::Legato}, 0, kLegatoStep + 0, kLegatoOn, kLegatoOff, "Legato Step 1"},
    {"Legato2", "legato2Click", {nullptr, &W::Legato}, 1, kLegatoStep + 1, kLegatoOn, kLegatoOff, "Legato Step 2"},
    {"Legato3", "legato3Click", {nullptr, &W::Legato}, 2, kLegatoStep + 2, kLegatoOn, kLegatoOff, "Legato Step 3"},
    {"Legato4", "legato4Click", {nullptr, &W::Legato}, 3, kLegatoStep + 3, kLegatoOn, kLegatoOff, "Legato Step 4"},
    {"Legato5", "legato5Click", {nullptr, &W::Legato}, 4, kLegatoStep + 4, kLegatoOn, kLegatoOff, "Legato Step 5"},
    {"Legato6", "legato6Click", {nullptr, &W::Legato}, 5, kLegatoStep + 5, kLegatoOn, kLegatoOff, "Legato Step 6"},
    {"Legato7", "legato7Click", {nullptr, &W::Legato}, 6, kLegatoStep + 6, kLegatoOn, kLegatoOff, "Legato Step 7"},
    {"Legato8", "legato8Click", {nullptr, &W::Legato}, 7, kLegatoStep + 7, kLegatoOn, kLegatoOff, "Legato Step 8"},
    {"SwingOnOff", "SwingOnOffClick", {&W::SwingOnOff}, 0, kSwingOnOff, kSwitchOn, kSwitchOff, "Swing On/Off"},
    {"SyncOnOff", "SyncOnOffClick", {&W::SyncOnOff}, 0, kSyncOnOff, kSwitchOn, kSwitchOff, "Sync On/Off"},
    {"VelocityOnOff", "VelocityOnOffClick", {&W::VelocityOnOff}, 0, kVelocityOnOff, kSwitchOn, kSwitchOff,
     "Velocity On/Off"},
    {"GateOnOff", "GateOnOffClick", {&W::GateOnOff}, 0, kGateOnOff, kSwitchOn, kSwitchOff, "Gate On/Off"},
    {"LegatoOnOff", "LegatoOnOffClick", {&W::LegatoOnOff}, 0, kLegatoOnOff, kSwitchOn, kSwitchOff, "Legato On/Off"},
};

}  // namespace

std::span<const TKnobFamily> KnobFamilies() { return kKnobFamilies; }
std::span<const TGlobalKnob> GlobalKnobs() { return kGlobalKnobs; }
std::span<const TToggle> Toggles() { return kToggles; }

float KnobValue(const TKnobFamily& family, int position) {
  if (family.Mapping == TKnobMapping::PowerOfTwo) return std::ldexp(1.0f, -position);
  // The double quotient of two small integers narrows to the float nearest the true
  // quotient: one rounding in effect, whatever precision the FPU carries in between.
  return static_cast<float>(static_cast<double>(position) / ParameterScale(family.FirstParameter));
}

int KnobPosition(const TKnobFamily& family, float value, int min, int max) {
  // v * scale is exact in double; -FastLog2 is the sync knob's inverse, exact at its four
  // values and linear between them. Halves round to the even position, whatever rounding
  // mode the host left on its user-interface thread.
  double target = family.Mapping == TKnobMapping::PowerOfTwo
                      ? -static_cast<double>(FastLog2(value))
                      : static_cast<double>(value) * ParameterScale(family.FirstParameter);
  // Kept in range before the conversion to int, which the dial would clamp to anyway;
  // NaN gives the bottom of the range.
  if (!std::isfinite(target)) return target > 0 ? max : min;
  target = RoundHalfEven(target);
  if (!(target >= min)) return min;
  return target > max ? max : static_cast<int>(target);
}

std::string KnobName(const TKnobFamily& family, int step) {
  return family.Count > 1 ? family.Stem + std::to_string(step + 1) : family.Stem;
}

std::string KnobLine2(const TKnobFamily& family, int step, int position) {
  if (family.Count > 1) return "Step :" + std::to_string(step + 1);
  const auto& names = family.PositionNames;
  if (position >= 0 && position < static_cast<int>(names.size()) && names[static_cast<std::size_t>(position)])
    return names[static_cast<std::size_t>(position)];
  return "Value :" + std::to_string(position);
}

std::string KnobLine3(const TKnobFamily& family, int position) {
  return family.Count > 1 ? "Value :" + std::to_string(position) : std::string();
}
