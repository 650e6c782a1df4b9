/*
 * Picks values from fixed byte offsets of a reply, after an exact length check that keeps each
 * offset in bounds.
 */
#include "link/measurement_replies.h"

#include "link/frame_codec.h"

bool DecodeMeasurements(const std::uint8_t* reply, std::uint32_t length, Measurements* out) {
  if (reply == nullptr || out == nullptr || length != kMeasurementsReplyLength) return false;
  // Register data starts at byte 3: 18 registers make 3 + 36 + 2 checksum bytes = 41.
  out->p1 = DecodeFloat(reply + 3);
  out->p2 = DecodeFloat(reply + 7);
  out->temperature = DecodeFloat(reply + 11);
  out->flow = DecodeFloat(reply + 15);
  out->svrlCalculated = DecodeInt16(reply + 19);
  out->svrlActual = DecodeInt16(reply + 21);
  // Only the low byte of the register at bytes 23 and 24 is kept.
  out->stepPercent = reply[24];
  out->failureCode = reply[28];
  out->valveBits = reply[32];
  out->battery = DecodeFloat(reply + 33);
  out->mode = reply[38];
  return true;
}

bool DecodePowerStatus(const std::uint8_t* reply, std::uint32_t length, PowerStatus* out) {
  if (reply == nullptr || out == nullptr || length != kPowerStatusReplyLength) return false;
  out->input = reply[3];
  return true;
}
