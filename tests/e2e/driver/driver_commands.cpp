/*
 * Turns one line of text into an action on the driven program, or a reading of it, and answers
 * with a JSON object. Execute cuts off the verb, tries first those that need no main window, then
 * has EnsureWindow find it and hands the remaining words to a handler. The handlers share orb_,
 * the window and controls as last found, and the port handle that Hold and Release manage. Wait
 * and StartBox poll until a time-out; several verbs that post input sleep for a fixed time before
 * they read the state back.
 */
#include "driver_commands.h"

#include <cstdio>
#include <cstdlib>

#include "alarm_window.h"
#include "dpi_change.h"
#include "help_window.h"
#include "journal_window.h"
#include "latency.h"
#include "message_box.h"
#include "operator_input.h"
#include "process_stats.h"
#include "round_window.h"
#include "text_codec.h"
#include "text_fit.h"
#include "trend_window.h"
#include "win32/shell_names.h"
#include "win32/tone_win32.h"
#include "window_reads.h"

namespace {

// Used when find is given no time-out of its own.
constexpr DWORD kDefaultFindMs = 10000;
// Pause between two looks in Wait and StartBox; a change may be noticed about this much late.
constexpr DWORD kWaitStepMs = 20;

// The first word of `text` (up to a single blank); `rest` gets what follows it.
std::string SplitWord(const std::string& text, std::string& rest) {
  // `rest` must be a different string from `text`, since it is written before the word is cut out.
  const std::size_t blank = text.find(' ');
  if (blank == std::string::npos) {
    rest.clear();
    return text;
  }
  // Drops a single blank, so further blanks stay part of what follows: "3  x" gives "3" and " x".
  // A leading blank gives an empty word.
  rest = text.substr(blank + 1);
  return text.substr(0, blank);
}

// The whole word has to be a decimal number: "12" and "-3" pass, "12a" and an empty word do not. A
// number too large for long comes back clamped by strtol, not refused.
bool ParseInt(const std::string& word, long& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtol(word.c_str(), &end, 10);
  return end != nullptr && *end == '\0';
}

// Accepts 0 to kControlCount - 1 and leaves `index` untouched otherwise, so the callers can use it
// directly for a control or a table row.
bool ParseIndex(const std::string& word, int& index) {
  long value = 0;
  if (!ParseInt(word, value) || value < 0 || value >= kControlCount) return false;
  index = static_cast<int>(value);
  return true;
}

// Blank-separated bytes in hexadecimal ("31 01 FF") into their characters.
bool ParseHexBytes(const std::string& text, std::string& bytes) {
  bytes.clear();
  std::string rest = text;
  while (!rest.empty()) {
    // A separate string, because SplitWord may not write its remainder into the text it is still
    // reading.
    std::string tail;
    const std::string word = SplitWord(rest, tail);
    rest = tail;
    // Two blanks in a row yield an empty word, which is skipped.
    if (word.empty()) continue;
    char* end = nullptr;
    const long value = std::strtol(word.c_str(), &end, 16);
    // One byte per word: "FF" is taken, "100" is 256 and refused, as is "3G" for its trailing
    // letter.
    if (end == nullptr || *end != '\0' || value < 0 || value > 0xFF) return false;
    bytes += static_cast<char>(value);
  }
  // No bytes at all counts as a failure, so a paste always has something to put in.
  return !bytes.empty();
}

std::string Failure(const char* error) {
  std::string answer = "{\"ok\":false,\"error\":";
  AppendJsonAscii(answer, error);
  return answer + "}";
}

std::string Failure(const std::string& error) {
  return Failure(error.c_str());
}

const char* Bool(bool value) {
  return value ? "true" : "false";
}

std::string Number(long long value) {
  return std::to_string(value);
}

// Three decimals, so 1.5 becomes 1.500 and microseconds stay visible.
std::string Milliseconds(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

// The pushed-in look of a push button (BM_SETSTATE); false for any other control.
bool IsPushed(HWND control) {
  // BM_GETSTATE has its meaning only for buttons, so the class is checked first, ignoring case as
  // Windows does for class names. A null control leaves the name empty and gives false.
  char name[16] = {};
  GetClassNameA(control, name, sizeof name);
  if (lstrcmpiA(name, "Button") != 0) return false;
  return (SendMessageA(control, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
}

// Writes one complete JSON object. The member "answered" appears only when the text could not be
// read, so its absence means the text is valid.
void AppendControlState(std::string& out, HWND control) {
  std::string text;
  const bool answered = ReadWindowText(control, text);
  out += "{\"text\":";
  AppendJsonString(out, text);
  out += ",\"visible\":";
  out += Bool(IsWindowVisible(control) != 0);
  out += ",\"enabled\":";
  out += Bool(IsWindowEnabled(control) != 0);
  out += ",\"pushed\":";
  out += Bool(IsPushed(control));
  // GetWindowLongA returns a signed 32-bit value; the mask keeps a style with the top bit set
  // positive, so WS_POPUP shows as 2147483648 and compares with the style that Table gives.
  out += ",\"style\":" +
         Number(static_cast<long long>(GetWindowLongA(control, GWL_STYLE) & 0xFFFFFFFFLL));
  if (!answered) out += ",\"answered\":false";
  out += '}';
}

}  // namespace

// Closes a port still held, so that it does not outlive this object.
DriverCommands::~DriverCommands() {
  Release();
}

std::string DriverCommands::Execute(const std::string& line, bool& quit) {
  std::string args;
  const std::string verb = SplitWord(line, args);
  // Written on each call, so a value left in the caller's variable has no effect.
  quit = false;
  if (verb == "quit") {
    quit = true;
    return "{\"ok\":true}";
  }
  // These verbs come before EnsureWindow because they must work without a main window: find does
  // its own search, wait may be waiting for the window to appear or go, and startbox looks for a
  // box by title alone.
  if (verb == "find") return Find(args);
  if (verb == "table") return Table();
  if (verb == "codepage")
    return "{\"ok\":true,\"codepage\":" + Number(static_cast<long long>(GetACP())) + "}";
  if (verb == "hold") return Hold(args);
  if (verb == "release") return Release();
  if (verb == "windows") return Windows();
  if (verb == "wait") return Wait(args);
  if (verb == "startbox") return StartBox(args);

  std::string answer;
  // From here on orb_ refers to a window that was alive a moment ago; the program may still close
  // it during the command.
  if (!EnsureWindow(answer)) return answer;
  if (verb == "get") return Get(args);
  if (verb == "entries") return Entries(args);
  if (verb == "dump") return Dump();
  if (verb == "focus") return Focus();
  if (verb == "status") return Status();
  if (verb == "msgbox") return MessageBoxAnswer();
  if (verb == "msgbox-close") return CloseBox();
  if (verb == "latency") return Latency(args);
  if (verb == "rect") return Rect(args);
  if (verb == "fit" || verb == "dpichanged") return DisplayScale(verb, args);
  if (verb == "tones") return Tones();
  if (verb == "procstats") return Stats();
  if (verb == "minimize") {
    // The request does not wait for the program's thread. The answer says that it was made;
    // whether the window is minimized can be read with windows.
    ShowWindowAsync(orb_.Main(), SW_MINIMIZE);
    return "{\"ok\":true}";
  }
  if (verb == "close") {
    // Posted and not sent, so a question the program asks before closing cannot block the driver.
    // The end itself is awaited with the condition "gone".
    PostMessageA(orb_.Main(), WM_CLOSE, 0, 0);
    return "{\"ok\":true}";
  }
  if (verb == "journal") return JournalWindowState(orb_);
  if (verb == "alarms") return AlarmWindowState(orb_);
  if (verb == "alarms-menu" || verb == "report-menu") {
    // The report's item is in the trend window's system menu.
    const HWND target = verb == "alarms-menu" ? orb_.Main() : FindTrendWindow(orb_);
    const UINT command =
        verb == "alarms-menu" ? shell_names::kAlarmsMenuCommand : shell_names::kReportMenuCommand;
    // The null test is needed: PostMessage with a null window posts to the driver's own thread and
    // reports success.
    if (target == nullptr || !PostMessageA(target, WM_SYSCOMMAND, command, 0)) {
      return Failure("WM_SYSCOMMAND could not be posted");
    }
    // The posted command is handled later by the program's thread, so the state is read after a
    // pause.
    Sleep(300);
    return verb == "alarms-menu" ? AlarmWindowState(orb_) : ReportDialogState(orb_);
  }
  if (verb == "alarms-click" || verb == "report-click") {
    const wchar_t* className =
        verb == "alarms-click" ? shell_names::kAlarmWindowClass : shell_names::kReportDialogClass;
    // The remaining line is taken whole as the button's text, so a caption may contain blanks.
    if (!ClickWindowButton(orb_, className, args)) return Failure("no such button");
    Sleep(200);
    return verb == "alarms-click" ? AlarmWindowState(orb_) : ReportDialogState(orb_);
  }
  if (verb == "report") return ReportDialogState(orb_);
  if (verb == "ctrl-enter") {
    std::string error;
    if (!PressWithControl(orb_, VK_RETURN, error)) return Failure(error.c_str());
    Sleep(200);
    return AlarmWindowState(orb_);
  }
  if (verb == "msgbox-no") {
    const HWND box = FindMessageBox(orb_.ProcessId());
    if (box == nullptr || !AnswerNo(box)) return Failure("no message box");
    return "{\"ok\":true}";
  }
  if (verb == "window-dpichanged") return WindowDpiChanged(args);
  if (verb == "journal-button") {
    std::string error;
    const HWND journal = FindProgramWindow(orb_, shell_names::kJournalWindowClass);
    if (journal == nullptr) return Failure("no journal window");
    if (!ClickButtonTitled(journal, args, error)) return Failure(error);
    return "{\"ok\":true}";
  }
  if (verb == "journal-fit") return JournalFitAnswer(orb_);
  if (verb == "journal-find") return JournalFind(orb_, args);
  if (verb == "journal-dpichanged") {
    long dpi = 0;
    // From half of the standard 96 to five times it. The error text doubles as the usage line.
    if (!ParseInt(args, dpi) || dpi < 48 || dpi > 480) return Failure("journal-dpichanged DPI");
    return JournalDpiChanged(orb_, static_cast<int>(dpi));
  }
  if (verb == "journal-filter") {
    long filter = 0;
    if (!ParseInt(args, filter) || filter < 0 || filter > 3) return Failure("journal-filter 0..3");
    return JournalChooseFilter(orb_, static_cast<int>(filter));
  }
  if (verb == "journal-resize") {
    long width = 0;
    long height = 0;
    // Without a blank, blank + 1 would wrap round to 0 and the single number would be read as the
    // height, hence the test for npos comes first. "640 480" gives width 640 and height 480.
    const std::size_t blank = args.find(' ');
    if (blank == std::string::npos || !ParseInt(args.substr(0, blank), width) ||
        !ParseInt(args.substr(blank + 1), height) || width < 100 || height < 100) {
      return Failure("journal-resize WIDTH HEIGHT");
    }
    return JournalResize(orb_, static_cast<int>(width), static_cast<int>(height));
  }
  if (verb == "round") return RoundWindowState(orb_);
  if (verb == "round-menu") {
    if (!PostMessageA(orb_.Main(), WM_SYSCOMMAND, shell_names::kRoundMenuCommand, 0)) {
      return Failure("WM_SYSCOMMAND could not be posted");
    }
    // The same pause as for the other menu commands, as the message is only posted.
    Sleep(300);
    return RoundWindowState(orb_);
  }
  if (verb == "round-click") {
    long id = 0;
    if (!ParseInt(args, id)) return Failure("a button identifier expected");
    return ClickRoundButton(orb_, static_cast<int>(id));
  }
  if (verb == "journal-menu") {
    if (!PostMessageA(orb_.Main(), WM_SYSCOMMAND, shell_names::kJournalMenuCommand, 0)) {
      return Failure("WM_SYSCOMMAND could not be posted");
    }
    Sleep(300);
    return JournalWindowState(orb_);
  }
  if (verb == "help" || verb == "f1" || verb == "help-entry" || verb == "help-jump") {
    return Help(verb, args);
  }
  // Act treats any verb it does not know as select, so a verb added to this list needs its own
  // branch there too.
  if (verb == "click" || verb == "mclick" || verb == "rdblclick" || verb == "type" ||
      verb == "paste" || verb == "pastehex" || verb == "select") {
    return Act(verb, args);
  }
  // A verb added here without a branch in Trends would do nothing but report the trend window's
  // state.
  if (verb == "press" || verb == "trends" || verb == "trends-menu" || verb == "trends-mouse" ||
      verb == "trends-size" || verb == "trends-wheel" || verb == "trends-button" ||
      verb == "save-dialog") {
    return Trends(verb, args);
  }
  return Failure("unknown command");
}

// Keeps the window already found while it lives; otherwise searches again with a time-out of 0, so
// a restarted program is picked up by the next command. `answer` is written only on failure.
bool DriverCommands::EnsureWindow(std::string& answer) {
  if (orb_.Alive()) return true;
  if (orb_.Find(0)) return true;
  answer = Failure("no main window");
  return false;
}

std::string DriverCommands::Find(const std::string& args) {
  long timeout = kDefaultFindMs;
  if (!args.empty() && !ParseInt(args, timeout)) return Failure("bad time-out");
  if (!orb_.Find(static_cast<DWORD>(timeout))) return Failure("no main window");
  std::string title;
  ReadWindowText(orb_.Main(), title);
  RECT frame{};
  GetWindowRect(orb_.Main(), &frame);
  std::string answer = "{\"ok\":true,\"by_geometry\":" + Number(orb_.MappedByGeometry()) +
                       ",\"by_order\":" + Number(orb_.MappedByOrder()) +
                       ",\"status_bar\":" + Bool(orb_.StatusBar() != nullptr) + ",\"title\":";
  AppendJsonString(answer, title);
  answer += ",\"x\":" + Number(frame.left) + ",\"y\":" + Number(frame.top);
  answer += ",\"width\":" + Number(frame.right - frame.left);
  answer += ",\"height\":" + Number(frame.bottom - frame.top);
  answer += ",\"dpi\":" + Number(DpiOfWindow(orb_.Main()));
  RECT client{};
  GetClientRect(orb_.Main(), &client);
  // GetClientRect always starts at 0, 0, so right and bottom are the size, and the position on the
  // screen has to be asked for separately.
  POINT origin{0, 0};
  ClientToScreen(orb_.Main(), &origin);
  answer += ",\"client\":{\"x\":" + Number(origin.x) + ",\"y\":" + Number(origin.y) +
            ",\"width\":" + Number(client.right) + ",\"height\":" + Number(client.bottom) + "}}";
  return answer;
}

// Reads the control table built into the driver and not the program's windows, so the expected
// layout is available before the program runs. The position in "rows" is the control index used by
// the other verbs.
std::string DriverCommands::Table() {
  std::string answer = "{\"ok\":true,\"rows\":[";
  for (int index = 0; index < kControlCount; ++index) {
    const ControlRow& row = ControlTableRow(index);
    if (index > 0) answer += ',';
    answer += "{\"class\":";
    AppendJsonAscii(answer, ControlClassName(row.controlClass));
    answer += ",\"text\":";
    AppendJsonString(answer, Utf8FromCp1251Text(row.text));
    answer += ",\"style\":" + Number(static_cast<long long>(row.style));
    answer += ",\"x\":" + Number(row.x) + ",\"y\":" + Number(row.y);
    answer += ",\"width\":" + Number(row.width) + ",\"height\":" + Number(row.height) + "}";
  }
  return answer + "]}";
}

std::string DriverCommands::Get(const std::string& args) {
  int index = 0;
  if (!ParseIndex(args, index)) return Failure("bad control index");
  std::string answer = "{\"ok\":true,\"control\":";
  AppendControlState(answer, orb_.Control(index));
  return answer + "}";
}

// Read with the W messages: across processes the A form hands back the
// list's wide text unconverted.
std::string DriverCommands::Entries(const std::string& args) {
  int index = 0;
  if (!ParseIndex(args, index)) return Failure("bad control index");
  const HWND list = orb_.Control(index);
  // A control that is no combo box answers CB_ERR (-1) or 0, and the loop below then leaves the
  // list empty.
  const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
  std::string answer = "{\"ok\":true,\"entries\":[";
  // At most 64 entries are read, which bounds the answer and the number of messages sent.
  for (LRESULT i = 0; i < count && i < 64; ++i) {
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
    // CB_GETLBTEXTLEN does not count the terminating null: a text of 5 characters needs 6. An
    // error (-1) is taken as length 0 and still leaves one character.
    std::wstring wide(static_cast<std::size_t>(length < 0 ? 0 : length) + 1, L'\0');
    SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&wide[0]));
    // The reported length may exceed the text really copied, so the string is cut at the first
    // null.
    wide.resize(wide.find(L'\0'));
    if (i > 0) answer += ',';
    AppendJsonString(answer, Utf8FromWideText(wide));
  }
  return answer + "]}";
}

// Looked up through the program's thread, since GetFocus would see only the focus of the driver's
// own.
int DriverCommands::FocusedIndex() {
  return orb_.IndexOf(FocusedWindow(orb_.ThreadId()));
}

// No index is skipped, so the position in "controls" is the control index. The controls are read
// one after another while the program runs; a dump taken during a change can mix old and new
// states.
std::string DriverCommands::Dump() {
  std::string answer = "{\"ok\":true,\"controls\":[";
  for (int index = 0; index < kControlCount; ++index) {
    if (index > 0) answer += ',';
    AppendControlState(answer, orb_.Control(index));
  }
  answer += "],\"focus\":" + Number(FocusedIndex());
  std::string status;
  ReadWindowText(orb_.StatusBar(), status);
  answer += ",\"status\":";
  AppendJsonString(answer, status);
  return answer + "}";
}

std::string DriverCommands::Focus() {
  return "{\"ok\":true,\"focus\":" + Number(FocusedIndex()) + "}";
}

// Unlike Dump, which writes whatever text it got, this fails when the status bar gives no answer.
std::string DriverCommands::Status() {
  std::string status;
  if (!ReadWindowText(orb_.StatusBar(), status)) return Failure("no answer");
  std::string answer = "{\"ok\":true,\"status\":";
  AppendJsonString(answer, status);
  return answer + "}";
}

std::string DriverCommands::Act(const std::string& verb, const std::string& args) {
  std::string rest;
  int index = 0;
  // Every verb here starts with a control index. What follows stays in `rest` unsplit, so text to
  // be typed or pasted keeps its blanks.
  if (!ParseIndex(SplitWord(args, rest), index)) return Failure("bad control index");
  std::string error;
  bool done = false;
  if (verb == "click") {
    done = ClickButton(orb_, index, error);
  } else if (verb == "mclick") {
    done = MouseClick(orb_, index, error);
  } else if (verb == "rdblclick") {
    done = MouseRightDoubleClick(orb_, index, error);
  } else if (verb == "type") {
    done = TypeIntoField(orb_, index, WideFromUtf8Text(rest), error);
  } else if (verb == "paste") {
    done = PasteIntoField(orb_, index, WideFromUtf8Text(rest), error);
  } else if (verb == "pastehex") {
    // Given as hexadecimal so that control characters and bytes outside UTF-8 can get through a
    // line of text.
    std::string bytes;
    if (!ParseHexBytes(rest, bytes)) return Failure("bad hexadecimal bytes");
    done = PasteBytesIntoField(orb_, index, bytes, error);
  } else {
    // Only checked to be a number here; whether the list has such an entry is left to
    // SelectListEntry.
    long position = 0;
    if (!ParseInt(rest, position)) return Failure("bad list position");
    done = SelectListEntry(orb_, index, static_cast<int>(position), error);
  }
  return done ? "{\"ok\":true}" : Failure(error);
}

// One look at the program, without waiting. `seen` receives the value found, which Wait reports if
// the time runs out, so a failed wait shows what was there instead.
bool DriverCommands::ConditionHolds(const std::string& condition, std::string& seen) {
  std::string rest;
  const std::string kind = SplitWord(condition, rest);
  // Both parts are needed: the known window must be dead and no other window of the class may
  // exist, such as that of a second copy.
  if (kind == "gone") return !orb_.Alive() && FindWindowA("OrbClass", nullptr) == nullptr;
  if (kind == "windows") {
    const int count = CountMainWindows();
    seen = std::to_string(count);
    // Compared as text, so "1" matches one window but "01" does not.
    return seen == rest;
  }
  std::string ignored;
  // A missing window means that the condition does not hold yet, not that the wait has failed, so
  // a wait can begin before the program has started.
  if (!EnsureWindow(ignored)) {
    seen = "no main window";
    return false;
  }
  if (kind == "status") {
    ReadWindowText(orb_.StatusBar(), seen);
    return seen == rest;
  }
  if (kind == "msgbox") return FindMessageBox(orb_.ProcessId()) != nullptr;

  std::string expected;
  int index = 0;
  if (!ParseIndex(SplitWord(rest, expected), index)) {
    // A malformed condition does not end the wait at once; it never holds and shows up as "seen"
    // after the time-out.
    seen = "bad control index";
    return false;
  }
  const HWND control = orb_.Control(index);
  if (kind == "text" || kind == "text-not") {
    ReadWindowText(control, seen);
    // For text-not the comparison is reversed: with "5" seen and "7" expected the texts differ,
    // false equals false, and the condition holds.
    return (seen == expected) == (kind == "text");
  }
  if (kind == "focus") {
    seen = std::to_string(FocusedIndex());
    return FocusedIndex() == index;
  }
  bool state = false;
  if (kind == "visible") {
    state = IsWindowVisible(control) != 0;
  } else if (kind == "enabled") {
    state = IsWindowEnabled(control) != 0;
  } else if (kind == "pushed") {
    state = IsPushed(control);
  } else {
    seen = "unknown condition";
    return false;
  }
  // The expected value is "1" or "0": "visible 12 0" waits for control 12 to be hidden.
  seen = state ? "1" : "0";
  return seen == expected;
}

std::string DriverCommands::Wait(const std::string& args) {
  std::string condition;
  long timeout = 0;
  // The time-out comes first and the remainder is the condition: "2000 visible 12 1" waits up to
  // two seconds for control 12 to show.
  if (!ParseInt(SplitWord(args, condition), timeout)) return Failure("bad time-out");
  const DWORD start = GetTickCount();
  std::string seen;
  for (;;) {
    // Checked before the clock, so a time-out of 0 still makes one attempt.
    if (ConditionHolds(condition, seen)) {
      return "{\"ok\":true,\"waited_ms\":" + Number(GetTickCount() - start) + "}";
    }
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ms.
    if (GetTickCount() - start >= static_cast<DWORD>(timeout)) break;
    Sleep(kWaitStepMs);
  }
  std::string answer = "{\"ok\":false,\"error\":\"timeout\",\"seen\":";
  AppendJsonString(answer, seen);
  return answer + "}";
}

// Serves a box shown while there is no main window to search from, so it is found by title and not
// by process. The title is the rest of the line and may contain blanks.
std::string DriverCommands::StartBox(const std::string& args) {
  std::string title;
  long timeout = 0;
  if (!ParseInt(SplitWord(args, title), timeout)) return Failure("bad time-out");
  const DWORD start = GetTickCount();
  HWND box = nullptr;
  while ((box = FindMessageBoxTitled(title)) == nullptr) {
    if (GetTickCount() - start >= static_cast<DWORD>(timeout)) return Failure("no message box");
    Sleep(kWaitStepMs);
  }
  std::string shownTitle;
  std::string text;
  // Read before closing, since the texts are gone with the box.
  if (!ReadMessageBox(box, shownTitle, text)) return Failure("no answer");
  std::string answer = "{\"ok\":true,\"title\":";
  AppendJsonString(answer, shownTitle);
  answer += ",\"text\":";
  AppendJsonString(answer, text);
  answer += ",\"closed\":";
  // A box that could be read but not closed still answers ok, with "closed" false.
  answer += CloseMessageBox(box) ? "true" : "false";
  return answer + "}";
}

// Leaves the box open, so it can be read repeatedly; msgbox-close or msgbox-no answers it.
std::string DriverCommands::MessageBoxAnswer() {
  const HWND box = FindMessageBox(orb_.ProcessId());
  if (box == nullptr) return Failure("no message box");
  std::string title;
  std::string text;
  if (!ReadMessageBox(box, title, text)) return Failure("no answer");
  std::string answer = "{\"ok\":true,\"title\":";
  AppendJsonString(answer, title);
  answer += ",\"text\":";
  AppendJsonString(answer, text);
  return answer + "}";
}

std::string DriverCommands::CloseBox() {
  const HWND box = FindMessageBox(orb_.ProcessId());
  if (box == nullptr) return Failure("no message box");
  return CloseMessageBox(box) ? "{\"ok\":true}" : Failure("no button");
}

std::string DriverCommands::Hold(const std::string& args) {
  // One port is held at a time. Letting go first also allows the same port to be taken again,
  // which the exclusive open below would otherwise refuse.
  Release();
  // The device prefix is needed for ports from COM10 up and works for the lower ones too.
  const std::string path = "\\\\.\\" + args;
  // Share mode 0 makes the handle exclusive: while it is held, the program's own attempt to open
  // the port fails. On failure heldPort_ becomes INVALID_HANDLE_VALUE, so a later Release has
  // nothing to close.
  heldPort_ = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
  if (heldPort_ == INVALID_HANDLE_VALUE) {
    return Failure("cannot open " + args + ": error " + std::to_string(GetLastError()));
  }
  return "{\"ok\":true}";
}

std::string DriverCommands::Release() {
  if (heldPort_ != INVALID_HANDLE_VALUE) CloseHandle(heldPort_);
  // Resetting the handle makes repeated calls harmless; Hold, the destructor and the verb itself
  // all come through here.
  heldPort_ = INVALID_HANDLE_VALUE;
  return "{\"ok\":true}";
}

std::string DriverCommands::Windows() {
  std::string answer = "{\"ok\":true,\"count\":" + Number(CountMainWindows());
  // Searched by class and not through orb_, so it answers without find. With several windows the
  // two flags describe just the one returned here; with none they are left out.
  const HWND main = FindWindowA("OrbClass", nullptr);
  if (main != nullptr) {
    answer += ",\"minimized\":";
    answer += Bool(IsIconic(main) != 0);
    answer += ",\"foreground\":";
    answer += Bool(GetForegroundWindow() == main);
  }
  return answer + "}";
}

std::string DriverCommands::Help(const std::string& verb, const std::string& args) {
  if (verb == "help") return HelpWindowState(orb_);
  std::string error;
  bool done = false;
  if (verb == "f1") {
    // -1 stands for no index and is passed on when f1 comes without one. An index that is given
    // has to be a valid control, so -1 cannot be typed.
    long index = -1;
    if (!args.empty() && (!ParseInt(args, index) || index < 0 || index >= kControlCount)) {
      return Failure("bad control index");
    }
    done = PressF1(orb_, static_cast<int>(index), error);
  } else if (verb == "help-entry") {
    long position = 0;
    if (!ParseInt(args, position)) return Failure("bad entry");
    done = ClickContentsEntry(orb_, static_cast<int>(position), error);
  } else {
    // The jump's text is the whole remaining line, blanks included.
    done = ClickHelpJump(orb_, args, error);
  }
  return done ? "{\"ok\":true}" : Failure(error);
}

std::string DriverCommands::Latency(const std::string& args) {
  std::string rest;
  long interval = 0;
  long duration = 0;
  // An interval of 0 is allowed, a duration of 0 is not. The first parse has to come first,
  // because it fills `rest` for the second.
  if (!ParseInt(SplitWord(args, rest), interval) || !ParseInt(rest, duration) || interval < 0 ||
      duration <= 0) {
    return Failure("usage: latency INTERVAL_MS DURATION_MS");
  }
  const LatencyFigures figures =
      MeasureLatency(orb_.Main(), static_cast<DWORD>(interval), static_cast<DWORD>(duration));
  return "{\"ok\":true,\"samples\":" + Number(figures.samples) +
         ",\"unanswered\":" + Number(figures.unanswered) +
         ",\"median_ms\":" + Milliseconds(figures.medianMs) +
         ",\"p99_ms\":" + Milliseconds(figures.p99Ms) +
         ",\"max_ms\":" + Milliseconds(figures.maxMs) + "}";
}

std::string DriverCommands::Rect(const std::string& args) {
  int index = 0;
  if (!ParseIndex(args, index)) return Failure("bad control index");
  const HWND control = orb_.Control(index);
  // The client area, so the borders of the control are not included; its corner is then turned
  // into screen coordinates, ready for comparison with a screenshot.
  RECT client{};
  if (control == nullptr || !GetClientRect(control, &client)) return Failure("no control");
  POINT origin{client.left, client.top};
  ClientToScreen(control, &origin);
  return "{\"ok\":true,\"x\":" + Number(origin.x) + ",\"y\":" + Number(origin.y) +
         ",\"width\":" + Number(client.right - client.left) +
         ",\"height\":" + Number(client.bottom - client.top) + "}";
}

std::string DriverCommands::DisplayScale(const std::string& verb, const std::string& args) {
  long dpi = 0;
  // dpichanged must have a number, while fit may come without one and then passes 0 on. A number
  // that is given must lie within 1 to 960 for both.
  if ((verb == "dpichanged" || !args.empty()) && (!ParseInt(args, dpi) || dpi < 1 || dpi > 960)) {
    return Failure("bad resolution");
  }
  if (verb == "dpichanged") return DpiChangedAnswer(orb_, static_cast<int>(dpi));
  return TextFitAnswer(orb_, static_cast<int>(dpi));
}

std::string DriverCommands::WindowDpiChanged(const std::string& args) {
  char kind[16] = {};
  int dpi = 0, x = 0, y = 0;
  // The width 15 leaves room for the terminating null in `kind`. X and Y may be negative, as they
  // are on a monitor left of or above the primary one.
  if (std::sscanf(args.c_str(), "%15s %d %d %d", kind, &dpi, &x, &y) != 4 || dpi < 48 ||
      dpi > 480) {
    return Failure("window-dpichanged KIND DPI X Y");
  }
  return WindowDpiChangedAnswer(orb_, kind, dpi, x, y);
}

std::string DriverCommands::Tones() {
  DWORD_PTR requested = 0;
  DWORD_PTR sounded = 0;
  // The same message asks for both counts: wParam 0 for the tones requested, 1 for those sounded.
  // They are two separate sends, so a tone may fall between them.
  if (!SendWithTimeout(orb_.Main(), Win32Tone::kToneCountMessage, 0, 0, &requested) ||
      !SendWithTimeout(orb_.Main(), Win32Tone::kToneCountMessage, 1, 0, &sounded)) {
    return Failure("no answer");
  }
  return "{\"ok\":true,\"requested\":" + Number(static_cast<long long>(requested)) +
         ",\"sounded\":" + Number(static_cast<long long>(sounded)) + "}";
}

// Performs the verb's action, if it has one, and then reports the trend window in the same form.
// Plain "trends" matches no branch, so it goes straight to the report without a pause.
std::string DriverCommands::Trends(const std::string& verb, const std::string& args) {
  std::string error;
  if (verb == "press") {
    if (!PressKey(orb_, args, error)) return Failure(error);
  } else if (verb == "trends-menu") {
    // The system menu's "Тренды..." item, as its click reaches the window.
    if (!PostMessageA(orb_.Main(), WM_SYSCOMMAND, shell_names::kTrendsMenuCommand, 0)) {
      return Failure("WM_SYSCOMMAND could not be posted");
    }
  } else if (verb == "trends-button") {
    if (!ClickTrendButton(orb_, args, error)) return Failure(error);
  } else if (verb == "save-dialog") {
    if (!SaveDialogAs(orb_, args, error)) return Failure(error);
  } else if (verb == "trends-wheel") {
    // "X Y NOTCHES CTRL": the wheel turned at a client point, Ctrl held or not.
    std::string rest, more, last;
    long x = 0, y = 0, notches = 0, control = 0;
    // Each split hands its remainder to the next: "300 200 -1 1" is point 300, 200, one notch
    // backwards, Ctrl held.
    if (!ParseInt(SplitWord(args, rest), x) || !ParseInt(SplitWord(rest, more), y) ||
        !ParseInt(SplitWord(more, last), notches) || !ParseInt(last, control)) {
      return Failure("bad numbers");
    }
    if (!TurnWheelOverTrends(orb_, static_cast<int>(x), static_cast<int>(y),
                             static_cast<int>(notches), control != 0, error)) {
      return Failure(error);
    }
  } else if (verb == "trends-mouse" || verb == "trends-size") {
    std::string rest;
    // A client point for trends-mouse, a width and height for trends-size.
    long a = 0, b = 0;
    if (!ParseInt(SplitWord(args, rest), a) || !ParseInt(rest, b)) return Failure("bad numbers");
    if (verb == "trends-mouse") {
      if (!MoveMouseOverTrends(orb_, static_cast<int>(a), static_cast<int>(b), error)) {
        return Failure(error);
      }
    } else {
      const HWND trends = FindTrendWindow(orb_);
      if (trends == nullptr) return Failure("no trend window");
      // SWP_NOMOVE makes the zero position ignored; the numbers set the outer frame, not the
      // client area.
      SetWindowPos(trends, nullptr, 0, 0, static_cast<int>(a), static_cast<int>(b),
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  // Posted input takes a moment to be handled; the state is read after it.
  Sleep(verb == "trends" ? 0 : 300);
  // Nothing is written between the two parts, so TrendWindowFields has to supply its own leading
  // comma.
  return "{\"ok\":true" + TrendWindowFields(orb_) + "}";
}

std::string DriverCommands::Stats() {
  const ProcessStats stats = ReadProcessStats(orb_.Main());
  if (!stats.ok) return Failure("the terminal's process cannot be read");
  return "{\"ok\":true,\"pid\":" + Number(stats.processId) +
         ",\"handles\":" + Number(stats.handles) +
         ",\"working_set\":" + Number(static_cast<long long>(stats.workingSetBytes)) +
         ",\"private\":" + Number(static_cast<long long>(stats.privateBytes)) +
         ",\"threads\":" + Number(stats.threads) +
         ",\"cpu_ms\":" + Number(static_cast<long long>(stats.cpuMs)) + "}";
}
