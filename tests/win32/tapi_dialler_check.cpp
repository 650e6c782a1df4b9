// tapicheck.exe: the TAPI dialler over scripted line functions with the
// system's own records (LINEDEVCAPS, LINECALLINFO, VARSTRING), under Wine or
// Windows: the error names, which line devices are listed and under what
// name, the order of the start-up's calls, the box of each failing step,
// and the line messages of a call as the dialler's events. Prints a line per
// check; exits 1 when one fails.
#include <windows.h>
// tapi.h needs windows.h first.
#include <tapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win32/tapi_dialler_win32.h"
#include "win32/tapi_error_names_win32.h"

namespace {

int failures = 0;

// TAPI's error codes as its functions return them.
constexpr LONG Err(unsigned long code) {
  // The header's codes have the top bit set, so as a LONG they are negative. That sign is what
  // separates an error from the positive request number an asynchronous line function returns,
  // such as 0x11 from MakeCall.
  return static_cast<LONG>(code);
}

// `got` is printed only when the check fails and the text is not empty, so callers can pass the
// joined log each time without cluttering a passing run.
void Check(bool ok, const std::string& what, const std::string& got = "") {
  std::printf("%s %s%s%s\n", ok ? "ok    " : "FAILED", what.c_str(),
              ok || got.empty() ? "" : ": got ", ok ? "" : got.c_str());
  if (!ok) ++failures;
}

// Lower case, no prefix and no leading zeros: 0x00010004 becomes "10004". The expected log lines
// below are written in this form, so a change here breaks their comparison.
std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "%lx", static_cast<unsigned long>(value));
  return text;
}

std::string Join(const std::vector<std::string>& items) {
  std::string joined;
  for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + item;
  return "{" + joined + "}";
}

// A line device as a provider describes it.
struct Device {
  // The defaults describe a device that passes the dialler's selection and has a plain ASCII name.
  // A test case therefore changes just the field it is about.
  std::string name = "Modem";
  DWORD stringFormat = STRINGFORMAT_ASCII;
  bool nameGiven = true;
  bool nameWithoutZero = false;  // the name's size counts no zero byte
  bool speaks14 = true;
  // The results of the two version calls made for a device. They are kept apart because the tests
  // expect a failure of either one to stop the start-up, while `speaks14 = false` only drops the
  // device.
  LONG firstNegotiation = 0;
  LONG secondNegotiation = 0;
  DWORD bearerModes = LINEBEARERMODE_VOICE;
  DWORD mediaModes = LINEMEDIAMODE_DATAMODEM;
  DWORD lineFeatures = LINEFEATURE_MAKECALL;
  DWORD neededSize = 0;   // past the name: asks for a larger record
  std::wstring wideName;  // given in UTF-16 (STRINGFORMAT_UNICODE) instead
  DWORD nameOffset = 0;   // not 0: the name's offset as the record claims it
  DWORD nameSize = 0;     // not 0: the name's size as the record claims it
  LONG devCapsResult = 0;
};

// What the scripted tapi32 answers, and what it was asked.
struct Script {
  std::vector<Device> devices;
  LONG initializeResult = 0;
  LONG providerListResult = 0;
  DWORD providerNeededSize = 0;
  LONG openResult = 0;
  // A positive result is a request number. The request completes later, when a LINE_REPLY message
  // carries the same number; a negative result is a refusal at once.
  LONG makeCallResult = 0x11;
  // GetId counts this down and fails until it reaches 0, so 2 means that the third try succeeds.
  int getIdFailures = 0;
  HANDLE channel = nullptr;
  LONG callInfoResult = 0;
  DWORD rate = 9600;
  // Not 0 makes the dialler report the rate with the connection. With 0 the connected event is
  // expected to carry no rate, whatever `rate` holds.
  DWORD appNameSize = 4;
  // Where the dialler wants the call handle written. MakeCall only remembers the address; the test
  // writes through it afterwards, so the dialler's storage must still exist then.
  LPHCALL placed = nullptr;
  std::vector<std::string> log;
};
// Global because the line functions are plain function pointers with no argument that could carry
// a test's state. Each test that uses it assigns a fresh Script first, so that nothing scripted or
// logged by an earlier one remains.
Script script;

// The handles differ so that the log shows which one was passed: in hexadecimal they appear as
// "shutdown 7", "close 30" and "drop 50".
constexpr HLINEAPP kApp = 7;
constexpr HLINE kLine = 0x30;
constexpr HCALL kCall = 0x50;

LONG WINAPI Initialize(LPHLINEAPP app, HINSTANCE, LINECALLBACK, LPCSTR name, LPDWORD count) {
  script.log.push_back(std::string("initialize ") + name);
  if (script.initializeResult != 0) return script.initializeResult;
  *app = kApp;
  *count = static_cast<DWORD>(script.devices.size());
  return 0;
}

// Logs the size of the record it was given, then reports the size it needs, never less than the
// fixed part. With 4100 scripted, a call with 4096 bytes must be followed by one with 4100. No
// provider entries are written.
LONG WINAPI ProviderList(DWORD version, LPLINEPROVIDERLIST list) {
  script.log.push_back("providers " + Hex(version) + " " + std::to_string(list->dwTotalSize));
  if (script.providerListResult != 0) return script.providerListResult;
  list->dwNeededSize = script.providerNeededSize > sizeof(LINEPROVIDERLIST)
                           ? script.providerNeededSize
                           : static_cast<DWORD>(sizeof(LINEPROVIDERLIST));
  return 0;
}

// Serves both version calls. A range (lowest below highest) is the first negotiation and is
// offered 1.4, even by a device that does not speak it; equal bounds are the second, where such a
// device answers LINEERR_INCOMPATIBLEAPIVERSION.
LONG WINAPI Negotiate(HLINEAPP, DWORD device, DWORD lowest, DWORD highest, LPDWORD version,
                      LPLINEEXTENSIONID) {
  script.log.push_back("negotiate " + std::to_string(device) + " " + Hex(lowest) + " " +
                       Hex(highest));
  const Device& d = script.devices.at(device);
  if (lowest != highest) {
    *version = 0x00010004;
    return d.firstNegotiation;
  }
  if (!d.speaks14) return Err(LINEERR_INCOMPATIBLEAPIVERSION);
  *version = lowest;
  return d.secondNegotiation;
}

LONG WINAPI DevCaps(HLINEAPP, DWORD device, DWORD version, DWORD, LPLINEDEVCAPS caps) {
  script.log.push_back("devcaps " + std::to_string(device) + " " + Hex(version) + " " +
                       std::to_string(caps->dwTotalSize));
  const Device& d = script.devices.at(device);
  if (d.devCapsResult != 0) return d.devCapsResult;
  const DWORD total = caps->dwTotalSize;
  // Clears everything but the first field, dwTotalSize, which belongs to the caller: of 4096
  // bytes, the last 4092. Whatever is not filled in below then reads as 0, a missing name among
  // it.
  std::memset(reinterpret_cast<std::uint8_t*>(caps) + 4, 0, total - 4);
  // "Last byte cut" has 13 characters, so its size is normally 14. With `nameWithoutZero` it is
  // 13, and a reader that takes the last byte for the terminator loses the "t".
  const auto nameSize = static_cast<DWORD>(d.name.size() + (d.nameWithoutZero ? 0 : 1));
  DWORD needed = sizeof(LINEDEVCAPS) + nameSize;
  // The scripted size can only raise the need. A value below the fixed record plus the name would
  // describe a record that cannot hold its own name.
  if (d.neededSize > needed) needed = d.neededSize;
  caps->dwNeededSize = needed;
  caps->dwStringFormat = d.stringFormat;
  caps->dwBearerModes = d.bearerModes;
  caps->dwMediaModes = d.mediaModes;
  caps->dwLineFeatures = d.lineFeatures;
  auto* bytes = reinterpret_cast<std::uint8_t*>(caps);
  // The UTF-16 name takes the place of `name` and its sizes. Sizes count bytes, not characters:
  // seven characters and the zero make 8 * 2 = 16. The string format set above is replaced, since
  // it is what tells the reader how to take the bytes.
  if (!d.wideName.empty()) {
    const auto wideSize = static_cast<DWORD>((d.wideName.size() + 1) * sizeof(wchar_t));
    caps->dwNeededSize = sizeof(LINEDEVCAPS) + wideSize;
    caps->dwUsedSize = caps->dwNeededSize;
    std::memcpy(bytes + sizeof(LINEDEVCAPS), d.wideName.c_str(), wideSize);
    caps->dwLineNameSize = wideSize;
    caps->dwLineNameOffset = sizeof(LINEDEVCAPS);
    caps->dwStringFormat = STRINGFORMAT_UNICODE;
    return 0;
  }
  // In a record that is too small the call still returns 0 but gives no name, only dwNeededSize.
  // With 9000 needed and 4096 given, the dialler gets the name only if it compares the sizes and
  // asks again.
  if (needed <= total && d.nameGiven) {
    std::memcpy(bytes + sizeof(LINEDEVCAPS), d.name.c_str(), nameSize);
    // Only the claimed size and offset can be false. The name itself is copied right behind the
    // fixed record in either case, so a false claim never makes this function write out of bounds.
    caps->dwLineNameSize = d.nameSize != 0 ? d.nameSize : nameSize;
    caps->dwLineNameOffset =
        d.nameOffset != 0 ? d.nameOffset : static_cast<DWORD>(sizeof(LINEDEVCAPS));
  }
  return 0;
}

LONG WINAPI Open(HLINEAPP, DWORD device, LPHLINE line, DWORD version, DWORD, DWORD_PTR,
                 DWORD privileges, DWORD media, LPLINECALLPARAMS) {
  script.log.push_back("open " + std::to_string(device) + " " + Hex(version) + " " +
                       Hex(privileges) + " " + Hex(media));
  if (script.openResult != 0) return script.openResult;
  *line = kLine;
  return 0;
}

LONG WINAPI MakeCall(HLINE line, LPHCALL call, LPCWSTR address, DWORD country,
                     LPLINECALLPARAMS params) {
  std::string dialString;
  // Narrowing each character is enough for the dial strings used here, which are plain ASCII such
  // as "P5551234".
  for (const wchar_t* c = address; *c != 0; ++c) dialString += static_cast<char>(*c);
  script.log.push_back("makecall " + Hex(static_cast<DWORD>(line)) + " " + dialString + " " +
                       std::to_string(country) + " " + std::to_string(params->dwTotalSize) + " " +
                       std::to_string(params->dwMinRate) + "-" + std::to_string(params->dwMaxRate) +
                       " bearer " + Hex(params->dwBearerMode) + " media " +
                       Hex(params->dwMediaMode));
  // The handle is not written here, because the real function fills it in only as the request
  // completes. The address is kept even when the scripted result is an error.
  script.placed = call;
  return script.makeCallResult;
}

LONG WINAPI GetId(HLINE, DWORD, HCALL call, DWORD select, LPVARSTRING id, LPCSTR deviceClass) {
  script.log.push_back("getid " + Hex(static_cast<DWORD>(call)) + " " + Hex(select) + " " +
                       deviceClass + " " + std::to_string(id->dwTotalSize));
  if (script.getIdFailures > 0) {
    --script.getIdFailures;
    return Err(LINEERR_OPERATIONFAILED);
  }
  // The answer for a data modem is the port's handle followed by a device name. The size counts
  // six bytes for that name, but only the handle is copied, so a reader has to take sizeof(HANDLE)
  // bytes and not the whole string.
  id->dwStringOffset = sizeof(VARSTRING);
  id->dwStringSize = sizeof(HANDLE) + 6;
  std::memcpy(reinterpret_cast<std::uint8_t*>(id) + sizeof(VARSTRING), &script.channel,
              sizeof(HANDLE));
  return 0;
}

LONG WINAPI CallInfo(HCALL call, LPLINECALLINFO info) {
  script.log.push_back("callinfo " + Hex(static_cast<DWORD>(call)) + " " +
                       std::to_string(info->dwTotalSize));
  if (script.callInfoResult != 0) return script.callInfoResult;
  info->dwRate = script.rate;
  info->dwAppNameSize = script.appNameSize;
  return 0;
}

// Returns a request number of its own. No test sends a LINE_REPLY for 0x21, so the dialler must go
// on to close the line without waiting for one.
LONG WINAPI Drop(HCALL call, LPCSTR, DWORD) {
  script.log.push_back("drop " + Hex(static_cast<DWORD>(call)));
  return 0x21;
}

LONG WINAPI Deallocate(HCALL call) {
  script.log.push_back("deallocate " + Hex(static_cast<DWORD>(call)));
  return 0;
}

LONG WINAPI CloseLine(HLINE line) {
  script.log.push_back("close " + Hex(static_cast<DWORD>(line)));
  return 0;
}

LONG WINAPI Shutdown(HLINEAPP app) {
  script.log.push_back("shutdown " + Hex(static_cast<DWORD>(app)));
  return 0;
}

// The entries are matched by position, so their order has to follow the members of
// TapiLineFunctions.
const TapiLineFunctions kScripted{&Initialize, &ProviderList, &Negotiate, &DevCaps,
                                  &Open,       &MakeCall,     &GetId,     &CallInfo,
                                  &Drop,       &Deallocate,   &CloseLine, &Shutdown};

// Turns each event into a line of text, so that a whole call can be compared as one list of
// strings.
struct Events final : CallEventSink {
  void OnCallEvent(const CallEvent& e) override {
    // Indexed by the value of CallEventKind, so the order of the names must follow the order of
    // that enumeration.
    static const char* const kKinds[] = {"placed",    "not placed", "refused", "dialling", "busy",
                                         "no answer", "connected",  "dropped", "ended"};
    std::string line = kKinds[static_cast<int>(e.kind)];
    line += " " + std::to_string(e.call);
    if (e.kind == CallEventKind::Connected) {
      line += e.channel != nullptr ? " channel" : " no channel";
      if (e.rateKnown) line += " " + std::to_string(e.rate);
    }
    if (e.kind == CallEventKind::Dropped)
      line += " cause " + std::to_string(static_cast<int>(e.cause));
    log.push_back(line);
    // The sink closes the channel it is given, and with it the handle the script handed out. A
    // test that connects again must therefore put a new handle into the script.
    if (e.channel != nullptr) e.channel->Close();
  }
  std::vector<std::string> log;
};

// Empties the log as it returns it, so that each check sees only the calls made since the previous
// one.
std::vector<std::string> TakeLog() {
  std::vector<std::string> taken;
  taken.swap(script.log);
  return taken;
}

Device Named(const std::string& name) {
  Device d;
  d.name = name;
  return d;
}

void ErrorNames() {
  // Covers both forms of "no error", the first and last codes of the table, two unused codes
  // inside it with their neighbours, and values just past or far outside it. An entry missing from
  // the table would shift the names after it and show up here.
  const struct {
    DWORD code;
    const char* name;
  } cases[] = {
      {0x0, "LINEERR No Error"},
      {0x80000000u, "LINEERR No Error"},
      {0x80000001u, "LINEERR_ALLOCATED"},
      {0x80000004u, "LINEERR Unused constant, ERROR!!"},
      {0x80000005u, "LINEERR_CALLUNAVAIL"},
      {0x8000000Cu, "LINEERR_INCOMPATIBLEAPIVERSION"},
      {0x8000000Fu, "LINEERR_INUSE"},
      {0x80000030u, "LINEERR_INVALMESSAGEID"},
      {0x80000031u, "LINEERR Unused constant, ERROR!!"},
      {0x80000032u, "LINEERR_INVALPARAM"},
      {0x80000048u, "LINEERR_OPERATIONFAILED"},
      {0x8000004Bu, "LINEERR_RESOURCEUNAVAIL"},
      {0x80000056u, "LINEERR_NOMULTIPLEINSTANCE"},
      {0x80000057u, "Unknown TAPI line error code: 0x80000057"},
      {0xFFFFFFFFu, "Unknown TAPI line error code: 0xffffffff"},
      {0x5, "Unknown TAPI line error code: 0x5"},
      {0x7FFFFFFFu, "Unknown TAPI line error code: 0x7fffffff"},
  };
  for (const auto& c : cases) {
    char name[80];
    TapiErrorName(c.code, name, sizeof name);
    Check(std::string(name) == c.name, "error name " + Hex(c.code), name);
  }
  // Each entry is the name of the system's constant of that value.
  const struct {
    LONG code;
    const char* name;
  } constants[] = {{Err(LINEERR_BADDEVICEID), "LINEERR_BADDEVICEID"},
                   {Err(LINEERR_INVALCALLHANDLE), "LINEERR_INVALCALLHANDLE"},
                   {Err(LINEERR_INVALLINEHANDLE), "LINEERR_INVALLINEHANDLE"},
                   {Err(LINEERR_NOMEM), "LINEERR_NOMEM"},
                   {Err(LINEERR_STRUCTURETOOSMALL), "LINEERR_STRUCTURETOOSMALL"},
                   {Err(LINEERR_NOMULTIPLEINSTANCE), "LINEERR_NOMULTIPLEINSTANCE"}};
  for (const auto& c : constants) {
    char name[80];
    // The cast gives back the unsigned code that Err turned into a negative number.
    TapiErrorName(static_cast<std::uint32_t>(c.code), name, sizeof name);
    Check(std::string(name) == c.name, std::string("error name of ") + c.name, name);
  }
}

// Runs one start and stop over the given devices. The names are read after Stop, which works
// because the list belongs to this function and not to the dialler.
std::vector<std::string> Listed(const std::vector<Device>& devices, DiallerFailure* failure,
                                bool* started) {
  script = Script{};
  script.devices = devices;
  TapiDialler dialler(nullptr, kScripted);
  Events events;
  ModemList modems;
  *started = dialler.Start(events, &modems, failure);
  dialler.Stop();
  std::vector<std::string> names;
  for (int i = 0; i < modems.count; ++i) names.push_back(modems.names[i]);
  return names;
}

void TheMatrixOfDevices() {
  // `change` is a plain function pointer, so the lambdas in the table below cannot capture
  // anything.
  auto with = [](std::string name, void (*change)(Device&)) {
    Device d = Named(std::move(name));
    change(d);
    return d;
  };
  // Modems 0 to 11 are offered and 0 to 8 expected, which shows that the list is cut at its end
  // and keeps the order of the devices.
  std::vector<Device> twelve;
  std::vector<std::string> nine;
  for (int i = 0; i < 12; ++i) {
    twelve.push_back(Named("Modem " + std::to_string(i)));
    if (i < 9) nine.push_back("Modem " + std::to_string(i));
  }
  // Some expected names come from limits: 120 letters are cut to 79, and "Ab\0cd" ends at its zero
  // byte. Of the false claims, "Edge" starts at 4094 and with its 5 bytes would end at 4099, past
  // a record of 4096. "Long" claims 0xFFFFFFF0 bytes: added to its offset in 32 bits, that wraps
  // round to 16 less than the offset, so a check that merely adds the two would let it through.
  const struct {
    const char* what;
    std::vector<Device> devices;
    std::vector<std::string> names;
  } cases[] = {
      {"no modems", {}, {}},
      {"twelve modems, the nine lowest listed", twelve, nine},
      {"version 1.3 only is left out",
       {with("Old", [](Device& d) { d.speaks14 = false; }), Named("New")},
       {"New"}},
      {"no data-modem media mode, no dialling, no voice bearer",
       {with("A", [](Device& d) { d.mediaModes = LINEMEDIAMODE_INTERACTIVEVOICE; }),
        with("B", [](Device& d) { d.lineFeatures = LINEFEATURE_DEVSPECIFIC; }),
        with("C", [](Device& d) { d.bearerModes = LINEBEARERMODE_SPEECH; }), Named("D")},
       {"D"}},
      {"names: not ASCII, empty, none given, too long, ended early, last byte cut",
       {with("X", [](Device& d) { d.stringFormat = STRINGFORMAT_DBCS; }), Named(""),
        with("X", [](Device& d) { d.nameGiven = false; }), Named(std::string(120, 'm')),
        Named(std::string("Ab\0cd", 5)),
        with("Last byte cut", [](Device& d) { d.nameWithoutZero = true; })},
       {"NoName", "NoName", "NoName", std::string(79, 'm'), "Ab", "Last byte cu"}},
      {"names that claim to lie past the record",
       {with("Far", [](Device& d) { d.nameOffset = 0x7FFFFFF0u; }),
        with("Long", [](Device& d) { d.nameSize = 0xFFFFFFF0u; }),
        with("Edge", [](Device& d) { d.nameOffset = 4096 - 2; })},
       {"NoName", "NoName", "NoName"}},
      {"a name in UTF-16, shown in the program's code page",
       {with("", [](Device& d) { d.wideName = L"Модем 1"; })},
       {"Модем 1"}},
      {"a large record is grown and read again",
       {with("Big", [](Device& d) { d.neededSize = 9000; })},
       {"Big"}},
  };
  for (const auto& c : cases) {
    DiallerFailure failure;
    bool started = false;
    const std::vector<std::string> names = Listed(c.devices, &failure, &started);
    // A device that is left out must not fail the start, so `started` is required even where the
    // list is empty.
    Check(started && names == c.names, std::string("listed: ") + c.what, Join(names));
  }
}

void TheOrderOfCallsAndTheLineDeviceOfEachEntry() {
  script = Script{};
  // Both devices have the same name, so the list cannot tell which one its entry is. Device 0 is
  // dropped for its version; only the "open 1" logged by the dial below proves that entry 0 leads
  // to line device 1.
  script.devices = {Named("A"), Named("A")};
  script.devices[0].speaks14 = false;
  script.devices[1].neededSize = 5000;
  script.providerNeededSize = 4100;
  TapiDialler dialler(nullptr, kScripted);
  Events events;
  ModemList modems;
  DiallerFailure failure;
  dialler.Start(events, &modems, &failure);
  // Each record is asked for with 4096 bytes first and then with the size it reported, 4100 and
  // 5000. Device 0 has no devcaps line because its second negotiation refused it.
  const std::vector<std::string> expected = {"initialize ORB",          "providers 10004 4096",
                                             "providers 10004 4100",    "negotiate 0 10003 fff0fff",
                                             "negotiate 0 10004 10004", "negotiate 1 10003 fff0fff",
                                             "negotiate 1 10004 10004", "devcaps 1 10004 4096",
                                             "devcaps 1 10004 5000"};
  std::vector<std::string> log = TakeLog();
  Check(log == expected, "the start-up's calls in order", Join(log));
  // The one entry stands for line device 1, dialled with pulses.
  std::uint32_t call = 0;
  dialler.Dial(0, "5551234", DialMethod::Pulse, &call, &failure);
  log = TakeLog();
  // The pulse method appears as the "P" before the number, and equal lowest and highest rates pin
  // the call to 9600. After "open", 1 and 0 are the privileges and media modes asked for.
  Check(log == std::vector<std::string>{"open 1 10004 1 0",
                                        "makecall 30 P5551234 0 112 9600-9600 bearer 1 media 10"},
        "a dial opens the entry's line and makes a 9600 data call", Join(log));
  dialler.Stop();
}

void AFailingStepNamesItselfAndStopsTheStartUp() {
  const struct {
    const char* what;
    void (*change)(Script&);
    const char* box;
    // How many negotiations are logged before the start-up stops. Each device takes two and is
    // finished before the next: a failure in the second device's first gives 2 + 1 = 3, and one in
    // the first device's capabilities gives 2, not 6.
    std::size_t negotiations;
  } cases[] = {
      {"initialize", [](Script& s) { s.initializeResult = Err(LINEERR_NOMEM); },
       "lineInitialize failed: LINEERR_NOMEM", 0},
      {"provider list, as Wine's stub answers",
       [](Script& s) { s.providerListResult = Err(LINEERR_OPERATIONFAILED); },
       "lineGetProviderList failed: LINEERR_OPERATIONFAILED", 0},
      {"provider list too large to grow", [](Script& s) { s.providerNeededSize = 1u << 20; },
       "lineGetProviderList failed: LINEERR_NOMEM", 0},
      {"first negotiation of the second device",
       [](Script& s) { s.devices[1].firstNegotiation = Err(LINEERR_BADDEVICEID); },
       "lineNegotiateAPIVersion error: LINEERR_BADDEVICEID", 3},
      {"second negotiation, other than an old version",
       [](Script& s) { s.devices[0].secondNegotiation = Err(LINEERR_OPERATIONFAILED); },
       "lineNegotiateAPIVersion error: LINEERR_OPERATIONFAILED", 2},
      {"capabilities", [](Script& s) { s.devices[0].devCapsResult = Err(LINEERR_RESOURCEUNAVAIL); },
       "lineGetDevCaps error: LINEERR_RESOURCEUNAVAIL", 2},
      {"capabilities too large to grow", [](Script& s) { s.devices[0].neededSize = 0x7FFFFFFFu; },
       "lineGetDevCaps error: LINEERR_NOMEM", 2},
  };
  // In the two "too large to grow" cases the scripted function itself returns 0, so the
  // LINEERR_NOMEM in the box comes from the dialler's own refusal to ask for so large a record.
  for (const auto& c : cases) {
    script = Script{};
    script.devices = {Named("A"), Named("B"), Named("C")};
    c.change(script);
    TapiDialler dialler(nullptr, kScripted);
    Events events;
    ModemList modems;
    DiallerFailure failure;
    const bool started = dialler.Start(events, &modems, &failure);
    std::size_t negotiations = 0;
    for (const std::string& call : TakeLog()) {
      // rfind with position 0 matches only at the start of the string, so this tests for a prefix.
      if (call.rfind("negotiate", 0) == 0) ++negotiations;
    }
    const std::string text = std::string(failure.title) + "|" + failure.text;
    Check(!started && text == std::string("TAPI ERROR|") + c.box && negotiations == c.negotiations,
          std::string("failing step: ") + c.what, text + " after " + std::to_string(negotiations));
    dialler.Stop();
  }
  // A line that cannot be opened: the dial fails with its box.
  script = Script{};
  script.devices = {Named("A")};
  // Opening is not part of the start-up: Start succeeds with this script, and the error first
  // shows when the entry is dialled.
  script.openResult = Err(LINEERR_INUSE);
  TapiDialler dialler(nullptr, kScripted);
  Events events;
  ModemList modems;
  DiallerFailure failure;
  dialler.Start(events, &modems, &failure);
  std::uint32_t call = 0;
  const bool dialled = dialler.Dial(0, "1", DialMethod::Pulse, &call, &failure);
  Check(!dialled && std::string(failure.text) == "lineOpen error: LINEERR_INUSE",
        "a line that cannot be opened", failure.text);
  dialler.Stop();
}

// The line messages of one call, as the callback delivers them.
void TheMessagesOfACallBecomeItsEvents() {
  script = Script{};
  script.devices = {Named("A")};
  script.getIdFailures = 2;
  // Any handle serves as the port; the channel's close closes it.
  script.channel = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  TapiDialler dialler(nullptr, kScripted);
  Events events;
  ModemList modems;
  DiallerFailure failure;
  dialler.Start(events, &modems, &failure);
  std::uint32_t call = 0;
  dialler.Dial(0, "5551234", DialMethod::Pulse, &call, &failure);
  // Drops the log of the start-up and the dial, so that the list compared further down holds only
  // the calls caused by the messages.
  TakeLog();
  *script.placed = kCall;  // tapi32 fills the handle as the request completes
  // Call state messages name their call by its handle, so this must equal the value just written
  // through `placed`; 0x51 below belongs to no call of the dialler.
  const auto callDevice = static_cast<DWORD>(kCall);
  dialler.OnLineMessage(0, LINE_REPLY, 0x99, 0);  // never asked for
  dialler.OnLineMessage(0, LINE_REPLY, 0x11, 0);
  dialler.OnLineMessage(0, LINE_REPLY, 0x11, 0);                       // answered already
  dialler.OnLineMessage(0x51, LINE_CALLSTATE, LINECALLSTATE_BUSY, 0);  // another call
  dialler.OnLineMessage(callDevice, LINE_CALLSTATE, LINECALLSTATE_DIALING, 0);
  // Ringing at the far end has no event of its own; the expected list goes from "dialling"
  // straight to "busy".
  dialler.OnLineMessage(callDevice, LINE_CALLSTATE, LINECALLSTATE_RINGBACK, 0);
  // Busy is reported but does not end the call, which is why the connection that follows is still
  // expected as an event.
  dialler.OnLineMessage(callDevice, LINE_CALLSTATE, LINECALLSTATE_BUSY, 0);
  dialler.OnLineMessage(callDevice, LINE_CALLSTATE, LINECALLSTATE_CONNECTED, 0);
  // The three disconnect modes must come out as causes 0, 1 and 2. The call stays known after each
  // of them; only the idle state ends it, deallocates its handle and closes its line.
  dialler.OnLineMessage(callDevice, LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED,
                        LINEDISCONNECTMODE_NORMAL);
  dialler.OnLineMessage(callDevice, LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED,
                        LINEDISCONNECTMODE_BUSY);
  dialler.OnLineMessage(callDevice, LINE_CALLSTATE, LINECALLSTATE_DISCONNECTED,
                        LINEDISCONNECTMODE_NOANSWER);
  dialler.OnLineMessage(callDevice, LINE_CALLSTATE, LINECALLSTATE_IDLE, 0);
  dialler.OnLineMessage(callDevice, LINE_CALLSTATE, LINECALLSTATE_DIALING, 0);  // over
  // The number given out by Dial identifies the call in its events, not the handle from the line
  // functions, so the expected lines are built from it.
  const std::string c = std::to_string(call);
  const std::vector<std::string> expected = {"placed " + c,
                                             "dialling " + c,
                                             "busy " + c,
                                             "connected " + c + " channel 9600",
                                             "dropped " + c + " cause 0",
                                             "dropped " + c + " cause 1",
                                             "dropped " + c + " cause 2",
                                             "ended " + c};
  Check(events.log == expected, "the messages of a call as events", Join(events.log));
  const std::vector<std::string> calls = TakeLog();
  // Three tries for the channel, as two were scripted to fail. 1048 bytes are the 24 of the fixed
  // VARSTRING and 1024 for its contents.
  const std::vector<std::string> expectedCalls = {"getid 50 4 comm/datamodem 1048",
                                                  "getid 50 4 comm/datamodem 1048",
                                                  "getid 50 4 comm/datamodem 1048",
                                                  "callinfo 50 1024",
                                                  "deallocate 50",
                                                  "close 30"};
  Check(calls == expectedCalls, "the data channel tried, the call deallocated, the line closed",
        Join(calls));
  dialler.HangUp(call);  // over already: nothing more
  Check(TakeLog().empty(), "a call that is over is not hung up");

  // A second call: refused later, then given up; then one refused at once.
  events.log.clear();
  dialler.Dial(0, "1", DialMethod::Tone, &call, &failure);
  // The same request number as before, now with an error as its result. The number of the finished
  // first call must no longer be matched, or this reply would be lost.
  dialler.OnLineMessage(0, LINE_REPLY, 0x11, LINEERR_OPERATIONFAILED);
  dialler.HangUp(call);
  std::vector<std::string> log = TakeLog();
  // No handle was ever filled in for this call, so there must be neither a drop nor a deallocate,
  // only the close of the line that the dial had opened.
  Check(events.log == std::vector<std::string>{"not placed " + std::to_string(call)} &&
            log == std::vector<std::string>{"open 0 10004 1 0",
                                            "makecall 30 T1 0 112 9600-9600 bearer 1 media 10",
                                            "close 30"},
        "a call not placed: only its line is closed", Join(log));
  script.makeCallResult = Err(LINEERR_INVALADDRESS);
  dialler.Dial(0, "1", DialMethod::Pulse, &call, &failure);
  // This dial got an error instead of a request number, so the reply matches nothing and must not
  // cause any further call.
  dialler.OnLineMessage(0, LINE_REPLY, 0x11, 0);
  dialler.HangUp(call);
  log = TakeLog();
  // Three entries leave room only for the open, the refused makecall and the close.
  Check(log.back() == "close 30" && log.size() == 3, "a call refused at once: its line closed",
        Join(log));
  // A connected call given up: dropped, then its line closed; the end of the program shuts down.
  script.makeCallResult = 0x12;
  script.appNameSize = 0;
  script.channel = CreateEventA(nullptr, TRUE, FALSE, nullptr);  // the last one went with its call
  events.log.clear();
  dialler.Dial(0, "1", DialMethod::Pulse, &call, &failure);
  *script.placed = kCall;
  // No LINE_REPLY came first, so the connection is recognised by its handle alone, and the
  // expected events hold no "placed".
  dialler.OnLineMessage(callDevice, LINE_CALLSTATE, LINECALLSTATE_CONNECTED, 0);
  dialler.Stop();
  log = TakeLog();
  // Only the last three calls are compared, since the open, the dial and the channel's calls come
  // before them in the same log. Their order matters: the call is dropped while its line is open,
  // and the line closed before the shutdown ends the use of TAPI.
  Check(events.log == std::vector<std::string>{"connected " + std::to_string(call) + " channel"} &&
            std::vector<std::string>(log.end() - 3, log.end()) ==
                std::vector<std::string>{"drop 50", "close 30", "shutdown 7"},
        "the rate unknown without the application's name; the end drops, closes, shuts down",
        Join(events.log) + " " + Join(log));
}

}  // namespace

int main() {
  ErrorNames();
  TheMatrixOfDevices();
  TheOrderOfCallsAndTheLineDeviceOfEachEntry();
  AFailingStepNamesItselfAndStopsTheStartUp();
  TheMessagesOfACallBecomeItsEvents();
  std::printf("tapicheck: %d failed\n", failures);
  return failures == 0 ? 0 : 1;
}
