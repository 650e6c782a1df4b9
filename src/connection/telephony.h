// The telephony seam: the TAPI 1.4 line functions the modem connection uses,
// with the results, messages and call states it relies on. Implementations:
// tapi32 (win32/telephony_tapi_win32.cpp), the program's own Hayes modem
// layer (connection/hayes_modem.h) and a scripted fake for the host tests.
// Every call and every line event is on the interface thread.
#pragma once
#include <cstddef>
#include <cstdint>

#include "link/serial_device.h"

namespace tapi {

// Results: 0 is success, a LINEERR_ code has the top bit set; an
// asynchronous function gives a positive request identifier instead.
constexpr std::uint32_t kErrorBase = 0x80000000u;
constexpr std::uint32_t kErrIncompatibleApiVersion = 0x8000000Cu;
constexpr std::uint32_t kErrInvalCallHandle = 0x80000018u;
constexpr std::uint32_t kErrInvalLineHandle = 0x8000002Bu;
constexpr std::uint32_t kErrBadDeviceId = 0x80000002u;
constexpr std::uint32_t kErrInUse = 0x8000000Fu;
constexpr std::uint32_t kErrNoMem = 0x80000044u;
constexpr std::uint32_t kErrOperationFailed = 0x80000048u;
constexpr std::uint32_t kErrResourceUnavail = 0x8000004Bu;
constexpr std::uint32_t kErrStructureTooSmall = 0x8000004Du;

constexpr std::uint32_t kVersion13 = 0x00010003u;
constexpr std::uint32_t kVersion14 = 0x00010004u;
constexpr std::uint32_t kHighestVersion = 0x0FFF0FFFu;

constexpr std::uint32_t kBearerModeVoice = 0x1;
constexpr std::uint32_t kMediaModeDataModem = 0x10;
constexpr std::uint32_t kLineFeatureMakeCall = 0x8;
constexpr std::uint32_t kStringFormatAscii = 1;

// Line messages.
constexpr std::uint32_t kLineCallState = 2;
constexpr std::uint32_t kLineReply = 12;

// Call states.
constexpr std::uint32_t kCallIdle = 0x1;
constexpr std::uint32_t kCallOffering = 0x2;
constexpr std::uint32_t kCallDialTone = 0x8;
constexpr std::uint32_t kCallDialing = 0x10;
constexpr std::uint32_t kCallRingBack = 0x20;
constexpr std::uint32_t kCallBusy = 0x40;
constexpr std::uint32_t kCallConnected = 0x100;
constexpr std::uint32_t kCallProceeding = 0x200;
constexpr std::uint32_t kCallDisconnected = 0x4000;

// Disconnect modes.
constexpr std::uint32_t kDisconnectNormal = 0x1;
constexpr std::uint32_t kDisconnectUnknown = 0x2;
constexpr std::uint32_t kDisconnectBusy = 0x20;
constexpr std::uint32_t kDisconnectNoAnswer = 0x40;
constexpr std::uint32_t kDisconnectUnavail = 0x800;
constexpr std::uint32_t kDisconnectNoDialTone = 0x1000;

// The start of the variable-size records (LINEPROVIDERLIST, LINEDEVCAPS):
// three 32-bit sizes, then the record's own members. Byte offsets.
constexpr std::uint32_t kTotalSizeOffset = 0;
constexpr std::uint32_t kNeededSizeOffset = 4;
constexpr std::uint32_t kUsedSizeOffset = 8;
// The LINEDEVCAPS members the modem connection reads (version 1.4 layout).
constexpr std::uint32_t kCapsLineNameSize = 32;
constexpr std::uint32_t kCapsLineNameOffset = 36;
constexpr std::uint32_t kCapsStringFormat = 40;
constexpr std::uint32_t kCapsBearerModes = 52;
constexpr std::uint32_t kCapsMediaModes = 60;
constexpr std::uint32_t kCapsLineFeatures = 236;
constexpr std::uint32_t kCapsFixedSize = 292;  // sizeof(LINEDEVCAPS) of version 1.4
constexpr std::uint32_t kProviderListFixedSize = 24;

// Reads and writes a 32-bit member of a record in the platform's byte order.
inline std::uint32_t RecordWord(const std::uint8_t* record, std::uint32_t offset) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | record[offset + static_cast<std::uint32_t>(i)];
  return value;
}
inline void SetRecordWord(std::uint8_t* record, std::uint32_t offset, std::uint32_t value) {
  for (std::uint32_t i = 0; i < 4; ++i) record[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace tapi

// One line message: the device handle (a call or a line), the message and
// its three parameters, as the line callback receives them.
struct LineEvent {
  std::uint32_t device = 0;
  std::uint32_t message = 0;
  std::uint32_t param1 = 0;
  std::uint32_t param2 = 0;
  std::uint32_t param3 = 0;
};

// A line message of the program's own modem layer that TAPI has no word
// for; param1 is the notice. Never sent by the system's telephony.
constexpr std::uint32_t kLineLayerNotice = 0x7F000001u;
enum LayerNotice : std::uint32_t {
  kNoticeNoAnswer = 1,          // the far end did not answer the dial
  kNoticeCommandRefused = 2,    // the modem answered ERROR to a command of its set-up
  kNoticeHangUpUnconfirmed = 3, // neither OK nor a carrier drop ended the call; port closed
};

class LineEventSink {
 public:
  virtual ~LineEventSink() = default;
  virtual void OnLineEvent(const LineEvent& event) = 0;
};

// The members of LINECALLPARAMS that are not zero.
struct CallParams {
  std::uint32_t bearerMode = tapi::kBearerModeVoice;
  std::uint32_t minRate = 9600;
  std::uint32_t maxRate = 9600;
  std::uint32_t mediaMode = tapi::kMediaModeDataModem;
};

// The members of LINECALLINFO that are read.
struct CallInfo {
  std::uint32_t rate = 0;
  std::uint32_t appNameSize = 0;
};

class Telephony {
 public:
  virtual ~Telephony() = default;
  // lineInitialize: line events go to `sink` from now on.
  virtual std::uint32_t Initialize(LineEventSink& sink, const char* applicationName,
                                   std::uint32_t* appHandle, std::uint32_t* deviceCount) = 0;
  // lineGetProviderList and lineGetDevCaps into a record whose total size
  // stands in its first member; the record is at least that large.
  virtual std::uint32_t GetProviderList(std::uint32_t apiVersion, std::uint8_t* record) = 0;
  virtual std::uint32_t NegotiateApiVersion(std::uint32_t appHandle, std::uint32_t device,
                                            std::uint32_t lowest, std::uint32_t highest,
                                            std::uint32_t* version) = 0;
  virtual std::uint32_t GetDevCaps(std::uint32_t appHandle, std::uint32_t device,
                                   std::uint32_t version, std::uint8_t* record) = 0;
  // lineOpen: outgoing calls only, no media modes.
  virtual std::uint32_t Open(std::uint32_t appHandle, std::uint32_t device, std::uint32_t version,
                             std::uint32_t* line) = 0;
  // lineMakeCall: a request identifier, or an error. `*call` is filled in
  // when the request completes and must stay valid until then.
  virtual std::uint32_t MakeCall(std::uint32_t line, std::uint32_t* call, const char* dialString,
                                 const CallParams& params) = 0;
  // lineGetID of class "comm/datamodem" for the call: the data channel, a
  // serial device that is open and that closing gives back.
  virtual std::uint32_t GetDataChannel(std::uint32_t call, SerialDevice** channel) = 0;
  virtual std::uint32_t GetCallInfo(std::uint32_t call, CallInfo* info) = 0;
  virtual std::uint32_t Drop(std::uint32_t call) = 0;
  virtual std::uint32_t DeallocateCall(std::uint32_t call) = 0;
  virtual std::uint32_t Close(std::uint32_t line) = 0;
  virtual std::uint32_t Shutdown(std::uint32_t appHandle) = 0;
  // Each PeekTimer tick: a layer that does not get its events from the
  // message loop delivers them here.
  virtual void Poll() {}
  // After kNoticeCommandRefused: the command the modem refused; 0 when none.
  virtual std::size_t RefusedCommand(char* /*buffer*/, std::size_t /*capacity*/) { return 0; }
};
