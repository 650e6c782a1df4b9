// The direct serial connection: the port named in the number field becomes
// the link, with the line settings and time-outs of the link.
#pragma once
#include <cstddef>

#include "connection/lifecycle.h"

constexpr std::size_t kPortNameCapacity = 80;

// "Ok" with a serial port selected. A port opened before a failing step stays
// held until the next release.
void OpenDirectLink(ConnectionContext& context);
// The link's time-outs on the held device: Ok, or TimeoutsRefused (told to
// the link's observer).
DeviceOutcome SetLinkTimeouts(LinkHandle& link);
