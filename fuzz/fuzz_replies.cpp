// Every reply kind, with any bytes, through the terminal's own handlers onto
// the fake controls: a sequence of replies of the exact length with a good
// checksum, as the poll thread hands them on, each with the pending changes
// and the connection state the input chooses. The decoders see the same
// bytes. Memory errors and undefined behaviour stop the run; every text a
// handler leaves on a control is a plain text of bounded length.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fakes/terminal_rig.h"
#include "fuzz_check.h"
#include "link/frame_codec.h"
#include "link/measurement_replies.h"
#include "link/request_catalogue.h"

namespace {

void SetFlag(SignalFlag& flag, bool on) {
  if (on) {
    flag.Set();
  } else {
    flag.Reset();
  }
}

// Longer than any text a reply can give: a float at "%0*.*f" is below 50.
constexpr std::size_t kLongestText = 96;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  TerminalRig rig;
  rig.StartUp();
  rig.OpenSession();
  while (input.remaining_bytes() > 0) {
    const auto kind =
        static_cast<RequestKind>(input.ConsumeIntegralInRange<int>(1, kRequestKindCount));
    const auto flags = input.ConsumeIntegral<std::uint8_t>();
    SetFlag(rig.signals.paRefCh, (flags & 0x01) != 0);
    SetFlag(rig.signals.qaRefCh, (flags & 0x02) != 0);
    SetFlag(rig.signals.qmRefCh, (flags & 0x04) != 0);
    SetFlag(rig.signals.regimeCh, (flags & 0x08) != 0);
    SetFlag(rig.signals.valveCh, (flags & 0x10) != 0);
    SetFlag(rig.signals.remConn, (flags & 0x20) == 0);
    SetFlag(rig.signals.connect, (flags & 0x40) == 0);

    const std::uint32_t length = ExpectedReplyLength(kind);
    std::vector<std::uint8_t> reply = input.ConsumeBytes<std::uint8_t>(length);
    reply.resize(length, 0);
    const std::uint16_t crc = FrameCrc(reply.data(), length - 2);
    reply[length - 2] = static_cast<std::uint8_t>(crc >> 8);
    reply[length - 1] = static_cast<std::uint8_t>(crc);
    FUZZ_CHECK(ReplyChecksumValid(reply.data(), length));

    Measurements measurements;
    PowerStatus power;
    FUZZ_CHECK(DecodeMeasurements(reply.data(), length, &measurements) ==
               (length == kMeasurementsReplyLength));
    FUZZ_CHECK(DecodePowerStatus(reply.data(), length, &power) ==
               (length == kPowerStatusReplyLength));

    rig.HandReply(kind, reply.data(), length);
    rig.TakeQueuedKinds();  // the session start queues reads: the queue must not fill
  }
  for (int control = 0; control < kControlCount; ++control) {
    const std::string text = rig.controls.Text(control);
    FUZZ_CHECK(text.size() < kLongestText);
    FUZZ_CHECK(text.find('\0') == std::string::npos);
  }
  return 0;
}
