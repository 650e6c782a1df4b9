// The look the trend window's plots and its read-out share: the colour and
// the name of each value, the legend's band, the frame and the text.
#pragma once
#include <windows.h>

#include "records/trend_store.h"
#include "screen/texts.h"

namespace trend_look {

// The legend's band at the top of each plot (at 96 DPI), which the curves
// and the cursor never enter.
constexpr int kLegendBand = 16;
constexpr COLORREF kFrame = RGB(128, 128, 128);
constexpr COLORREF kText = RGB(0, 0, 0);
// By TrendValue.
constexpr COLORREF kValueColours[kTrendValueCount] = {
    RGB(0, 0, 160),    // P1
    RGB(220, 0, 0),    // P2
    RGB(0, 128, 0),    // Qи
    RGB(160, 0, 160),  // Tг
    RGB(200, 120, 0),  // Svrl
};
constexpr const char* kValueNames[kTrendValueCount] = {"P1", "P2", texts::kFlowName,
                                                       texts::kTemperatureName, "Svrl"};

}  // namespace trend_look
