/*
 * Shows the parsed help as a list of pages beside the text of the chosen one. Open loads the
 * document once, creates the window, sizes it for its display, then makes, places and fills the
 * children. A choice in the list, a click on a link and OpenAt all change the page through
 * ShowPage, which refills the text by way of AppendBlock and AppendRun. AppendRun notes in jumps_
 * where each link stands, and OnLink looks a click up there. Destroying the window drops the
 * handles and the font but keeps the document, so that Open can build the window again.
 */
#include "win32/help_window_win32.h"

#include <richedit.h>

#include <string>
#include <string_view>

#include "screen/texts.h"
#include "win32/dpi_win32.h"
#include "win32/shell_names.h"
#include "win32/wide_text.h"
#include "win32/window_class_win32.h"
#include "win32/window_thunk_win32.h"

namespace {

constexpr wchar_t kHelpResource[] = L"ORB_HELP";
// Outer size of the window, in pixels at 96 DPI like the contents width and the gap below.
constexpr int kWindowWidth = 800;
constexpr int kWindowHeight = 560;
constexpr int kContentsWidth = 270;
constexpr int kGap = 6;
constexpr wchar_t kFace[] = L"Tahoma";
constexpr COLORREF kHeadingColour = RGB(0, 0, 128);
constexpr COLORREF kTextColour = RGB(0, 0, 0);
constexpr COLORREF kLinkColour = RGB(0, 0, 224);

// How a run of text is drawn.
enum RunStyle { kBody, kTitle, kHeading, kStrong, kPlaceholder, kLink };

std::wstring Wide(std::string_view utf8) {
  // MultiByteToWideChar fails on a length of zero, so empty text is answered here.
  if (utf8.empty()) return std::wstring();
  const int size = static_cast<int>(utf8.size());
  // The first call only measures. With the length given outright, no terminator is counted or
  // written.
  const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

// The RichEdit class of the newest library that loads: Msftedit.dll on
// current Windows, riched20.dll on older ones and under Wine; none leaves
// the plain EDIT control. The library stays loaded to the end of the process.
const wchar_t* RichEditClass() {
  // Set on the first call and kept, also when neither library loads, so the choice cannot change
  // while the program runs.
  static const wchar_t* className = [] {
    if (LoadLibraryW(L"Msftedit.dll") != nullptr) return L"RICHEDIT50W";
    if (LoadLibraryW(L"riched20.dll") != nullptr) return L"RichEdit20W";
    return static_cast<const wchar_t*>(nullptr);
  }();
  return className;
}

// The document shown when the resource is missing or does not parse. Its
// texts are UTF-8 (u8) like the help's, whatever the build's code page.
help::Document BrokenHelp(const help::ParseError& error) {
  help::Document document;
  help::Page page;
  page.id = "contents";
  page.title = u8"Справка недоступна";
  help::Block block;
  block.spans.push_back(help::Span{help::SpanKind::Plain,
                                   u8"Текст справки повреждён (строка " +
                                       std::to_string(error.line) + ": " + error.message + ").",
                                   -1});
  page.blocks.push_back(block);
  // The one page gets index 0, which Open shows and OpenAt falls back to, so both work without the
  // real help.
  document.pages.push_back(page);
  return document;
}

}  // namespace

void HelpWindow::OpenAt(HWND owner, const char* pageId) {
  Open(owner);
  if (window_ == nullptr || !loaded_) return;
  const int page = help::FindPage(document_, pageId);
  ShowPage(page >= 0 ? page : 0);
}

void HelpWindow::Open(HWND owner) {
  // IsWindow also rejects a handle whose window has gone; a new window is then created.
  if (window_ != nullptr && IsWindow(window_)) {
    if (IsIconic(window_)) ShowWindow(window_, SW_RESTORE);
    SetForegroundWindow(window_);
    BringWindowToTop(window_);
    return;
  }
  if (!loaded_) loaded_ = LoadDocument();
  if (!RegisterWindowClass()) return;

  // Beside the main window when the screen has room, else over it.
  RECT ownerRect{};
  GetWindowRect(owner, &ownerRect);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Px works from dpi_, so the owner's resolution has to be set before the position is worked out.
  dpi_ = WindowDpi(owner);  // the help's own once it exists
  int x = ownerRect.right + Px(kGap);
  // At 96 DPI with a work area ending at 1920, an owner ending at 1000 gives 1006 + 800 = 1806,
  // which fits; one ending at 1200 gives 2006, so the window goes 40 pixels in from the owner's
  // left edge.
  if (x + Px(kWindowWidth) > work.right) x = ownerRect.left + Px(40);
  const int y = ownerRect.top;

  // Top-level and without an owner, so that it can stand beside the main
  // window as well as in front of it.
  window_ = CreateWindowExW(0, WideFromCp1251(shell_names::kHelpWindowClass).c_str(),
                            WideFromCp1251(texts::kHelpWindowTitle).c_str(),
                            WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, x, y, kWindowWidth,
                            kWindowHeight, nullptr, nullptr, instance_, this);
  if (window_ == nullptr) return;
  // Must come before CreateChildren, whose font depends on dpi_. A WM_SIZE sent from here finds no
  // children yet, hence the Layout call of its own below.
  SizeForWindowDpi();
  CreateChildren();
  Layout();
  ShowPage(0);
  ShowWindow(window_, SW_SHOWNORMAL);
  UpdateWindow(window_);
  SetForegroundWindow(window_);
  // With the focus in the list, the arrow keys turn the pages at once.
  SetFocus(contents_);
}

void HelpWindow::Close() {
  // DestroyWindow runs the WM_DESTROY branch before it returns, which already deletes the font and
  // clears font_; the lines below then find nothing to delete a second time.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
  window_ = nullptr;
  if (font_ != nullptr) DeleteObject(font_);
  font_ = nullptr;
}

void HelpWindow::LeaveToProcessEnd() {
  if (window_ != nullptr && IsWindow(window_)) UntieWindow(window_);
  // With both members null, the Close in the destructor does nothing.
  window_ = nullptr;
  font_ = nullptr;
}

bool HelpWindow::LoadDocument() {
  help::ParseError error;
  // Stands as the reason on the substitute page when the resource is not found and the parser
  // never runs.
  error.message = "no help resource";
  const HRSRC resource =
      FindResourceW(instance_, kHelpResource, MAKEINTRESOURCEW(10));  // RT_RCDATA
  const HGLOBAL loaded = resource != nullptr ? LoadResource(instance_, resource) : nullptr;
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes != nullptr) {
    // Resource data has no terminator, so the length must come from SizeofResource.
    const std::string_view source(static_cast<const char*>(bytes),
                                  SizeofResource(instance_, resource));
    if (help::ParseHelp(source, document_, error)) return true;
  }
  document_ = BrokenHelp(error);
  // True for the substitute page as well: it counts as loaded, and OpenAt goes on to show it.
  return true;
}

bool HelpWindow::RegisterWindowClass() {
  const std::wstring className = WideFromCp1251(shell_names::kHelpWindowClass);
  return RegisterWindowClassOnce(instance_, className.c_str(), &OwnedWindowProc<HelpWindow>);
}

// The font of the contents (and of a plain text control): 13 pixels at 96 DPI.
HFONT HelpWindow::CreateListFont() const {
  // A negative height asks for the height of the characters without the leading: -26 at 192 DPI.
  // OnDpiChanged sets dpi_ first, then calls this for the new font.
  return CreateFontW(-Px(13), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                     OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_SWISS, kFace);
}

void HelpWindow::CreateChildren() {
  font_ = CreateListFont();
  contents_ =
      CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 0, 0,
                      0, 0, window_, nullptr, instance_, nullptr);
  SendMessageW(contents_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // The list is not sorted, so a line's index is the page's index in document_.pages. ShowPage and
  // the LBN_SELCHANGE branch both rely on that.
  for (const help::Page& page : document_.pages) {
    const std::wstring title = Wide(page.title);
    SendMessageW(contents_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(title.c_str()));
  }

  const wchar_t* richEditClass = RichEditClass();
  richEdit_ = richEditClass != nullptr;
  const DWORD style =
      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL;
  text_ = CreateWindowExW(WS_EX_CLIENTEDGE, richEdit_ ? richEditClass : L"EDIT", L"", style, 0, 0,
                          0, 0, window_, nullptr, instance_, nullptr);
  // The library may load and the control still fail; richEdit_ must then turn false, since it
  // decides which messages the control is sent from here on.
  if (text_ == nullptr && richEdit_) {
    richEdit_ = false;
    text_ = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"", style, 0, 0, 0, 0, window_, nullptr,
                            instance_, nullptr);
  }
  if (richEdit_) {
    SendMessageW(text_, EM_SETBKGNDCOLOR, 0, RGB(255, 255, 255));
    // Without ENM_LINK in the mask, the control sends no EN_LINK and clicks on links go unnoticed.
    SendMessageW(text_, EM_SETEVENTMASK, 0, ENM_LINK);
  } else {
    SendMessageW(text_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  }
}

void HelpWindow::Layout() {
  RECT client{};
  GetClientRect(window_, &client);
  const int gap = Px(kGap);
  const int height = client.bottom - gap * 2;
  MoveWindow(contents_, gap, gap, Px(kContentsWidth), height, TRUE);
  // At 96 DPI and a client width of 800, the text starts at 12 + 270 = 282 and is 800 - 282 - 6 =
  // 512 wide.
  const int left = gap * 2 + Px(kContentsWidth);
  MoveWindow(text_, left, gap, client.right - left - gap, height, TRUE);
}

void HelpWindow::ShowPage(int page) {
  // Also turns away the -1 that LB_GETCURSEL gives when nothing is selected.
  if (page < 0 || static_cast<std::size_t>(page) >= document_.pages.size()) return;
  // LB_SETCURSEL sends no LBN_SELCHANGE, so this does not call ShowPage again.
  SendMessageW(contents_, LB_SETCURSEL, static_cast<WPARAM>(page), 0);
  // The positions belong to the text about to be removed.
  jumps_.clear();
  SendMessageW(text_, WM_SETREDRAW, FALSE, 0);
  SetWindowTextW(text_, L"");
  const std::vector<help::Block> view = help::PageView(document_, page);
  if (richEdit_) {
    for (const help::Block& block : view) AppendBlock(block);
  } else {
    std::string plain;
    for (const help::Block& block : view) plain += help::BlockText(block) + "\r\n\r\n";
    SetWindowTextW(text_, Wide(plain).c_str());
  }
  // Appending leaves the caret at the end; this brings the top of the page back into view.
  SendMessageW(text_, EM_SETSEL, 0, 0);
  SendMessageW(text_, EM_SCROLLCARET, 0, 0);
  SendMessageW(text_, WM_SETREDRAW, TRUE, 0);
  // The frame too: the scroll bar appears or changes with the new page.
  RedrawWindow(text_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

namespace {

LONG TextEnd(HWND text) {
  // Counted in characters, with a paragraph end as one, to match the positions in CHARRANGE; 1200
  // is the UTF-16 code page.
  GETTEXTLENGTHEX length{GTL_NUMCHARS | GTL_PRECISE, 1200};
  return static_cast<LONG>(
      SendMessageW(text, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&length), 0));
}

void CaretToEnd(HWND text) {
  CHARRANGE end{TextEnd(text), TextEnd(text)};
  SendMessageW(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&end));
}

}  // namespace

void HelpWindow::AppendBlock(const help::Block& block) {
  CaretToEnd(text_);
  PARAFORMAT2 paragraph{};
  paragraph.cbSize = sizeof paragraph;
  // A new paragraph inherits the format of the one before, so all four values are set each time; a
  // zero clears, for instance, a list item's indent.
  paragraph.dwMask = PFM_STARTINDENT | PFM_OFFSET | PFM_SPACEBEFORE | PFM_SPACEAFTER;
  paragraph.dySpaceAfter = 80;  // twips
  int base = kBody;
  switch (block.kind) {
    case help::BlockKind::Title:
      base = kTitle;
      paragraph.dySpaceAfter = 160;
      break;
    case help::BlockKind::Heading:
      base = kHeading;
      paragraph.dySpaceBefore = 160;
      break;
    case help::BlockKind::ListItem:
      paragraph.dxStartIndent = 200;
      paragraph.dxOffset = 180;  // wrapped lines start under the text, not the bullet
      paragraph.dySpaceAfter = 40;
      break;
    case help::BlockKind::Paragraph:
      paragraph.dySpaceBefore = 60;  // set off from a list above it
      break;
  }
  SendMessageW(text_, EM_SETPARAFORMAT, 0, reinterpret_cast<LPARAM>(&paragraph));
  if (block.kind == help::BlockKind::ListItem) AppendRun(L"\x2022 ", kBody, -1);
  for (const help::Span& span : block.spans) {
    int style = base;
    switch (span.kind) {
      case help::SpanKind::Plain:
        break;
      case help::SpanKind::Emphasis:
      case help::SpanKind::ProgramText:
        // Titles and headings are bold already and keep their own size and colour.
        style = base == kBody ? kStrong : base;
        break;
      case help::SpanKind::Placeholder:
        style = kPlaceholder;
        break;
      case help::SpanKind::Link:
        style = kLink;
        break;
    }
    AppendRun(Wide(span.text).c_str(), style, span.kind == help::SpanKind::Link ? span.target : -1);
  }
  // The return ends the paragraph, so that the next block formats a new one.
  AppendRun(L"\r", base, -1);
}

void HelpWindow::AppendRun(const wchar_t* text, int kind, int target) {
  CaretToEnd(text_);
  const LONG first = TextEnd(text_);
  CHARFORMAT2W format{};
  format.cbSize = sizeof format;
  // The mask names each attribute even where its effect is off; otherwise a run after a link would
  // stay underlined and clickable.
  format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR | CFM_SIZE | CFM_FACE |
                  CFM_LINK | CFM_CHARSET;
  format.bCharSet = DEFAULT_CHARSET;
  lstrcpynW(format.szFaceName, kFace, LF_FACESIZE);
  format.yHeight = 200;  // twips: 10 points
  format.crTextColor = kTextColour;
  switch (kind) {
    case kTitle:
      format.yHeight = 300;
      format.dwEffects = CFE_BOLD;
      format.crTextColor = kHeadingColour;
      break;
    case kHeading:
      format.yHeight = 230;
      format.dwEffects = CFE_BOLD;
      format.crTextColor = kHeadingColour;
      break;
    case kStrong:
      format.dwEffects = CFE_BOLD;
      break;
    case kPlaceholder:
      format.dwEffects = CFE_BOLD | CFE_ITALIC;
      break;
    case kLink:
      format.dwEffects = CFE_LINK | CFE_UNDERLINE;
      format.crTextColor = kLinkColour;
      break;
    default:
      break;
  }
  // Nothing is selected, so the format applies to the text inserted next.
  SendMessageW(text_, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&format));
  SendMessageW(text_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
  // Seven characters added to a text of 120 give the range 120 to 127, the end not included.
  if (target >= 0) jumps_.push_back(Jump{first, TextEnd(text_), target});
}

void HelpWindow::OnLink(LPARAM lParam) {
  const auto* link = reinterpret_cast<const ENLINK*>(lParam);
  // EN_LINK also comes for mouse moves and the button going down; only the release turns the page.
  if (link->msg != WM_LBUTTONUP) return;
  for (const Jump& jump : jumps_) {
    // The ranges need only overlap: a click reported as 120 to 127 meets the jump 120 to 127, but
    // not a neighbour that starts at 127.
    if (link->chrg.cpMin < jump.last && link->chrg.cpMax > jump.first) {
      ShowPage(jump.page);
      // ShowPage has refilled jumps_, so the loop must not go on.
      return;
    }
  }
}

LRESULT HelpWindow::WindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Until CreateWindowExW has given the handle, the default procedure serves.
  if (window_ != window) return DefWindowProcW(window, message, wParam, lParam);
  return HandleMessage(message, wParam, lParam);
}

LRESULT HelpWindow::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SIZE:
      Layout();
      return 0;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == contents_ && HIWORD(wParam) == LBN_SELCHANGE) {
        ShowPage(static_cast<int>(SendMessageW(contents_, LB_GETCURSEL, 0, 0)));
      }
      return 0;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header->hwndFrom == text_ && header->code == EN_LINK) OnLink(lParam);
      return 0;
    }
    case WM_HELP:
      // F1 inside the help: it is in front already.
      return TRUE;
    case WM_DPICHANGED:
      OnDpiChanged(HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY: {
      // The handle is kept for the last call. Once window_ is null, WindowMessage passes the
      // window's remaining messages to the default procedure.
      const HWND window = window_;
      window_ = nullptr;
      contents_ = nullptr;
      text_ = nullptr;
      jumps_.clear();
      if (font_ != nullptr) DeleteObject(font_);
      font_ = nullptr;
      return DefWindowProcW(window, message, wParam, lParam);
    }
    default:
      break;
  }
  return DefWindowProcW(window_, message, wParam, lParam);
}
