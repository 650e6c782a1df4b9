#include "records/record_columns.h"

#include <charconv>
#include <limits>

#include "records/csv_reading.h"

namespace {

// The shortest text that reads back as the same float: "5.5", "12.34",
// "nan", "inf". std::to_chars never uses the locale.
bool AppendFloat(float value, char* buffer, std::size_t capacity, std::size_t* length) {
  char text[48];
  const auto result = std::to_chars(text, text + sizeof text, value);
  if (result.ec != std::errc()) return false;
  return AppendRaw(text, static_cast<std::size_t>(result.ptr - text), buffer, capacity, length);
}

bool AppendUnsigned(unsigned value, char* buffer, std::size_t capacity, std::size_t* length) {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, value);
  return AppendRaw(text, static_cast<std::size_t>(result.ptr - text), buffer, capacity, length);
}

bool ParseFloat(const std::string& text, float* value) {
  if (text == "nan" || text == "-nan") {
    *value = std::numeric_limits<float>::quiet_NaN();
    return true;
  }
  if (text == "inf" || text == "-inf") {
    const float infinity = std::numeric_limits<float>::infinity();
    *value = text[0] == '-' ? -infinity : infinity;
    return true;
  }
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, *value);
  return result.ec == std::errc() && result.ptr == end && !text.empty();
}

template <typename Unsigned>
bool ParseUnsigned(const std::string& text, unsigned limit, Unsigned* value) {
  unsigned parsed = 0;
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, parsed);
  if (result.ec != std::errc() || result.ptr != end || text.empty() || parsed > limit) return false;
  *value = static_cast<Unsigned>(parsed);
  return true;
}

using Buffer = char*;

// One column of a float member of the measurements.
template <float Measurements::*Member>
bool WriteFloat(const RecordRow& row, Buffer buffer, std::size_t capacity, std::size_t* length) {
  return AppendFloat(row.values.*Member, buffer, capacity, length);
}
template <float Measurements::*Member>
bool ReadFloat(const std::string& field, RecordRow* row) {
  return ParseFloat(field, &(row->values.*Member));
}

// One column of an unsigned member, up to `Limit`.
template <typename T, T Measurements::*Member, unsigned Limit>
bool WriteUnsigned(const RecordRow& row, Buffer buffer, std::size_t capacity, std::size_t* length) {
  return AppendUnsigned(unsigned{row.values.*Member}, buffer, capacity, length);
}
template <typename T, T Measurements::*Member, unsigned Limit>
bool ReadUnsigned(const std::string& field, RecordRow* row) {
  return ParseUnsigned(field, Limit, &(row->values.*Member));
}

bool WriteTime(const RecordRow& row, Buffer buffer, std::size_t capacity, std::size_t* length) {
  char time[40];
  const std::size_t count = FormatIsoTime(row.time, time, sizeof time);
  return count > 0 && AppendRaw(time, count, buffer, capacity, length);
}
bool ReadTime(const std::string& field, RecordRow* row) {
  return ParseIsoTime(field.c_str(), &row->time);
}

// Valves 8..1 as eight digits, valve 8 first.
bool WriteValves(const RecordRow& row, Buffer buffer, std::size_t capacity, std::size_t* length) {
  char valves[8];
  for (int bit = 7; bit >= 0; --bit)
    valves[7 - bit] = (row.values.valveBits >> bit) & 1 ? '1' : '0';
  return AppendRaw(valves, 8, buffer, capacity, length);
}
bool ReadValves(const std::string& field, RecordRow* row) {
  if (field.size() != 8) return false;
  unsigned value = 0;
  for (char c : field) {
    if (c != '0' && c != '1') return false;
    value = (value << 1) | static_cast<unsigned>(c - '0');
  }
  row->values.valveBits = static_cast<std::uint8_t>(value);
  return true;
}

// The mains input, empty before the session's first power-status reply.
bool WriteMains(const RecordRow& row, Buffer buffer, std::size_t capacity, std::size_t* length) {
  if (row.mains < 0) return true;
  return AppendUnsigned(static_cast<unsigned>(row.mains), buffer, capacity, length);
}
bool ReadMains(const std::string& field, RecordRow* row) {
  if (field.empty()) {
    row->mains = -1;
    return true;
  }
  return ParseUnsigned(field, 255, &row->mains);
}

using M = Measurements;

}  // namespace

const RecordColumn kRecordColumns[] = {
    {"Время / Time", WriteTime, ReadTime},
    {"P1, кгс/см2 / P1, kgf/cm2", WriteFloat<&M::p1>, ReadFloat<&M::p1>},
    {"P2, кгс/см2 / P2, kgf/cm2", WriteFloat<&M::p2>, ReadFloat<&M::p2>},
    {"Tг, °C / Tg, °C", WriteFloat<&M::temperature>, ReadFloat<&M::temperature>},
    {"Qи, тыс. нм3/ч / Q, 1000 nm3/h", WriteFloat<&M::flow>, ReadFloat<&M::flow>},
    {"Svrl расчетное / Svrl calculated", WriteUnsigned<std::uint16_t, &M::svrlCalculated, 65535>,
     ReadUnsigned<std::uint16_t, &M::svrlCalculated, 65535>},
    {"Svrl фактическое / Svrl actual", WriteUnsigned<std::uint16_t, &M::svrlActual, 65535>,
     ReadUnsigned<std::uint16_t, &M::svrlActual, 65535>},
    {"Клапаны 8..1 / Valves 8..1", WriteValves, ReadValves},
    {"Код отказа / Failure code", WriteUnsigned<std::uint8_t, &M::failureCode, 255>,
     ReadUnsigned<std::uint8_t, &M::failureCode, 255>},
    {"Сеть / Mains", WriteMains, ReadMains},
    {"Батарея, В / Battery, V", WriteFloat<&M::battery>, ReadFloat<&M::battery>},
    {"Режим / Mode", WriteUnsigned<std::uint8_t, &M::mode, 255>,
     ReadUnsigned<std::uint8_t, &M::mode, 255>},
};
const int kRecordColumnCount = static_cast<int>(sizeof kRecordColumns / sizeof kRecordColumns[0]);
