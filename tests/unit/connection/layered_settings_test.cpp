/*
 * Checks a settings store laid over two in-memory keys, the machine's and the user's. Each test
 * presets values or refusals in the layers, goes through the store between OpenKey and CloseKey,
 * and then compares what the program reads back with what each layer holds by itself. The rules
 * checked are that a user's value hides the machine's, that a write tries the machine first and
 * falls back to the user, and that the operator hears of a failure once while the log gets a line
 * each time.
 */
#include "connection/layered_settings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "connection/device_list.h"
#include "fakes/captured_line_log.h"
#include "fakes/fake_controls.h"
#include "fakes/memory_settings.h"
#include "fakes/outcome_printers.h"
#include "screen/control_indices.h"
#include "screen/texts.h"

namespace {

// The store is built from the three members above it, so it has to stay declared after them:
// members are initialized in declaration order.
struct LayeredRig {
  MemorySettings machine;
  MemorySettings user;
  FakeControls controls;
  LayeredSettingsStore store{machine, user, controls};

  // The value as the program reads it back, "-" when there is none.
  std::string Read(const char* name) {
    // A value that does not fit in these 64 bytes reads as "-", just like a missing one; tests
    // that must tell the two apart call ReadValue themselves.
    std::uint8_t bytes[64] = {};
    std::size_t length = 0;
    if (store.OpenKey() != SettingsOutcome::Ok) return "-";
    const bool read = store.ReadValue(name, bytes, sizeof bytes, &length) == SettingsOutcome::Ok;
    store.CloseKey();
    if (!read) return "-";
    // The length counts the terminating zero: "555" comes back as 4 bytes and gives 3 characters.
    // A length of 0 is kept from wrapping round when 1 is taken off.
    return std::string(reinterpret_cast<const char*>(bytes), length > 0 ? length - 1 : 0);
  }
  bool Write(const char* name, const char* text) {
    if (store.OpenKey() != SettingsOutcome::Ok) return false;
    const bool written = store.WriteString(name, text) == SettingsOutcome::Ok;
    store.CloseKey();
    return written;
  }
  // Looks into one layer past the store, so a test can tell which key really holds a value.
  std::string Stored(const MemorySettings& layer, const std::string& name) const {
    if (!layer.Has(name)) return "-";
    const std::vector<std::uint8_t> bytes = layer.Bytes(name);
    return std::string(bytes.begin(), bytes.end() - (bytes.empty() ? 0 : 1));
  }
  int StatusReports() const {
    const std::vector<std::string> log = controls.Log();
    const std::string entry = std::string("status ") + texts::kSettingsNotStored;
    return static_cast<int>(std::count(log.begin(), log.end(), entry));
  }
};

// In the table "-" stands for no value. One key that opens and accepts the write is enough for
// success, and only a write that no key took is reported.
TEST(LayeredSettings, WhereAWriteGoes) {
  const struct {
    const char* name;
    bool machineOpens, machineWrites, userOpens, userWrites;
    bool written;
    const char* inMachine;
    const char* inUser;
    int reports;
  } cases[] = {
      {"machine writable", true, true, true, true, true, "555", "-", 0},
      {"machine refused, user writable", true, false, true, true, true, "-", "555", 0},
      {"machine key missing, user writable", false, false, true, true, true, "-", "555", 0},
      {"machine writable, user key missing", true, true, false, false, true, "555", "-", 0},
      {"both refused", true, false, true, false, false, "-", "-", 1},
      {"neither key opens", false, false, false, false, false, "-", "-", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LayeredRig rig;
    rig.machine.failOpen = !c.machineOpens;
    rig.machine.refuseWrites = !c.machineWrites;
    rig.user.failOpen = !c.userOpens;
    rig.user.refuseWrites = !c.userWrites;
    EXPECT_EQ(rig.Write("Phone0", "555"), c.written);
    EXPECT_EQ(rig.Stored(rig.machine, "Phone0"), c.inMachine);
    EXPECT_EQ(rig.Stored(rig.user, "Phone0"), c.inUser);
    // The read does not care which layer took the value: in the second row the machine holds
    // nothing and "555" comes from the user's key.
    EXPECT_EQ(rig.Read("Phone0"), c.written ? "555" : "-");
    // A second refusal says nothing more.
    rig.Write("Address", "01");
    EXPECT_EQ(rig.StatusReports(), c.reports);
    // Opens and closes must balance in each key on its own, also in the rows where just one of the
    // two opens.
    EXPECT_EQ(rig.machine.opens, rig.machine.closes);
    EXPECT_EQ(rig.user.opens, rig.user.closes);
  }
}

TEST(LayeredSettings, ARefusedWriteTellsTheOperatorOnceAndTheLogEachTime) {
  const std::string machineLine = "settings write Phone0 (machine key): access denied";
  const struct {
    const char* what;
    SettingsOutcome user;  // of the write in the user's key; the machine's denies access
    const char* status;    // "" for none
    const char* userLine;  // "" for none
  } cases[] = {
      {"a standard user's write", SettingsOutcome::Ok, "", ""},
      {"both keys deny access", SettingsOutcome::AccessDenied, texts::kSettingsNotStored,
       "settings write Phone0 (user key): access denied"},
      {"the user's key fails otherwise", SettingsOutcome::Failed, texts::kSettingsWriteFailed,
       "settings write Phone0 (user key): failed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    LayeredRig rig;
    CapturedLineLog log;
    rig.store.SetLog(&log.Log());
    rig.machine.refuseWrites = true;
    // The first row leaves the user's key writable, so its refusal value is never used there.
    rig.user.refuseWrites = c.user != SettingsOutcome::Ok;
    rig.user.refusal = c.user;
    ASSERT_EQ(rig.store.OpenKey(), SettingsOutcome::Ok);
    EXPECT_EQ(rig.store.WriteString("Phone0", "555"), c.user);
    EXPECT_EQ(rig.controls.StatusText(), c.status);
    // Cleared so that a second report would show; without this the text of the first write would
    // still stand and prove nothing.
    rig.controls.SetStatusText("");
    EXPECT_EQ(rig.store.WriteString("Phone0", "555"), c.user);
    EXPECT_EQ(rig.controls.StatusText(), "") << "said once";
    rig.store.CloseKey();
    // Each write logs the machine's refusal first, then the user's if there was one. With both
    // keys denying access the two writes give four lines: machine, user, machine, user.
    std::vector<std::string> once = {machineLine};
    if (c.userLine[0] != '\0') once.push_back(c.userLine);
    std::vector<std::string> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(log.Lines(), twice);
  }
}

TEST(LayeredSettings, ReadsTellTheirOutcomeAndRefusedKeysAreLogged) {
  LayeredRig rig;
  CapturedLineLog log;
  rig.store.SetLog(&log.Log());
  rig.machine.PutString("Phone0", "1111");
  rig.machine.PutString("Phone1", "2222");
  rig.user.PutString("Phone1", std::string(100, '7'));  // hides the machine's, though too long
  // Room for "1111" with its zero, 5 bytes, but not for the hundred sevens.
  std::uint8_t bytes[8] = {};
  std::size_t length = 0;
  ASSERT_EQ(rig.store.OpenKey(), SettingsOutcome::Ok);
  EXPECT_EQ(rig.store.ReadValue("Phone0", bytes, sizeof bytes, &length), SettingsOutcome::Ok);
  EXPECT_EQ(length, 5u);
  // The machine's "2222" would fit, yet it is not used in place of the user's value: the layer is
  // chosen before the size matters.
  EXPECT_EQ(rig.store.ReadValue("Phone1", bytes, sizeof bytes, &length), SettingsOutcome::TooLong);
  EXPECT_EQ(rig.store.ReadValue("Phone2", bytes, sizeof bytes, &length), SettingsOutcome::Missing);
  rig.store.CloseKey();
  // A value not set is left to its default without a line.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{"settings read Phone1 (user key): too long"}));

  // A key that cannot be opened is logged too, and the status bar says so once.
  rig.machine.failOpen = true;
  rig.user.failOpen = true;
  EXPECT_EQ(rig.store.OpenKey(), SettingsOutcome::AccessDenied);
  EXPECT_EQ(rig.controls.StatusText(), texts::kSettingsNotStored);
  // Held in a local because both iterators below must come from the same vector.
  const std::vector<std::string> lines = log.Lines();
  EXPECT_EQ((std::vector<std::string>{lines.end() - 2, lines.end()}),
            (std::vector<std::string>{"settings open (machine key): access denied",
                                      "settings open (user key): access denied"}));
}

TEST(LayeredSettings, TheUsersValuesLieOverTheMachinesValueByValue) {
  LayeredRig rig;
  rig.machine.PutString("Phone0", "1111");
  rig.machine.PutString("Phone1", "2222");
  rig.machine.PutString("RecordFolder", "D:\\records");
  // Having a key of the user's does not hide the machine's key as a whole: Phone1 is replaced,
  // Phone0 still shows through.
  rig.user.PutString("Phone1", "3333");
  rig.user.PutString("Phone2", "");
  EXPECT_EQ(rig.Read("Phone0"), "1111");
  EXPECT_EQ(rig.Read("Phone1"), "3333");
  EXPECT_EQ(rig.Read("Phone2"), "");  // an empty value of the user's still counts
  EXPECT_EQ(rig.Read("RecordFolder"), "D:\\records");
  EXPECT_EQ(rig.Read("Phone3"), "-");
}

TEST(LayeredSettings, AMachineWriteReachesTheUsersValueThatWouldHideIt) {
  LayeredRig rig;
  rig.machine.PutString("Phone1", "2222");
  rig.user.PutString("Phone1", "3333");
  EXPECT_TRUE(rig.Write("Phone1", "4444"));
  EXPECT_EQ(rig.Stored(rig.machine, "Phone1"), "4444");
  // Had only the machine's copy changed, the next read would still give the user's old "3333".
  EXPECT_EQ(rig.Stored(rig.user, "Phone1"), "4444");
  EXPECT_TRUE(rig.Write("Phone0", "5555"));
  EXPECT_FALSE(rig.user.Has("Phone0"));  // nothing new in the user's key
  EXPECT_EQ(rig.Read("Phone1"), "4444");
}

TEST(LayeredSettings, APhoneBookOfAnAdministratorsInstallationLoadsUnderTheUsers) {
  LayeredRig rig;
  rig.machine.PutString("Phone0", "84951234567");
  rig.machine.PutString("Phone1", "112");
  rig.machine.PutString("Address", "1F");
  // From here on a save can land only in the user's key, while the machine's values stay readable.
  rig.machine.refuseWrites = true;
  rig.user.PutString("Phone1", "0");
  AddressText address;
  LoadSettings(rig.controls, rig.store, address);
  EXPECT_EQ(rig.controls.Text(ctl::kFirstPhoneButton), "84951234567");
  EXPECT_EQ(rig.controls.Text(ctl::kFirstPhoneButton + 1), "0");
  EXPECT_EQ(rig.controls.Text(ctl::kAddressField), "1F");
  address.Set("2A");
  SaveAddress(rig.store, address);
  EXPECT_EQ(rig.Stored(rig.user, "Address"), "2A");
  EXPECT_EQ(rig.Stored(rig.machine, "Address"), "1F");
  // Falling back to the user's key is a success, so the status bar stays silent.
  EXPECT_EQ(rig.StatusReports(), 0);
}

}  // namespace
