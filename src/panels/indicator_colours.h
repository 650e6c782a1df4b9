// The colour rules of the state-carrying controls, decided at paint time
// from the shared state of that moment: the address label, the valve labels,
// the failure and mains-power indicators, the message line, the failure
// delay label and the entry fields that take input. A pure function, so the
// whole table runs on the host; the Win32 shell answers the controls' colour
// requests from it with the six indicator fills.
#pragma once
#include <cstdint>

struct Rgb {
  std::uint8_t red;
  std::uint8_t green;
  std::uint8_t blue;
  bool operator==(const Rgb& other) const {
    return red == other.red && green == other.green && blue == other.blue;
  }
  bool operator!=(const Rgb& other) const { return !(*this == other); }
};

// The six IndicatorBrushes, in the order in which they are created and
// released.
enum class Fill : std::uint8_t { FaceGrey, Red, Green, DarkRed, DarkGreen, White };
constexpr int kFillCount = 6;
Rgb FillColour(Fill fill);

namespace colours {
constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kBlue{0, 0, 255};
constexpr Rgb kRed{255, 0, 0};
}  // namespace colours

// Which colour request a control makes: an entry field that takes input
// asks as an edit; static controls and disabled or read-only entry fields
// ask as statics.
enum class ColourRequest : std::uint8_t { Edit, Static };

// The state the rules read; a snapshot taken at paint time.
struct IndicatorState {
  std::uint8_t addressLabel = 0;  // 0 no session, 1 session open, 2 no reply
  bool remoteSession = false;     // RemConnEvent
  std::uint8_t valveStateBits = 0;
  bool valveCommandPending = false;  // ValveChEvent
  std::uint8_t commandedValveBit = 0;
  bool failurePhase = false;  // ErrFEvent
  bool mainsPhase = false;    // BatFEvent
};

// What a rule gives; `applies` false: the platform's default colours.
struct ColourAnswer {
  bool applies = false;
  Rgb text{};
  Rgb background{};            // behind the characters
  Fill fill = Fill::FaceGrey;  // the control's whole area
};

ColourAnswer IndicatorColours(ColourRequest request, int control, const IndicatorState& state);

// The answer as one number: equal numbers, equal colours on the screen. Every
// answer whose rule does not apply is the platform's default, 0.
std::uint64_t ColourKey(const ColourAnswer& answer);
