/*
 * Program calls, operator actions and test queries work on one shared state guarded by one mutex.
 * A program call takes the lock and is counted if it comes from a foreign thread; most that change
 * something add a line to the log. Operator actions and test queries are themselves neither
 * counted nor logged, so they leave the figures a test compares alone. Text changes of entry
 * fields are passed to the handler after the lock is released.
 */
#include "fakes/fake_controls.h"

#include <algorithm>
#include <cstring>

#include "screen/control_table.h"
#include "screen/entry_field_table.h"

namespace {

std::string OnOff(bool on) {
  return on ? "on" : "off";
}

// Copies at most capacity - 1 bytes and adds a zero byte: "COM12" into 4 bytes becomes "COM" and
// returns 3. With a null buffer or no capacity it writes nothing and returns 0.
std::size_t CopyCut(const std::string& text, char* buffer, std::size_t capacity) {
  if (buffer == nullptr || capacity == 0) return 0;
  const std::size_t length = std::min(text.size(), capacity - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return length;
}

}  // namespace

FakeControls::FakeControls() {
  for (int i = 0; i < kControlCount; ++i) controls_[i].text = ControlTableRow(i).text;
}

void FakeControls::SetFieldUpdateHandler(std::function<void(int)> handler) {
  std::lock_guard<std::mutex> guard(mutex_);
  fieldUpdate_ = std::move(handler);
}

void FakeControls::Append(std::string entry) {
  log_.push_back(std::move(entry));
}

// Outside a step stepThread_ holds the default id, which no running thread has, so only the
// creating thread passes.
bool FakeControls::OnInterfaceThread() const {
  const std::thread::id self = std::this_thread::get_id();
  return self == interfaceThread_ || self == stepThread_;
}

void FakeControls::CountCall() {
  if (!OnInterfaceThread()) ++crossThreadCalls_;
}

int FakeControls::CrossThreadCalls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return crossThreadCalls_;
}

void FakeControls::RunAsOneStep(void (*step)(void* context), void* context) {
  if (step == nullptr) return;
  std::unique_lock<std::mutex> lock(mutex_);
  // A step begun on the interface thread or inside another step leaves stepThread_ alone;
  // otherwise its end would clear the outer step's mark and the rest of that step would be counted
  // call by call.
  const bool nested = OnInterfaceThread();
  // Counted before the thread is marked, so the step adds one and the calls made within it add
  // none.
  CountCall();
  if (!nested) stepThread_ = std::this_thread::get_id();
  // The step calls back into methods that lock the same non-recursive mutex, so holding it here
  // would deadlock.
  lock.unlock();
  step(context);
  lock.lock();
  if (!nested) stepThread_ = std::thread::id();
}

void FakeControls::ReportUpdate(int control) {
  if (!IsEntryField(control)) return;
  std::function<void(int)> handler;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // The copy stays valid if the handler is replaced while it runs.
    handler = fieldUpdate_;
  }
  if (handler) handler(control);
}

// A null text counts as empty. The handler runs on the caller's thread before this returns, and
// also when the new text equals the old one.
void FakeControls::SetText(int control, const char* text) {
  if (!IsControl(control)) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    CountCall();
    controls_[control].text = text == nullptr ? "" : text;
    controls_[control].caret = 0;
    Append("text " + std::to_string(control) + " " + controls_[control].text);
  }
  ReportUpdate(control);
}

void FakeControls::PlaceCaretAtEnd(int control) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  if (IsControl(control)) controls_[control].caret = controls_[control].text.size();
}

std::size_t FakeControls::GetText(int control, char* buffer, std::size_t capacity) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  if (!IsControl(control)) return CopyCut("", buffer, capacity);
  return CopyCut(controls_[control].text, buffer, capacity);
}

void FakeControls::ShowRange(int first, int last, bool show) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  // Changes are held to the table's range but the log keeps the numbers asked for: first -2 and
  // last 1 switch controls 0 and 1 and log "show -2..1 on".
  for (int i = std::max(first, 0); i <= last && i < kControlCount; ++i) {
    controls_[i].visible = show;
  }
  Append("show " + std::to_string(first) + ".." + std::to_string(last) + " " + OnOff(show));
}

void FakeControls::EnableRange(int first, int last, bool enable) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  for (int i = std::max(first, 0); i <= last && i < kControlCount; ++i) {
    controls_[i].enabled = enable;
  }
  Append("enable " + std::to_string(first) + ".." + std::to_string(last) + " " + OnOff(enable));
}

void FakeControls::AddListEntry(int control, const char* text) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  if (!IsControl(control)) return;
  controls_[control].entries.push_back(text == nullptr ? "" : text);
  Append("list-add " + std::to_string(control) + " " + controls_[control].entries.back());
}

int FakeControls::SelectedListPosition(int control) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  return IsControl(control) ? controls_[control].selection : -1;
}

std::size_t FakeControls::GetListEntryText(int control, int position, char* buffer,
                                           std::size_t capacity) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  // Position -1, as reported when nothing is selected, gives an empty text and 0.
  if (!IsControl(control) || position < 0 ||
      static_cast<std::size_t>(position) >= controls_[control].entries.size()) {
    return CopyCut("", buffer, capacity);
  }
  return CopyCut(controls_[control].entries[static_cast<std::size_t>(position)], buffer, capacity);
}

bool FakeControls::IsVisible(int control) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    CountCall();
  }
  // The lock must be released before this call, since Visible takes it again.
  return Visible(control);
}
bool FakeControls::IsEnabled(int control) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    CountCall();
  }
  return Enabled(control);
}

void FakeControls::SetPushed(int control, bool pushed) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  if (!IsControl(control)) return;
  controls_[control].pushed = pushed;
  Append("pushed " + std::to_string(control) + " " + OnOff(pushed));
}

void FakeControls::SetFocus(int control) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  // A refused call leaves focus_ as it was, whereas a number outside the table clears it to -1.
  if (!OnInterfaceThread() && !inputAttached_) {
    Append("focus-refused " + std::to_string(control));
    return;
  }
  focus_ = IsControl(control) ? control : -1;
  Append("focus " + std::to_string(control));
}

void FakeControls::AttachInput(bool attach) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  inputAttached_ = attach;
  Append("attach " + OnOff(attach));
}

void FakeControls::SetStatusText(const char* text) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  status_ = text == nullptr ? "" : text;
  Append("status " + status_);
}

void FakeControls::RepaintWindow() {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  Append("repaint");
}

void FakeControls::RepaintRange(int first, int last) {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  Append("repaint " + std::to_string(first) + ".." + std::to_string(last));
}

void FakeControls::CloseMainWindow() {
  std::lock_guard<std::mutex> guard(mutex_);
  CountCall();
  Append("close-window");
}

void FakeControls::ShowMessageBox(const char* title, const char* text, MessageBoxKind kind) {
  {
    std::lock_guard<std::mutex> guard(mutex_);
    CountCall();
    // Recorded first, so the callback below can already find the box in MessageBoxes. Neither
    // string may be null.
    boxes_.push_back({title, text, kind});
    Append(std::string("box ") + title + "|" + text);
  }
  if (whileBoxUp) whileBoxUp();
}

void FakeControls::Type(int control, const std::string& characters) {
  if (!IsEntryField(control)) return;
  const bool upperCase = (ControlTableRow(control).style & control_style::kUpperCase) != 0;
  const std::size_t limit = static_cast<std::size_t>(TextLimitOf(control));
  // Each character takes the lock afresh, because the handler may rewrite, disable or hide the
  // field between two of them; the rest of the input is dropped once the field is disabled or
  // hidden.
  for (char c : characters) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      Control& field = controls_[control];
      if (!field.enabled || !field.visible) return;
      // A limit of 0 means none. With a limit of 3, text "12" and the caret at its end, typing
      // "345" gives "123" and a single report, as refused characters skip it.
      if (limit > 0 && field.text.size() >= limit) continue;
      if (upperCase && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (field.caret > field.text.size()) field.caret = field.text.size();
      field.text.insert(field.caret, 1, c);
      ++field.caret;
    }
    ReportUpdate(control);
  }
}

void FakeControls::Erase(int control) {
  if (!IsEntryField(control)) return;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    controls_[control].text.clear();
    controls_[control].caret = 0;
  }
  ReportUpdate(control);
}

void FakeControls::Paste(int control, const std::string& text) {
  if (!IsEntryField(control)) return;
  const std::size_t limit = static_cast<std::size_t>(TextLimitOf(control));
  {
    std::lock_guard<std::mutex> guard(mutex_);
    Control& field = controls_[control];
    if (!field.enabled || !field.visible) return;
    // Without a zero byte find returns npos and the whole text is taken. This cut comes before the
    // limit, so bytes after the zero never count towards it.
    std::string pasted = text.substr(0, text.find('\0'));
    if (limit > 0 && pasted.size() > limit) pasted.resize(limit);
    field.text = pasted;
    field.caret = pasted.size();
  }
  ReportUpdate(control);
}

void FakeControls::SelectListEntry(int control, int position) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (IsControl(control)) controls_[control].selection = position;
}

std::string FakeControls::Text(int control) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return IsControl(control) ? controls_[control].text : std::string();
}

bool FakeControls::Visible(int control) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return IsControl(control) && controls_[control].visible;
}

bool FakeControls::Enabled(int control) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return IsControl(control) && controls_[control].enabled;
}

bool FakeControls::Pushed(int control) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return IsControl(control) && controls_[control].pushed;
}

int FakeControls::Focus() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return focus_;
}

std::string FakeControls::StatusText() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return status_;
}

std::vector<std::string> FakeControls::ListEntries(int control) const {
  std::lock_guard<std::mutex> guard(mutex_);
  return IsControl(control) ? controls_[control].entries : std::vector<std::string>();
}

std::vector<FakeMessageBox> FakeControls::MessageBoxes() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return boxes_;
}

std::vector<std::string> FakeControls::Log() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return log_;
}

void FakeControls::ClearLog() {
  std::lock_guard<std::mutex> guard(mutex_);
  // Control states, message boxes and the cross-thread count stay as they are.
  log_.clear();
}
