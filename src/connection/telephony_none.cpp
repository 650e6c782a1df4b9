/*
 * Reports start-up as successful with both error texts empty, and answers a device-name request
 * with an empty string and false.
 */
#include "connection/telephony_none.h"

bool NoTelephony::Initialize(const char* /*applicationName*/, const char** failedStep,
                             const char** errorName) {
  if (failedStep != nullptr) *failedStep = "";
  if (errorName != nullptr) *errorName = "";
  return true;
}

bool NoTelephony::LineDeviceName(int /*index*/, char* buffer, std::size_t capacity) {
  if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
  return false;
}
