// The operator's help as the help window shows it: pages with headings,
// paragraphs and list items, parsed from the help's source text (UTF-8),
// which is built into the program's resources.
//
// The source format, one construct per line:
//
//   % a comment                  ignored
//   = Title {id}                 a new page; the first page is the contents,
//                                which also lists every other page
//   == Heading                   a heading inside the page
//   - item                       a list item; lines indented by two blanks
//                                continue it
//   any other line               paragraph text; lines up to the next blank
//                                line are joined with a blank
//
// and inside the text:
//
//   «Ok»                         a text of the program itself (a button, a
//                                label, a status-bar text), shown in bold and
//                                checked against the program's texts at build
//                                time; ‹число› inside it stands for a part
//                                the program fills in
//   *word*                       emphasis
//   [label](#id)                 a jump to the page `id`
//
// Portable: no platform code. The help window (win32/help_window_win32.cpp)
// draws what this gives.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace help {

enum class SpanKind {
  Plain,
  Emphasis,
  ProgramText,  // without the guillemets, which stay Plain spans around it
  Placeholder,  // a part of a program text that the program fills in
  Link,
};

struct Span {
  SpanKind kind = SpanKind::Plain;
  std::string text;  // UTF-8
  int target = -1;   // Link: the page it jumps to
};

enum class BlockKind { Title, Heading, Paragraph, ListItem };

struct Block {
  BlockKind kind = BlockKind::Paragraph;
  std::vector<Span> spans;
};

struct Page {
  std::string id;
  std::string title;
  std::vector<Block> blocks;  // as written, without the title
};

struct Document {
  std::vector<Page> pages;  // pages[0] is the contents
};

struct ParseError {
  int line = 0;  // 1-based line of the source, 0 for the whole text
  std::string message;
};

// The document of `source`; false with the first error (and its line) when
// the source breaks the format: text before the first page, a page without
// an id or with an id used twice, an unclosed « ‹ * or [, a placeholder
// outside a program text, a jump to a page that does not exist, no page.
bool ParseHelp(std::string_view source, Document& document, ParseError& error);

// The index of the page `id`, -1 when there is none.
int FindPage(const Document& document, std::string_view id);

// What the window shows for page `page`: its title, its blocks and, on the
// contents page, one list item with a jump for every other page.
std::vector<Block> PageView(const Document& document, int page);

// A block's text as shown, spans joined (the guillemets included); list
// items begin with "• ".
std::string BlockText(const Block& block);

// The view of a page as plain text, one line per block.
std::string PageText(const Document& document, int page);

}  // namespace help
