// The terminal's own settings read as text: the types taken, the types
// refused and how the operator hears of a refusal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/alarm_settings.h"
#include "connection/layered_settings.h"
#include "fakes/captured_line_log.h"
#include "fakes/fake_controls.h"
#include "fakes/hayes_profile_modem.h"
#include "fakes/memory_settings.h"
#include "fakes/outcome_printers.h"
#include "fakes/virtual_clock.h"
#include "hayes/hayes_dialler.h"
#include "hayes/hayes_settings.h"
#include "records/record_folder.h"
#include "screen/texts.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes BytesOf(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

std::string WrongTypeStatus(const char* name) {
  char text[160];
  std::snprintf(text, sizeof text, texts::kSettingWrongTypeFormat, name);
  return std::string("status ") + text;
}

struct SettingsRig {
  MemorySettings machine;
  MemorySettings user;
  FakeControls controls;
  LayeredSettingsStore store{machine, user, controls};

  int StatusCount(const std::string& entry) const {
    const std::vector<std::string> log = controls.Log();
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }
};

TEST(SettingsText, EachOwnSettingTakesStringsAndRefusesEveryOtherType) {
  const std::string tooLong(300, 'x');
  const struct {
    SettingsType type;
    Bytes bytes;
    SettingsOutcome outcome;
    const char* text;
    bool refused;  // said in the status bar
  } cases[] = {
      {SettingsType::String, BytesOf(std::string("COM3", 5)), SettingsOutcome::Ok, "COM3", false},
      {SettingsType::String, BytesOf("COM3"), SettingsOutcome::Ok, "COM3", false},  // no zero
      {SettingsType::String, BytesOf(std::string("A\0junk", 7)), SettingsOutcome::Ok, "A", false},
      {SettingsType::ExpandableString, BytesOf(std::string("%TEMP%\\orb", 11)), SettingsOutcome::Ok,
       "C:\\t\\orb", false},
      {SettingsType::ExpandableString, BytesOf(std::string("%NONE%", 7)), SettingsOutcome::Ok,
       "%NONE%", false},
      {SettingsType::String, BytesOf(std::string("", 1)), SettingsOutcome::Ok, "", false},
      {SettingsType::String, Bytes{}, SettingsOutcome::Ok, "", false},
      {SettingsType::String, BytesOf(tooLong), SettingsOutcome::TooLong, "xxxxxxxxxxxxxxx", false},
      {SettingsType::Number, Bytes{0x80, 0, 0, 0}, SettingsOutcome::Missing, "", true},
      {SettingsType::Number, Bytes{0x31, 0, 0, 0}, SettingsOutcome::Missing, "", true},
      {SettingsType::Binary, Bytes{0xC3, 0x28, 0xFF, 0}, SettingsOutcome::Missing, "", true},
      {SettingsType::Binary, Bytes{}, SettingsOutcome::Missing, "", true},
      {SettingsType::MultiString, BytesOf(std::string("COM3\0\0", 6)), SettingsOutcome::Missing, "",
       true},
      {SettingsType::Other, Bytes{}, SettingsOutcome::Missing, "", true},
      {SettingsType::Binary, BytesOf(tooLong), SettingsOutcome::Missing, "", true},
  };
  for (const char* name : {kRecordFolderValue, kModemInitValue, "Modem0", "Modem8"}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(name) + " " + std::string(c.bytes.begin(), c.bytes.end()));
      SettingsRig rig;
      rig.machine.deliverPrefixOfLongValues = true;
      rig.machine.environment = {{"TEMP", "C:\\t"}};
      rig.machine.PutBytes(name, c.type, c.bytes);
      char text[16];
      std::size_t length = 99;
      ASSERT_EQ(rig.store.OpenKey(), SettingsOutcome::Ok);
      EXPECT_EQ(rig.store.ReadText(name, text, sizeof text, &length), c.outcome);
      EXPECT_STREQ(text, c.text);
      EXPECT_EQ(length, std::string(c.text).size());
      EXPECT_EQ(rig.StatusCount(WrongTypeStatus(name)), c.refused ? 1 : 0);
      rig.store.CloseKey();
    }
  }
}

TEST(SettingsText, ARefusalIsSaidOnceForEachSettingAndLogged) {
  SettingsRig rig;
  CapturedLineLog log;
  rig.store.SetLog(&log.Log());
  rig.user.PutBytes(kRecordFolderValue, SettingsType::Binary, Bytes{0xFF, 0xFE});
  rig.machine.PutString(kRecordFolderValue, "D:\\records");  // hidden by the user's value
  rig.machine.PutBytes("Modem1", SettingsType::Number, Bytes{0x80, 0, 0, 0});
  char text[32];
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_EQ(rig.store.OpenKey(), SettingsOutcome::Ok);
    EXPECT_EQ(rig.store.ReadText(kRecordFolderValue, text, sizeof text, nullptr),
              SettingsOutcome::Missing);
    EXPECT_EQ(rig.store.ReadText("Modem1", text, sizeof text, nullptr), SettingsOutcome::Missing);
    rig.store.CloseKey();
  }
  EXPECT_EQ(rig.StatusCount(WrongTypeStatus(kRecordFolderValue)), 1);
  EXPECT_EQ(rig.StatusCount(WrongTypeStatus("Modem1")), 1);
  EXPECT_EQ(rig.controls.StatusText(), WrongTypeStatus("Modem1").substr(7));
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "settings read RecordFolder: wrong type, not used",
                             "settings read Modem1: wrong type, not used",
                         }));
}

TEST(SettingsText, TheModemsTakeOnlyTheirStringValues) {
  SettingsRig rig;
  rig.machine.PutString("Modem0", "COM3");
  rig.machine.PutBytes("Modem1", SettingsType::Number, BytesOf("COM5"));
  rig.machine.PutString("Modem2", "%PORT%", SettingsType::ExpandableString);
  rig.machine.environment = {{"PORT", "COM7"}};
  rig.machine.PutBytes(kModemInitValue, SettingsType::Binary, BytesOf(std::string("ATZ", 4)));
  VirtualClock clock{1000};
  HayesProfileModem port(clock.nowMs);
  HayesDialler layer(port, clock);
  LoadHayesModems(rig.store, layer);
  EXPECT_EQ(layer.ModemCount(), 2);
  EXPECT_EQ(rig.StatusCount(WrongTypeStatus("Modem1")), 1);
  EXPECT_EQ(rig.StatusCount(WrongTypeStatus(kModemInitValue)), 1);
  EXPECT_EQ(rig.machine.opens, rig.machine.closes);
}

TEST(SettingsText, TheAlarmListOpensItselfOnlyForTheString1) {
  const struct {
    SettingsType type;
    Bytes bytes;
    bool opens;
    bool refused;
  } cases[] = {
      {SettingsType::String, BytesOf(std::string("1", 2)), true, false},
      {SettingsType::String, BytesOf("1"), true, false},
      {SettingsType::ExpandableString, BytesOf(std::string("1", 2)), true, false},
      {SettingsType::String, BytesOf(std::string("0", 2)), false, false},
      {SettingsType::String, BytesOf(std::string("10", 3)), false, false},
      {SettingsType::String, BytesOf(std::string(40, '1')), false, false},
      {SettingsType::Number, Bytes{1, 0, 0, 0}, false, true},
      {SettingsType::Number, Bytes{0x31, 0, 0, 0}, false, true},
      {SettingsType::Binary, BytesOf(std::string("1", 2)), false, true},
      {SettingsType::MultiString, BytesOf(std::string("1\0\0", 3)), false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.bytes.begin(), c.bytes.end()));
    SettingsRig rig;
    rig.user.PutBytes(kAlarmListOpensValue, c.type, c.bytes);
    rig.machine.PutString(kAlarmListOpensValue, "1");  // hidden by the user's value
    EXPECT_EQ(ReadAlarmListOpensItself(rig.store), c.opens);
    EXPECT_EQ(rig.StatusCount(WrongTypeStatus(kAlarmListOpensValue)), c.refused ? 1 : 0);
    EXPECT_EQ(rig.user.opens, rig.user.closes);
  }
}

}  // namespace
