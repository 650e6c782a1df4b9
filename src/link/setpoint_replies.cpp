/*
 * Turns controller replies into plain structs by reading each value at a fixed byte offset, with
 * no state kept between calls. Each decoder first checks its pointers and the exact reply length,
 * so the fixed offsets stay inside the reply. The checksum is not examined here either. The
 * static_asserts tie those lengths to the register counts that the requests ask for.
 */
#include "link/setpoint_replies.h"

#include "link/frame_codec.h"
#include "link/register_map.h"

// Address, function code, byte count, two bytes per register, checksum.
static_assert(kRefsReplyLength == 5 + 2 * reg::kAllSetpointRegisters, "ReadRefs reply");
static_assert(kParametersReplyLength == 5 + 2 * reg::kParametersWithSwitch, "ReadParameters reply");
static_assert(kFilterSettingsReplyLength == 5 + 2 * reg::kFilterSettingRegisters,
              "ReadFilterSettings reply");

// Nine floats of four bytes fill bytes 3 to 38; the checksum takes 39 and 40.
bool DecodeRefs(const std::uint8_t* reply, std::uint32_t length, SetpointRefs* out) {
  if (reply == nullptr || out == nullptr || length != kRefsReplyLength) return false;
  out->paUpper = DecodeFloat(reply + 3);
  out->paLower = DecodeFloat(reply + 7);
  out->qaUpper = DecodeFloat(reply + 11);
  out->qaLower = DecodeFloat(reply + 15);
  out->qaFlow = DecodeFloat(reply + 19);
  out->qmUpper = DecodeFloat(reply + 23);
  out->qmLower1 = DecodeFloat(reply + 27);
  out->qmLower2 = DecodeFloat(reply + 31);
  out->qmFlow = DecodeFloat(reply + 35);
  return true;
}

// Offsets follow wire order: five floats from byte 3, then eight 16-bit words from 3 + 5 * 4 = 23.
bool DecodeParameters(const std::uint8_t* reply, std::uint32_t length, RegulatorParameters* out) {
  if (reply == nullptr || out == nullptr || length != kParametersReplyLength) return false;
  out->p2Max = DecodeFloat(reply + 3);
  out->p2Min = DecodeFloat(reply + 7);
  out->deltaP = DecodeFloat(reply + 11);
  out->valve1Area = DecodeFloat(reply + 15);
  out->forcedModeD = DecodeFloat(reply + 19);
  out->pressurePeriod = DecodeInt16(reply + 23);
  out->flowPeriod = DecodeInt16(reply + 25);
  out->failureDelay = DecodeInt16(reply + 27);
  out->deltaG = DecodeInt16(reply + 29);
  out->p1Range = DecodeInt16(reply + 31);
  out->p2Range = DecodeInt16(reply + 33);
  out->valve7Weight = DecodeInt16(reply + 35);
  out->valve8Weight = DecodeInt16(reply + 37);
  // The 19th register lies at 3 + 2 * 18 = 39, high byte first, so its low byte is 40.
  out->filterSwitch = reply[40];
  return true;
}

bool DecodeFilterSettings(const std::uint8_t* reply, std::uint32_t length, FilterSettings* out) {
  if (reply == nullptr || out == nullptr || length != kFilterSettingsReplyLength) return false;
  out->sequence = DecodeInt16(reply + 3);
  out->time = DecodeInt16(reply + 5);
  out->ptimeDivisor = DecodeInt16(reply + 7);
  out->factor = DecodeFloat(reply + 9);
  return true;
}

// Bytes 2 and 3 echo the register address, 4 and 5 the value.
bool DecodeFilterSwitchEcho(const std::uint8_t* reply, std::uint32_t length, std::uint8_t* out) {
  if (reply == nullptr || out == nullptr || length != kWriteEchoLength) return false;
  *out = reply[5];
  return true;
}
