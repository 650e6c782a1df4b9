/*
 * Picks by request kind which PollEvents call a reply becomes. Reads and the filter switch echo go
 * through one template, which runs the kind's decoder and then calls either the typed hand-on or
 * ReplyNotDecoded. The other kinds go straight to their event with the bytes unread. The origin is
 * passed along unchanged, and the event is called before the function returns.
 */
#include "link/hand_on_reply.h"

#include "link/measurement_replies.h"
#include "link/setpoint_replies.h"

namespace {

// Decodes with `decode` into a Value and hands it to `handOn`; a reply that
// does not decode is handed on without values.
template <typename Value, typename Decode, typename HandOn>
void Decoded(PollEvents& events, RequestKind kind, const std::uint8_t* reply, std::uint32_t length,
             const ReplyOrigin& origin, Decode decode, HandOn handOn) {
  // Lives only for this call, so a receiver given a reference must copy what it wants to keep.
  Value value{};
  if (decode(reply, length, &value)) {
    handOn(value);
  } else {
    events.ReplyNotDecoded(kind, origin);
  }
}

}  // namespace

void HandOnReply(PollEvents& events, RequestKind kind, const std::uint8_t* reply,
                 std::uint32_t length, const ReplyOrigin& origin) {
  switch (kind) {
    case RequestKind::RemoteConnect:
      events.RemoteConnectAnswered(origin);
      return;
    case RequestKind::ReadMeasurements:
      // Capturing by reference holds here because Decoded calls the lambda before it returns.
      Decoded<Measurements>(events, kind, reply, length, origin, DecodeMeasurements,
                            [&](const Measurements& v) { events.MeasurementsRead(v, origin); });
      return;
    case RequestKind::ReadPowerStatus:
      Decoded<PowerStatus>(events, kind, reply, length, origin, DecodePowerStatus,
                           [&](const PowerStatus& v) { events.PowerStatusRead(v, origin); });
      return;
    case RequestKind::ReadRefs:
      Decoded<SetpointRefs>(events, kind, reply, length, origin, DecodeRefs,
                            [&](const SetpointRefs& v) { events.RefsRead(v, origin); });
      return;
    case RequestKind::ReadParameters:
      Decoded<RegulatorParameters>(
          events, kind, reply, length, origin, DecodeParameters,
          [&](const RegulatorParameters& v) { events.ParametersRead(v, origin); });
      return;
    case RequestKind::ReadFilterSettings:
      Decoded<FilterSettings>(
          events, kind, reply, length, origin, DecodeFilterSettings,
          [&](const FilterSettings& v) { events.FilterSettingsRead(v, origin); });
      return;
    case RequestKind::WriteFilterSwitch:
      // The one write whose echo carries a value to hand on, so it is decoded like a read.
      Decoded<std::uint8_t>(events, kind, reply, length, origin, DecodeFilterSwitchEcho,
                            [&](std::uint8_t v) { events.FilterSwitchEchoed(v, origin); });
      return;
    case RequestKind::WritePaRefs:
    case RequestKind::WriteQaRefs:
    case RequestKind::WriteQmRefs:
    case RequestKind::WriteRegime:
    case RequestKind::SvrlStepUp:
    case RequestKind::SvrlStepDown:
    case RequestKind::WriteValve:
    case RequestKind::WriteParameters:
    case RequestKind::WriteFilterSettings:
      events.WriteEchoed(kind, origin);
      return;
  }
}
