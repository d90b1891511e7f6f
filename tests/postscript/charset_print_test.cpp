// Text as written, on Ghostscript: files in UTF-8, Latin-1 and code page 437
// print every character as itself (read back from the rendered page), a
// box-drawn table prints with continuous lines, and tab stops stay aligned
// after characters of several bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "support/ghostscript.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

std::string fixture(const std::string& name) {
  return read_file(std::string(ZORVEL_SOURCE_DIR) + "/tests/fixtures/charsets/" + name);
}

// Prints `text` (written to a file named `name`) with `switches` to out.ps in
// `tree`, and gives the job's path.
std::string print(temp_tree& tree, const std::string& name, const std::string& text,
                  std::vector<std::string> switches) {
  tree.write(name, text);
  switches.insert(switches.begin(), "-Dout.ps");
  switches.push_back(name);
  const program_result r = run_program(switches, {.cwd = tree.path()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  return tree.at("out.ps");
}

TEST(CharsetPrint, EachCharacterComesOutAsItself) {
  REQUIRE_GHOSTSCRIPT();
  struct Case {
    const char* fixture;
    const char* set;
    std::vector<std::string> lines;  // as the rendered page reads, in UTF-8
  };
  const Case cases[] = {
      {"utf8-languages.txt",
       "-Cutf8",
       {
           "Français : « Où est la cafétéria ? » — déjà vu, garçon, œuvre, Noël",
           "Deutsch: Grüße aus Köln, Straße, Äpfel, Öl, Übermut",
           "Español: ¿Dónde está el niño? ¡Olé! Mañana, año",
           "Polski: Zażółć gęślą jaźń, Łódź, Wrocław",
           "Čeština: Příliš žluťoučký kůň úpěl ďábelské ódy",
           "Nordisk: Ærø, Øresund, Ålesund, Þórshöfn, Íslendingur, æðardúnn",
           "Quotes: “double” ‘single’ „low“ ‹one› ’tis; dashes – — …; € 5,00; ™ © ®",
       }},
      {"latin1.txt",
       "-Clatin1",
       {
           "café naïve Ångström über",
           "Grüße, Straße, Ærø, señor",
           "€ 10, “quoted”, ‘single’, – dash — and … ™",
           "© ® ° ± ² ³ µ ¶ · ¹ º ¼ ½ ¾ ¿ × ÷",
       }},
      {"cp437-table.txt",
       "-Ccp437",
       {
           "╔══════════╤═══════╗",
           "║ Name     │ Price ║",
           "╟──────────┼───────╢",
           "║ Café     │  3,50 ║",
           "║ Crème    │  2,10 ║",
           "║ Müsli    │  4,95 ║",
           "╚══════════╧═══════╝",
           // The bullet operator is the glyph periodcentered, which reads
           // back as the middle dot; α, Σ and ∞ are not in the fonts' set.
           "┌─┬─┐ ░▒▓█ ▀▄▌▐ ½ ¼ ± ≥ ≤ ÷ ° · √ ²",
           "└─┴─┘ \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD",
       }},
  };
  for (const Case& c : cases) {
    temp_tree tree;
    const std::string job = print(tree, c.fixture, fixture(c.fixture), {c.set});
    const rendering r = render_text(job);
    EXPECT_EQ(r.status, 0) << c.fixture << r.log;
    ASSERT_EQ(r.pages.size(), 1u) << c.fixture;
    for (const std::string& line : c.lines) {
      EXPECT_NE(r.pages[0].find(line), std::string::npos) << c.fixture << ": " << line << "\n"
                                                          << r.pages[0];
    }
  }
}

TEST(CharsetPrint, TitleBlockTextsInTheirCharacterSet) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  const std::string job =
      print(tree, "notes.txt", "x\n",
            {"-Cutf8", "-TŁódź ─ Café", "-N№ 7", "-M“Entwurf” für Ærø"});
  const rendering r = render_text(job);
  EXPECT_EQ(r.status, 0) << r.log;
  ASSERT_EQ(r.pages.size(), 1u);
  for (const char* text : {"Łódź ─ Café", "Doc #: \xEF\xBF\xBD 7", "“Entwurf” für Ærø"}) {
    EXPECT_NE(r.pages[0].find(text), std::string::npos) << text << "\n" << r.pages[0];
  }
}

// True when a line of the picture passes through the point: a dark pixel
// there or beside it.
bool dark_near(const grey_page& page, double x, double y) {
  const double pixel = 72.0 / page.dpi;
  for (double dx : {-pixel, 0.0, pixel}) {
    for (double dy : {-pixel, 0.0, pixel}) {
      if (page.at_point(x + dx, y + dy) < 128) return true;
    }
  }
  return false;
}

TEST(CharsetPrint, BoxDrawnTableShowsContinuousLines) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  const std::string job = print(tree, "table.txt", fixture("cp437-table.txt"), {"-Ccp437"});
  const grey_page page = render_grey(job, 150);
  ASSERT_GT(page.width, 0);
  // Courier at 10 points from x 78: column c's cell runs from 78 + 6c to
  // 84 + 6c. Line k's baseline is 757 - 10.5k; its cell's middle, where the
  // lines across run, 2.75 points above it.
  auto column_middle = [](int c) { return 78 + 6 * c + 3.0; };
  auto line_middle = [](int k) { return 757 - 10.5 * k + 2.75; };
  const double pixel = 72.0 / page.dpi;

  struct run {
    const char* what;
    double x0, y0, x1, y1;  // a straight line from one point to the other
  };
  const run runs[] = {
      // The single line down the middle, from ╤ to ╧ through │ and ┼.
      {"middle line", column_middle(11), line_middle(0) - 1.5, column_middle(11), line_middle(6) + 1.5},
      // The double frame's outer strands, 1 point either side of the middle.
      {"left outer strand", column_middle(0) - 1, line_middle(0), column_middle(0) - 1, line_middle(6)},
      {"right outer strand", column_middle(19) + 1, line_middle(0), column_middle(19) + 1, line_middle(6)},
      {"top outer strand", column_middle(0), line_middle(0) + 1, column_middle(19), line_middle(0) + 1},
      {"bottom outer strand", column_middle(0), line_middle(6) - 1, column_middle(19), line_middle(6) - 1},
      // The inner strands, broken only where the lines meet them.
      {"top inner strand", column_middle(1) - 2, line_middle(0) - 1, column_middle(18) + 2,
       line_middle(0) - 1},
      {"left inner strand", column_middle(0) + 1, line_middle(0) - 2, column_middle(0) + 1,
       line_middle(6) + 2},
      // The single line across, from ╟ to ╢ through ┼.
      {"line across", column_middle(0) + 1.5, line_middle(2), column_middle(19) - 1.5, line_middle(2)},
  };
  for (const run& r : runs) {
    const double length = std::max(std::abs(r.x1 - r.x0), std::abs(r.y1 - r.y0));
    const int steps = static_cast<int>(length / pixel);
    ASSERT_GT(steps, 50) << r.what;
    for (int i = 0; i <= steps; ++i) {
      const double x = r.x0 + (r.x1 - r.x0) * i / steps;
      const double y = r.y0 + (r.y1 - r.y0) * i / steps;
      ASSERT_TRUE(dark_near(page, x, y)) << r.what << ": a gap at " << x << ", " << y;
    }
  }
  // Between the strands of the double line and in the blank cells the paper
  // stays white: the lines are lines, not a filled block.
  EXPECT_EQ(page.at_point(column_middle(0), line_middle(1)), 255);
  EXPECT_EQ(page.at_point(column_middle(19), line_middle(4)), 255);
  EXPECT_EQ(page.at_point(column_middle(5), line_middle(0)), 255);
  EXPECT_EQ(page.at_point(column_middle(12), line_middle(1)), 255);
}

TEST(CharsetPrint, TabsAlignAfterCharactersOfSeveralBytes) {
  REQUIRE_GHOSTSCRIPT();
  // Names of 9 to 12 characters, of 1 to 4 bytes each: every value stands at
  // the tab stop of column 16.
  const std::string table =
      "Café au lait\t1\n"
      "Ærøskøbing\t2\n"
      "Zażółć gęś\t3\n"
      "│ box ─┼─│\t4\n"
      "\xF0\x9F\x98\x80 smile :-)\t5\n"
      "\xE2\x82 broken\t6\n";
  temp_tree tree;
  const std::string job = print(tree, "table.txt", table, {"-Cutf8"});
  const placed_text placed = render_glyph_places(job, sheet_layout::portrait);
  EXPECT_EQ(placed.status, 0) << placed.log;
  ASSERT_EQ(placed.pages.size(), 1u);
  std::vector<std::string> found;
  for (const placed_span& span : placed.pages[0]) {
    if (span.y < 650) continue;  // the title block
    for (const placed_glyph& glyph : span.glyphs) {
      if (glyph.c.size() == 1 && glyph.c[0] >= '1' && glyph.c[0] <= '6') {
        EXPECT_NEAR(glyph.x0, 78 + 6 * 16, 0.2) << "value " << glyph.c;
        found.push_back(glyph.c);
      }
    }
  }
  EXPECT_EQ(found, (std::vector<std::string>{"1", "2", "3", "4", "5", "6"}));
}

}  // namespace
