/*
 * IndicatorColours sends an edit request to EditColours and any other request to StaticColours,
 * which picks a rule by control number and the state passed in. The rules build their answers
 * through Painted or Filled, and a control without a rule gets a default ColourAnswer, whose
 * `applies` is false. ColourKey packs an answer into one number so that two answers can be
 * compared cheaply. Nothing here keeps state between calls.
 */
#include "panels/indicator_colours.h"

#include "screen/control_indices.h"

namespace {

// Indexed by the numeric value of Fill, so the rows must stay in the order of that enum.
constexpr Rgb kFillColours[kFillCount] = {
    {212, 208, 200},  // face grey
    {255, 0, 0},      // red
    {0, 255, 0},      // green
    {128, 0, 0},      // dark red
    {0, 128, 0},      // dark green
    {255, 255, 255},  // white
};

constexpr std::uint8_t kAddressLabelAnswered = 1;
constexpr std::uint8_t kAddressLabelNotAvailable = 2;

// The one place that sets `applies`: an answer not built here leaves the platform's colours in
// force.
ColourAnswer Painted(Rgb text, Fill background, Fill fill) {
  ColourAnswer answer;
  answer.applies = true;
  answer.text = text;
  answer.background = FillColour(background);
  answer.fill = fill;
  return answer;
}

ColourAnswer Filled(Rgb text, Fill fill) {
  return Painted(text, fill, fill);
}

ColourAnswer AddressLabel(const IndicatorState& state) {
  switch (state.addressLabel) {
    case kAddressLabelAnswered:
      return Filled(colours::kBlue, Fill::FaceGrey);
    case kAddressLabelNotAvailable:
      return Filled(colours::kRed, Fill::FaceGrey);
    default:
      return Filled(colours::kBlack, Fill::FaceGrey);
  }
}

// On green, off red; while the command for this valve is pending, on dark
// red (being switched off) and off dark green (being switched on).
ColourAnswer ValveLabel(int valveIndex, const IndicatorState& state) {
  if (!state.remoteSession) return Filled(colours::kBlack, Fill::FaceGrey);
  // Index 0 is bit 0. For index 3 the mask is 8, so valveStateBits 0x0A (bits 1 and 3) shows that
  // valve as on.
  const auto bit = static_cast<std::uint8_t>(1u << valveIndex);
  const bool on = (state.valveStateBits & bit) != 0;
  // Only the commanded valve changes shade: while bit 4 is commanded, a label whose mask is 8
  // keeps its plain green or red.
  const bool commanded = state.valveCommandPending && (state.commandedValveBit & bit) != 0;
  if (on) return Filled(colours::kBlack, commanded ? Fill::DarkRed : Fill::Green);
  return Filled(colours::kBlack, commanded ? Fill::DarkGreen : Fill::Red);
}

ColourAnswer StaticColours(int control, const IndicatorState& state) {
  if (control == ctl::kAddressLabel) return AddressLabel(state);
  if (control == ctl::kMessageLine) return Filled(colours::kBlue, Fill::FaceGrey);
  if (control >= ctl::kFirstValveLabel && control <= ctl::kLastValveLabel) {
    return ValveLabel(control - ctl::kFirstValveLabel, state);
  }
  if (control == ctl::kFailureIndicator) {
    if (!state.remoteSession) return Filled(colours::kBlack, Fill::FaceGrey);
    return Filled(colours::kBlack, state.failurePhase ? Fill::Red : Fill::White);
  }
  if (control == ctl::kMainsIndicator) {
    if (!state.remoteSession) return Filled(colours::kBlack, Fill::FaceGrey);
    // Only the fill shows (the indicator holds no text): dark green.
    if (!state.mainsPhase) return Painted(colours::kBlack, Fill::Green, Fill::DarkGreen);
    return Filled(colours::kBlack, Fill::White);
  }
  if (control == ctl::kFailureDelayLabel) return Filled(colours::kBlack, Fill::FaceGrey);
  return ColourAnswer{};
}

// 24 bits with red highest: {212, 208, 200} gives 0xD4D0C8.
std::uint64_t RgbBits(Rgb colour) {
  return static_cast<std::uint64_t>(colour.red) << 16 |
         static_cast<std::uint64_t>(colour.green) << 8 | colour.blue;
}

// The three named fields and numbers outside 0..kLastControl keep the default colours.
ColourAnswer EditColours(int control) {
  if (control < 0 || control > ctl::kLastControl || control == ctl::kNumberField ||
      control == ctl::kDeviceList || control == ctl::kAddressField) {
    return ColourAnswer{};
  }
  return Filled(colours::kBlack, Fill::FaceGrey);
}

}  // namespace

Rgb FillColour(Fill fill) {
  return kFillColours[static_cast<int>(fill)];
}

std::uint64_t ColourKey(const ColourAnswer& answer) {
  if (!answer.applies) return 0;
  // Bit 56 keeps an applying answer apart from 0, even with black text. The fill sits in bits
  // 48..55, the text in 24..47 and the background in 0..23, so they never overlap: black on red
  // gives 0x0101000000FF0000.
  constexpr std::uint64_t kApplies = std::uint64_t{1} << 56;
  return kApplies | static_cast<std::uint64_t>(answer.fill) << 48 | RgbBits(answer.text) << 24 |
         RgbBits(answer.background);
}

ColourAnswer IndicatorColours(ColourRequest request, int control, const IndicatorState& state) {
  return request == ColourRequest::Edit ? EditColours(control) : StaticColours(control, state);
}
