// A scripted telephony: line devices with the capabilities a test gives
// them, results a test can make fail, an ordered log of every call made, and
// line events a test sends as the system would deliver them.
#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "connection/telephony.h"
#include "link/serial_device.h"

struct ScriptedLineDevice {
  std::string name = "Modem";
  std::uint32_t stringFormat = tapi::kStringFormatAscii;
  bool nameGiven = true;           // a name size and offset in the capabilities
  bool nameWithoutZero = false;    // the name's size counts no zero byte
  bool speaks14 = true;            // the second negotiation succeeds
  std::uint32_t firstNegotiation = 0;  // result of the first negotiation
  std::uint32_t secondNegotiation = 0; // result of the second, when it speaks 1.4
  std::uint32_t bearerModes = tapi::kBearerModeVoice;
  std::uint32_t mediaModes = tapi::kMediaModeDataModem;
  std::uint32_t lineFeatures = tapi::kLineFeatureMakeCall;
  std::uint32_t neededSize = 0;    // past the name: asks for a larger record
  std::uint32_t devCapsResult = 0;
};

class ScriptedTelephony final : public Telephony {
 public:
  std::uint32_t Initialize(LineEventSink& sink, const char* applicationName,
                           std::uint32_t* appHandle, std::uint32_t* deviceCount) override;
  std::uint32_t GetProviderList(std::uint32_t apiVersion, std::uint8_t* record) override;
  std::uint32_t NegotiateApiVersion(std::uint32_t appHandle, std::uint32_t device,
                                    std::uint32_t lowest, std::uint32_t highest,
                                    std::uint32_t* version) override;
  std::uint32_t GetDevCaps(std::uint32_t appHandle, std::uint32_t device, std::uint32_t version,
                           std::uint8_t* record) override;
  std::uint32_t Open(std::uint32_t appHandle, std::uint32_t device, std::uint32_t version,
                     std::uint32_t* line) override;
  std::uint32_t MakeCall(std::uint32_t line, std::uint32_t* call, const char* dialString,
                         const CallParams& params) override;
  std::uint32_t GetDataChannel(std::uint32_t call, SerialDevice** channel) override;
  std::uint32_t GetCallInfo(std::uint32_t call, CallInfo* info) override;
  std::uint32_t Drop(std::uint32_t call) override;
  std::uint32_t DeallocateCall(std::uint32_t call) override;
  std::uint32_t Close(std::uint32_t line) override;
  std::uint32_t Shutdown(std::uint32_t appHandle) override;
  std::size_t RefusedCommand(char* buffer, std::size_t capacity) override {
    if (refusedCommand.empty() || capacity == 0) return 0;
    std::snprintf(buffer, capacity, "%s", refusedCommand.c_str());
    return std::strlen(buffer);
  }
  std::string refusedCommand;  // what the layer's command-refused notice names

  // Sends a line event to the receiver given at Initialize.
  void Send(const LineEvent& event);
  void SendCallState(std::uint32_t state, std::uint32_t mode = 0) {
    Send(LineEvent{placedCall, tapi::kLineCallState, state, mode, 0});
  }
  std::vector<std::string> TakeLog();

  // Usable devices with these names.
  void AddDevices(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      ScriptedLineDevice device;
      device.name = name;
      devices.push_back(device);
    }
  }

  std::vector<ScriptedLineDevice> devices;
  bool reportDeviceCount = true;  // false: the count is left as it was (Wine's stub)
  std::uint32_t initializeResult = 0;
  std::uint32_t providerListResult = 0;
  std::uint32_t providerNeededSize = 0;
  std::uint32_t openResult = 0;
  std::uint32_t makeCallResult = 0x11;  // a request identifier
  int dataChannelFailures = 0;         // lineGetID fails this often first
  SerialDevice* dataChannel = nullptr; // opened as "modem" by lineGetID
  std::uint32_t callInfoResult = 0;
  CallInfo callInfo{9600, 4};

  std::uint32_t placedCall = 0x50;  // the handle MakeCall fills in
  std::uint32_t openedLine = 0x30;
  std::atomic<int> drops{0};
  std::atomic<int> closes{0};

 private:
  LineEventSink* sink_ = nullptr;
  std::vector<std::string> log_;
};
