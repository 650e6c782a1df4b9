/*
 * Reads the help's source line by line into pages, blocks and spans, and builds from them what is
 * shown. Parser keeps at most one block open: Line starts or extends it, and EndBlock has Inline
 * cut the joined text into spans before adding the block to the last page. Jumps are collected on
 * the way and get their page numbers at the end. The first failure stops the parse through a chain
 * of false returns, with its line and message left in the ParseError.
 */
#include "help/help_document.h"

#include <utility>

namespace help {

namespace {

constexpr std::string_view kOpenText = "\xC2\xAB";       // «
constexpr std::string_view kCloseText = "\xC2\xBB";      // »
constexpr std::string_view kOpenPart = "\xE2\x80\xB9";   // ‹
constexpr std::string_view kClosePart = "\xE2\x80\xBA";  // ›
constexpr std::string_view kBullet = "\xE2\x80\xA2 ";    // "• "
constexpr std::string_view kLinkMiddle = "](#";

// A jump whose target is known only once every page has been read.
struct PendingLink {
  // Indexes, not pointers: the vectors they lead into are still growing and may move their
  // elements.
  std::size_t page;
  std::size_t block;
  std::size_t span;
  std::string id;
  int line;
};

bool StartsWith(std::string_view text, std::string_view prefix) {
  // substr cuts the count to what is there, so a text shorter than the prefix simply compares
  // unequal.
  return text.substr(0, prefix.size()) == prefix;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

class Parser {
 public:
  Parser(Document& document, ParseError& error) : document_(document), error_(error) {}

  bool Run(std::string_view source) {
    int lineNumber = 0;
    // The bound includes source.size(), so a source ending in a line break yields one last empty
    // line: "a\n" gives "a" and "". Without that break, start ends up at size + 1 and the loop
    // stops.
    for (std::size_t start = 0; start <= source.size();) {
      std::size_t end = source.find('\n', start);
      if (end == std::string_view::npos) end = source.size();
      if (!Line(source.substr(start, end - start), ++lineNumber)) return false;
      start = end + 1;
    }
    // The last block has no blank line after it when the source ends in text, so it is closed
    // here, before its jumps are resolved.
    if (!EndBlock()) return false;
    if (document_.pages.empty()) return Fail(0, "the help has no page");
    return ResolveLinks();
  }

 private:
  bool Line(std::string_view raw, int lineNumber) {
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    // Tested before the blank-line rule, so a comment between two lines of a paragraph does not
    // split it.
    if (StartsWith(raw, "%")) return true;
    const std::string_view text = Trim(raw);
    if (text.empty()) return EndBlock();
    // The marks are looked for in raw, not in the trimmed text, so they count only at the very
    // start of a line.
    if (StartsWith(raw, "== ")) {
      if (!EndBlock()) return false;
      // A heading is closed at once; the line after it therefore starts a block of its own instead
      // of joining it.
      return StartBlock(BlockKind::Heading, Trim(raw.substr(3)), lineNumber) && EndBlock();
    }
    if (StartsWith(raw, "= ")) {
      if (!EndBlock()) return false;
      return StartPage(Trim(raw.substr(2)), lineNumber);
    }
    if (StartsWith(raw, "- ")) {
      if (!EndBlock()) return false;
      return StartBlock(BlockKind::ListItem, Trim(raw.substr(2)), lineNumber);
    }
    // An unindented line after a list item fails this test and the next one, and so begins a new
    // paragraph.
    if (open_ && StartsWith(raw, "  ") && kind_ == BlockKind::ListItem) {
      pendingText_ += ' ';
      pendingText_ += text;
      return true;
    }
    if (open_ && kind_ == BlockKind::Paragraph) {
      pendingText_ += ' ';
      pendingText_ += text;
      return true;
    }
    if (!EndBlock()) return false;
    return StartBlock(BlockKind::Paragraph, text, lineNumber);
  }

  bool StartPage(std::string_view heading, int lineNumber) {
    const std::size_t open = heading.rfind('{');
    // The last brace is taken, so a title may hold one itself. back() is reached only when a brace
    // was found, which means the heading is not empty.
    if (open == std::string_view::npos || heading.back() != '}') {
      return Fail(lineNumber, "a page needs an id: = Title {id}");
    }
    Page page;
    // For "Start {home}" open is 6 and the size 12, so 4 characters from 7 on are the id. As the
    // last character is '}', the length cannot fall below zero.
    page.id = std::string(Trim(heading.substr(open + 1, heading.size() - open - 2)));
    page.title = std::string(Trim(heading.substr(0, open)));
    if (page.id.empty() || page.title.empty()) {
      return Fail(lineNumber, "a page needs a title and an id: = Title {id}");
    }
    if (FindPage(document_, page.id) >= 0)
      return Fail(lineNumber, "page id used twice: " + page.id);
    document_.pages.push_back(std::move(page));
    return true;
  }

  // Overwrites pendingText_, so the block before must have been ended first; Line calls EndBlock
  // ahead of it for that reason.
  bool StartBlock(BlockKind kind, std::string_view text, int lineNumber) {
    if (document_.pages.empty()) return Fail(lineNumber, "text before the first page");
    open_ = true;
    kind_ = kind;
    pendingText_ = std::string(text);
    blockLine_ = lineNumber;
    return true;
  }

  bool EndBlock() {
    if (!open_) return true;
    open_ = false;
    Block block;
    block.kind = kind_;
    // There is a last page here, because open_ is set only after StartBlock has found one.
    Page& page = document_.pages.back();
    // The block is not on the page yet: the page's present block count is the index it gets from
    // the push below, and its jumps are noted under that index.
    if (!Inline(pendingText_, block, document_.pages.size() - 1, page.blocks.size())) return false;
    page.blocks.push_back(std::move(block));
    return true;
  }

  // Splits the text of one block into its spans.
  bool Inline(std::string_view text, Block& block, std::size_t pageIndex, std::size_t blockIndex) {
    std::string plain;
    // Puts out the plain text gathered so far. It has to run before a marked span is added, or the
    // spans would change order; empty text makes no span.
    auto flush = [&](SpanKind kind, std::string& pieceText) {
      if (pieceText.empty()) return;
      block.spans.push_back(Span{kind, pieceText, -1});
      pieceText.clear();
    };
    while (!text.empty()) {
      if (StartsWith(text, kOpenText)) {
        flush(SpanKind::Plain, plain);
        text.remove_prefix(kOpenText.size());
        // Takes text by reference and moves it past the closing », where this loop goes on.
        if (!ProgramText(text, block)) return false;
      } else if (StartsWith(text, kCloseText) || StartsWith(text, kOpenPart) ||
                 StartsWith(text, kClosePart)) {
        return Fail(blockLine_, "a guillemet or a placeholder mark outside a program text");
      } else if (text.front() == '*') {
        const std::size_t close = text.find('*', 1);
        // A close at 1 means "**", emphasis around nothing, which is refused too. What stands
        // between the stars is copied as it is, without looking for marks inside.
        if (close == std::string_view::npos || close == 1) return Fail(blockLine_, "unclosed *");
        flush(SpanKind::Plain, plain);
        block.spans.push_back(Span{SpanKind::Emphasis, std::string(text.substr(1, close - 1)), -1});
        text.remove_prefix(close + 1);
      } else if (text.front() == '[') {
        const std::size_t middle = text.find(kLinkMiddle);
        // This is the first ')' after the bracket, so a label holding one, as in "[a (b)](#c)",
        // has close 5 before middle 6 and is refused.
        const std::size_t close = text.find(')');
        if (middle == std::string_view::npos || close == std::string_view::npos || close < middle ||
            middle == 1) {
          return Fail(blockLine_, "a jump is written [label](#id)");
        }
        flush(SpanKind::Plain, plain);
        // For "[Start](#home)" middle is 6 and close 13: the id is the 4 characters from 9 on, the
        // label the 5 from 1 on.
        const std::string_view id =
            text.substr(middle + kLinkMiddle.size(), close - middle - kLinkMiddle.size());
        // The span count is read after the flush and before the push, which makes it the index of
        // the link's own span.
        links_.push_back(
            PendingLink{pageIndex, blockIndex, block.spans.size(), std::string(id), blockLine_});
        block.spans.push_back(Span{SpanKind::Link, std::string(text.substr(1, middle - 1)), -1});
        text.remove_prefix(close + 1);
      } else {
        // Copying single bytes keeps UTF-8 whole, since the marks begin with a lead byte that does
        // not occur inside another character.
        plain += text.front();
        text.remove_prefix(1);
      }
    }
    flush(SpanKind::Plain, plain);
    return true;
  }

  // After «: the program text up to », with its ‹placeholders›.
  bool ProgramText(std::string_view& text, Block& block) {
    // For «Line ‹n› of» the spans are «, "Line ", "n", " of" and ».
    const std::size_t close = text.find(kCloseText);
    if (close == std::string_view::npos) return Fail(blockLine_, "unclosed «");
    std::string_view inside = text.substr(0, close);
    text.remove_prefix(close + kCloseText.size());
    if (inside.empty()) return Fail(blockLine_, "an empty program text «»");
    block.spans.push_back(Span{SpanKind::Plain, std::string(kOpenText), -1});
    while (!inside.empty()) {
      const std::size_t part = inside.find(kOpenPart);
      // With no placeholder left, part is npos: the rest is taken as one literal and the loop ends
      // at the break.
      if (part != 0) {
        const std::string_view literal = inside.substr(0, part);
        if (literal.find(kClosePart) != std::string_view::npos) {
          return Fail(blockLine_, "› without ‹");
        }
        block.spans.push_back(Span{SpanKind::ProgramText, std::string(literal), -1});
        if (part == std::string_view::npos) break;
        inside.remove_prefix(part);
      }
      inside.remove_prefix(kOpenPart.size());
      const std::size_t partEnd = inside.find(kClosePart);
      if (partEnd == std::string_view::npos || partEnd == 0) {
        return Fail(blockLine_, "unclosed or empty ‹placeholder›");
      }
      block.spans.push_back(
          Span{SpanKind::Placeholder, std::string(inside.substr(0, partEnd)), -1});
      inside.remove_prefix(partEnd + kClosePart.size());
    }
    block.spans.push_back(Span{SpanKind::Plain, std::string(kCloseText), -1});
    return true;
  }

  bool ResolveLinks() {
    // Runs after the whole source is read, so a jump may name a later page. An empty id fails here
    // as well, because StartPage accepts no page without one.
    for (const PendingLink& link : links_) {
      const int target = FindPage(document_, link.id);
      if (target < 0) return Fail(link.line, "a jump to a page that does not exist: #" + link.id);
      document_.pages[link.page].blocks[link.block].spans[link.span].target = target;
    }
    return true;
  }

  bool Fail(int line, std::string message) {
    error_.line = line;
    error_.message = std::move(message);
    return false;
  }

  Document& document_;
  ParseError& error_;
  bool open_ = false;
  BlockKind kind_ = BlockKind::Paragraph;
  std::string pendingText_;
  int blockLine_ = 0;
  std::vector<PendingLink> links_;
};

}  // namespace

// Both outputs are cleared first. After a failure the half-built document is emptied again, so a
// caller gets either a complete help or none, and the error stays filled in.
bool ParseHelp(std::string_view source, Document& document, ParseError& error) {
  document = Document{};
  error = ParseError{};
  Parser parser(document, error);
  if (parser.Run(source)) return true;
  document = Document{};
  return false;
}

// A linear search; StartPage refuses a repeated id, so in a parsed document the first match is the
// sole one.
int FindPage(const Document& document, std::string_view id) {
  for (std::size_t i = 0; i < document.pages.size(); ++i) {
    if (document.pages[i].id == id) return static_cast<int>(i);
  }
  return -1;
}

std::vector<Block> PageView(const Document& document, int page) {
  std::vector<Block> view;
  // A page number out of range, such as the -1 of FindPage, gives an empty view.
  if (page < 0 || static_cast<std::size_t>(page) >= document.pages.size()) return view;
  const Page& shown = document.pages[static_cast<std::size_t>(page)];
  view.push_back(Block{BlockKind::Title, {Span{SpanKind::Plain, shown.title, -1}}});
  view.insert(view.end(), shown.blocks.begin(), shown.blocks.end());
  if (page == 0) {
    // Starts at 1 so that the contents page does not list itself.
    for (std::size_t i = 1; i < document.pages.size(); ++i) {
      view.push_back(Block{BlockKind::ListItem,
                           {Span{SpanKind::Link, document.pages[i].title, static_cast<int>(i)}}});
    }
  }
  return view;
}

std::string BlockText(const Block& block) {
  std::string text;
  // The bullet is added to the text here and is not among the block's spans.
  if (block.kind == BlockKind::ListItem) text += kBullet;
  for (const Span& span : block.spans) text += span.text;
  return text;
}

std::string PageText(const Document& document, int page) {
  std::string text;
  for (const Block& block : PageView(document, page)) {
    text += BlockText(block);
    text += '\n';
  }
  return text;
}

}  // namespace help
