// Telephony of a computer without usable modems: initialises and offers no
// line devices, so the device list holds the two serial ports only.
#pragma once
#include "connection/telephony.h"

class NoTelephony final : public Telephony {
 public:
  bool Initialize(const char* applicationName, const char** failedStep,
                  const char** errorName) override;
  int LineDeviceCount() const override { return 0; }
  bool LineDeviceName(int index, char* buffer, std::size_t capacity) override;
  void DropCallAndCloseLine() override {}
  void Shutdown() override {}
};
