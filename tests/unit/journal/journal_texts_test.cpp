// The journal's text of every command kind: each value named by its field's
// label, the value before it where the controller reported one, a unit where
// the window shows one beside the field; and a parameters write that names
// only what it changes, all of it fitting one event.
#include "journal/journal_texts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fakes/std_seams.h"
#include "journal/journal_file.h"
#include "panels/write_values.h"
#include "screen/control_indices.h"

namespace {

using K = RequestKind;
using Texts = std::vector<std::pair<int, const char*>>;

std::string CommandText(K kind, std::uint8_t first, std::uint8_t second,
                        const TestSources& sources) {
  char text[kJournalTextCapacity];
  FormatCommandText(kind, first, second, sources, text, sizeof text);
  return text;
}

TEST(JournalTexts, EveryCommandKindNamesItsValuesAsTheWindowDoes) {
  const struct {
    K kind;
    std::uint8_t first, second;
    Texts stored;
    Texts readBack;  // what the controller reported before
    const char* expected;
  } cases[] = {
      {K::WritePaRefs,
       0,
       0,
       {{35, "06.20"}, {36, "00.75"}},
       {{35, "06.00"}, {36, "00.75"}},
       "Уставки: PA P2В: 06.00 -> 06.20; PA P2Н: 00.75"},
      {K::WriteQaRefs,
       0,
       0,
       {{37, "05.00"}, {38, "03.00"}, {39, "0120.0"}},
       {},
       "Уставки: QA P2В: 05.00; QA P2Н: 03.00; QA Qу: 0120.0"},
      {K::WriteQmRefs,
       0,
       0,
       {{40, "06.00"}, {41, "01.00"}, {42, "02.00"}, {43, "0080.5"}},
       {{43, "0070.0"}},
       "Уставки: QM P2В: 06.00; QM P2Н1: 01.00; QM P2Н2: 02.00; QM Qу: 0070.0 -> 0080.5"},
      {K::WriteRegime, 4, 0, {}, {}, "Режим: QA (код 4)"},
      {K::WriteRegime, 9, 0, {}, {}, "Режим: неизвестный (код 9)"},
      {K::SvrlStepUp, 0, 0, {}, {}, "Svrl: шаг вверх"},
      {K::SvrlStepDown, 0, 0, {}, {}, "Svrl: шаг вниз"},
      {K::WriteValve, 3, 1, {}, {}, "Клапан 3: открыть"},
      {K::WriteValve, 6, 0, {}, {}, "Клапан 6: закрыть"},
      {K::WriteFilterSwitch, 1, 0, {}, {}, "Фильтр: включить"},
      {K::WriteFilterSwitch, 0, 0, {}, {}, "Фильтр: выключить"},
      {K::WriteFilterSettings,
       0,
       0,
       {{135, "001.50"}, {137, "04"}, {139, "2"}, {141, "10"}},
       {{135, "001.00"}, {137, "04"}, {139, "2"}, {141, "10"}},
       "Настройки фильтра: Коэфф. F: 001.00 -> 001.50; Filter seq.: 04; Filter time: 2; "
       "Ptime div.: 10"},
      {K::RemoteConnect, 0, 0, {}, {}, ""},
      {K::ReadMeasurements, 0, 0, {}, {}, ""},
      {K::ReadParameters, 0, 0, {}, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    TestSources sources;
    for (const auto& [field, text] : c.stored) sources.SetText(field, text);
    for (const auto& [field, text] : c.readBack) sources.SetReadBack(field, text);
    EXPECT_EQ(CommandText(c.kind, c.first, c.second, sources), c.expected);
  }
}

// The parameters write: the values it changes with their units, a word for
// the rest; every value when none was read.
TEST(JournalTexts, AParametersWriteNamesWhatItChanges) {
  int fields[kMaxRequestValues];
  const int count = FieldsOfWrite(K::WriteParameters, fields, kMaxRequestValues);
  ASSERT_EQ(count, 13);

  TestSources sources;
  for (int i = 0; i < count; ++i) {
    sources.SetText(fields[i], "00005");
    sources.SetReadBack(fields[i], "00005");
  }
  EXPECT_EQ(CommandText(K::WriteParameters, 0, 0, sources), "Параметры регулятора: без изменений");

  sources.SetText(ctl::kPressurePeriodField, "00010");
  sources.SetText(ctl::kDeltaGField, "012");
  sources.SetText(ctl::kDeltaPField, "00.60");
  EXPECT_EQ(CommandText(K::WriteParameters, 0, 0, sources),
            "Параметры регулятора: Период для режима регулирования P: 00005 -> 00010 сек; "
            "DeltaP (кгс/см2): 00005 -> 00.60; DeltaG: 00005 -> 012 %; прочие без изменений");

  // Nothing read yet, every text at its mask's widest: all thirteen, whole.
  TestSources unread;
  for (int i = 0; i < count; ++i) unread.SetText(fields[i], "-0000000.00");
  const std::string all = CommandText(K::WriteParameters, 0, 0, unread);
  EXPECT_NE(all.find("Весовой коэфф. 8-го клапана: -0000000.00"), std::string::npos) << all;
  EXPECT_EQ(all.find("без изменений"), std::string::npos);
  // With its echo's prefix, still one event.
  EXPECT_LT(all.size() + std::strlen("Подтверждено: "), kJournalTextCapacity);
}

}  // namespace
