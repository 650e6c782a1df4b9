// The buttons of the regulator parameters panel and "Параметры регулятора".
// The panel (controls 78..116 and the filter settings 134..141) lies over
// parts of the main view, which are hidden while it is shown. It opens when
// the reply to the operator's ReadParameters has arrived, not on the button.
#pragma once

#include "panels/command_context.h"
#include "screen/controls.h"

// "Параметры регулятора": queues ReadParameters, then ReadFilterSettings.
void RequestParametersPanel(CommandContext& context);
// "Установить": queues WriteParameters, then WriteFilterSettings (which the
// deferred ring serves only after the main ring has run empty).
void WriteAllParameters(CommandContext& context);
// "Фильтр": queues WriteFilterSwitch with FilterSwitchValue as it is now.
void ToggleFilter(CommandContext& context);
// "Выйти": hides the panel, then brings back the main-view parts it covers.
// Nothing is sent; the fields keep their texts for the next opening.
void CloseParametersPanel(Controls& controls);

// The main-view parts under the panel, shown or hidden in the order 37..43,
// 46..49, 58..64, 66, 67, 72..77.
void ShowMainViewUnderPanel(Controls& controls, bool show);
