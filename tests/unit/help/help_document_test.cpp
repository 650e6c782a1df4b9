/*
 * Checks the help parser and the views built from a parsed document. A small Russian sample fixes
 * how source lines become pages, blocks and spans, and how link ids become page indexes; the page
 * view and plain text are then tried on the same sample. A table of broken sources pins the line
 * each error reports. The last test parses the program's real help, read from the path in
 * ORB_HELP_SOURCE.
 */
#include "help/help_document.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace help {
namespace {

// The order of the pages matters: contents is index 0, connect 1 and modes 2, and link targets are
// compared with these numbers. The link in connect points to a page further down, so ids defined
// later are covered too.
constexpr char kSample[] =
    "% a comment line\n"
    "= Содержание {contents}\n"
    "Справка о программе.\n"
    "\n"
    "= Подключение {connect}\n"
    "== По кабелю\n"
    "Нажмите «Установить соединение», затем\n"
    "*выберите* порт.\n"
    "- «Набор... ‹номер›» значит, что\n"
    "  модем набирает номер.\n"
    "- См. [режимы](#modes).\n"
    "\n"
    "= Режимы {modes}\n"
    "Пять режимов.\n";

// Gives one letter per span in order, so that a block's whole split is compared as one string; a
// placeholder is 'h' because 'p' is plain text.
std::string Kinds(const Block& block) {
  std::string kinds;
  for (const Span& span : block.spans) {
    switch (span.kind) {
      case SpanKind::Plain:
        kinds += 'p';
        break;
      case SpanKind::Emphasis:
        kinds += 'e';
        break;
      case SpanKind::ProgramText:
        kinds += 't';
        break;
      case SpanKind::Placeholder:
        kinds += 'h';
        break;
      case SpanKind::Link:
        kinds += 'l';
        break;
    }
  }
  return kinds;
}

TEST(HelpDocument, PagesBlocksAndSpansOfTheSourceFormat) {
  Document document;
  ParseError error;
  ASSERT_TRUE(ParseHelp(kSample, document, error)) << error.line << ": " << error.message;
  ASSERT_EQ(document.pages.size(), 3u);
  EXPECT_EQ(document.pages[1].id, "connect");
  EXPECT_EQ(document.pages[1].title, "Подключение");
  EXPECT_EQ(FindPage(document, "modes"), 2);
  EXPECT_EQ(FindPage(document, "nowhere"), -1);

  const std::vector<Block>& blocks = document.pages[1].blocks;
  ASSERT_EQ(blocks.size(), 4u);
  EXPECT_EQ(blocks[0].kind, BlockKind::Heading);
  EXPECT_EQ(BlockText(blocks[0]), "По кабелю");
  // Paragraph lines are joined; the guillemets stay around the program text.
  EXPECT_EQ(blocks[1].kind, BlockKind::Paragraph);
  // Each guillemet is a plain span of its own, so the program text is span 2, after the opening
  // words and the «.
  EXPECT_EQ(Kinds(blocks[1]), "pptppep");
  EXPECT_EQ(blocks[1].spans[2].text, "Установить соединение");
  EXPECT_EQ(BlockText(blocks[1]), "Нажмите «Установить соединение», затем выберите порт.");
  // A list item continued on an indented line, with a placeholder.
  EXPECT_EQ(blocks[2].kind, BlockKind::ListItem);
  // The item opens with the guillemet, so the program text is span 1 here. The placeholder loses
  // its ‹ › marks, while the space before it stays in the program text.
  EXPECT_EQ(Kinds(blocks[2]), "pthpp");
  EXPECT_EQ(blocks[2].spans[1].text, "Набор... ");
  EXPECT_EQ(blocks[2].spans[2].text, "номер");
  EXPECT_EQ(BlockText(blocks[2]), "• «Набор... номер» значит, что модем набирает номер.");
  EXPECT_EQ(Kinds(blocks[3]), "plp");
  EXPECT_EQ(blocks[3].spans[1].text, "режимы");
  EXPECT_EQ(blocks[3].spans[1].target, 2);
}

TEST(HelpDocument, TheContentsPageListsEveryOtherPageWithItsJump) {
  Document document;
  ParseError error;
  ASSERT_TRUE(ParseHelp(kSample, document, error));
  const std::vector<Block> view = PageView(document, 0);
  ASSERT_EQ(view.size(), 4u);
  EXPECT_EQ(view[0].kind, BlockKind::Title);
  EXPECT_EQ(BlockText(view[0]), "Содержание");
  EXPECT_EQ(BlockText(view[1]), "Справка о программе.");
  EXPECT_EQ(view[2].spans[0].kind, SpanKind::Link);
  EXPECT_EQ(view[2].spans[0].target, 1);
  EXPECT_EQ(view[3].spans[0].target, 2);
  EXPECT_EQ(PageText(document, 2), "Режимы\nПять режимов.\n");
  // The sample's last index is 2, so 3 is one past the end and yields an empty view.
  EXPECT_TRUE(PageView(document, 3).empty());
}

TEST(HelpDocument, ABrokenSourceIsRefusedWithItsLine) {
  struct Case {
    const char* source;
    int line;
  };
  const Case cases[] = {
      {"", 0},
      {"Текст до первой страницы.\n", 1},
      {"= Без id\n", 1},
      {"= Страница {}\n", 1},
      {"= Один {a}\n\n= Два {a}\n", 3},
      {"= Страница {a}\nНажмите «Ok и всё.\n", 2},
      {"= Страница {a}\nКнопка «» пустая.\n", 2},
      {"= Страница {a}\nТекст » без начала.\n", 2},
      {"= Страница {a}\nЧасть ‹номер› вне текста программы.\n", 2},
      {"= Страница {a}\n«Набор... ‹номер»\n", 2},
      {"= Страница {a}\nОдна *звёздочка.\n", 2},
      {"= Страница {a}\nСм. [раздел](modes).\n", 2},
      {"= Страница {a}\n\nстрока\nСм. [раздел](#b).\n", 3},
  };
  for (const Case& c : cases) {
    Document document;
    ParseError error;
    EXPECT_FALSE(ParseHelp(c.source, document, error)) << c.source;
    EXPECT_EQ(error.line, c.line) << c.source << " -> " << error.message;
    EXPECT_FALSE(error.message.empty());
    // No pages remain even if an earlier one was well formed, as in the duplicate id case.
    EXPECT_TRUE(document.pages.empty());
  }
}

TEST(HelpDocument, TheProgramsHelpParsesAndEveryPageHasText) {
  // Binary mode hands the parser the file's bytes without line-end translation.
  std::ifstream file(ORB_HELP_SOURCE, std::ios::binary);
  ASSERT_TRUE(file.good()) << ORB_HELP_SOURCE;
  std::stringstream text;
  text << file.rdbuf();
  Document document;
  ParseError error;
  ASSERT_TRUE(ParseHelp(text.str(), document, error)) << error.line << ": " << error.message;
  ASSERT_GE(document.pages.size(), 8u);
  EXPECT_EQ(document.pages[0].id, "contents");
  for (std::size_t page = 0; page < document.pages.size(); ++page) {
    EXPECT_FALSE(document.pages[page].blocks.empty()) << document.pages[page].id;
  }
}

}  // namespace
}  // namespace help
