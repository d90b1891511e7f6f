// Title blocks with texts of growing length, printed on Ghostscript: in every
// layout (Letter and A4, portrait and landscape), in raw and in UTF-8, every
// glyph of every item lies inside its cell, as the rendered glyph positions
// show. A text is set
// smaller only when it would not fit at its own size, shortened only at the
// smallest size, and a shortened path keeps its end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layout/geometry.h"
#include "platform/text_stream.h"
#include "postscript/prolog.h"
#include "settings/settings.h"
#include "source/file_list.h"
#include "source/statistics.h"
#include "support/ghostscript.h"
#include "support/program.h"
#include "support/temp_tree.h"

namespace {

// A cell of the title block, in points in the page's coordinates.
struct cell {
  double left, bottom, right, top;
};

// Where an item's text starts and the cell it must stay in.
struct item {
  const char* name;
  double x, y;  // the title's x is its centre
  cell box;
};

struct layout_case {
  const char* name;
  paper_size paper;
  bool portrait;
  sheet_layout sheet;
  std::vector<item> items;  // FILE, Doc #, Logname, message, title first
};

// The cells as the dividing lines draw them. The message line runs below the
// block, from the block's left to its right edge.
const layout_case layouts[] = {
    {"Letter portrait", paper_size::letter, true, sheet_layout::portrait,
     {{"FILE", 80, 33, {72, 30, 460, 45}},
      {"Doc #", 308, 78, {302, 75, 460, 90}},
      {"Logname", 462, 63, {460, 60, 576, 75}},
      {"message", 80, 20, {72, 0, 576, 30}},
      {"title", 381, 51, {302, 45, 460, 75}},
      {"Page", 462, 48, {460, 45, 576, 60}},
      {"Date", 462, 33, {460, 30, 576, 45}},
      {"Size", 462, 78, {460, 75, 576, 90}},
      {"Lines", 224, 48, {221, 45, 302, 90}},
      {"Words", 224, 63, {221, 45, 302, 90}},
      {"Chars", 224, 78, {221, 45, 302, 90}}}},
    {"Letter landscape", paper_size::letter, false, sheet_layout::landscape,
     {{"FILE", 193, 33, {190, 30, 530, 45}},
      {"Doc #", 283, 62, {280, 45, 460, 75}},
      {"Logname", 283, 49, {280, 45, 460, 75}},
      {"message", 50, 20, {36, 0, 756, 30}},
      {"title", 550, 53, {460, 45, 640, 75}},
      {"Page", 643, 56, {640, 45, 756, 75}},
      {"Date", 533, 33, {530, 30, 640, 45}},
      {"Size", 643, 33, {640, 30, 756, 45}},
      {"Lines", 193, 49, {190, 45, 280, 75}},
      {"Words", 193, 62, {190, 45, 280, 75}}}},
    {"A4 portrait", paper_size::a4, true, sheet_layout::a4_portrait,
     {{"FILE", 80, 33, {72, 30, 443, 45}},
      {"Doc #", 308, 78, {302, 75, 443, 90}},
      {"Logname", 445, 63, {443, 60, 559, 75}},
      {"message", 80, 20, {72, 0, 559, 30}},
      {"title", 372.5, 51, {302, 45, 443, 75}},
      {"Page", 445, 48, {443, 45, 559, 60}},
      {"Date", 445, 33, {443, 30, 559, 45}},
      {"Size", 445, 78, {443, 75, 559, 90}},
      {"Lines", 224, 48, {221, 45, 302, 90}},
      {"Words", 224, 63, {221, 45, 302, 90}},
      {"Chars", 224, 78, {221, 45, 302, 90}}}},
    {"A4 landscape", paper_size::a4, false, sheet_layout::a4_landscape,
     {{"FILE", 193, 33, {190, 30, 570, 45}},
      {"Doc #", 283, 62, {280, 45, 460, 75}},
      {"Logname", 283, 49, {280, 45, 460, 75}},
      {"message", 50, 20, {36, 0, 806, 30}},
      {"title", 575, 53, {460, 45, 690, 75}},
      {"Page", 693, 56, {690, 45, 806, 75}},
      {"Date", 573, 33, {570, 30, 690, 45}},
      {"Size", 693, 33, {690, 30, 806, 45}},
      {"Lines", 193, 49, {190, 45, 280, 75}},
      {"Words", 193, 62, {190, 45, 280, 75}}}},
};

// The texts of one job, by their items.
struct job_texts {
  std::string path, title, docnum, message, login;
};

// A text of `length` bytes taken in turn from `pool`.
std::string text_of(const std::string& pool, size_t length) {
  std::string text;
  for (size_t i = 0; i < length; ++i) text += pool[i % pool.size()];
  return text;
}

// Texts of growing length, up to each one's capacity (39 bytes for the title
// and document number, 253 for the message; a login name and a path have none).
std::vector<job_texts> growing_texts() {
  // The widest glyphs; then narrow and wide ones with the bytes that are
  // escaped, control bytes and bytes above 0x7F.
  const std::string pools[] = {"W@M", std::string("Wil(x)\\'`\x01\x1b\xe9\xbc\xa4\xff-m", 16)};
  const size_t title_lengths[] = {0, 1, 5, 9, 12, 16, 20, 25, 30, 39};
  const size_t message_lengths[] = {0, 10, 40, 60, 80, 100, 130, 170, 210, 253};
  const size_t login_lengths[] = {0, 1, 5, 10, 14, 18, 25, 40, 200, 5000};
  const size_t path_lengths[] = {3, 20, 35, 50, 65, 80, 100, 200, 1000, 10000};
  std::vector<job_texts> jobs;
  for (const std::string& pool : pools) {
    for (size_t i = 0; i < std::size(title_lengths); ++i) {
      job_texts& t = jobs.emplace_back();
      t.path = "C:\\" + text_of(pool + "\\", path_lengths[i] - 3);
      t.title = text_of(pool, title_lengths[i]);
      t.docnum = text_of(pool, title_lengths[i]);
      t.message = text_of(pool, message_lengths[i]);
      t.login = text_of(pool, login_lengths[i]);
    }
  }
  return jobs;
}

// One page per job: the prolog with the texts, then an empty page.
std::string jobs_for(const layout_case& layout, const std::vector<job_texts>& texts,
                     const title_artwork& artwork, char_set set = char_set::raw) {
  print_options opt;
  opt.paper = layout.paper;
  opt.portrait = layout.portrait;
  opt.charset = set;
  // The items with numbers show ordinary values, which fit their cells.
  file_entry entry;
  entry.size = 98765432;
  entry.date = static_cast<uint16_t>((14 << 9) | (5 << 5) | 10);  // 5/10/94
  entry.time = static_cast<uint16_t>((18 << 11) | (59 << 5) | 25);
  const text_counts counts{9999999, 9999999, 99999, {}};
  std::string written;
  text_output out;
  out.capture(&written);
  for (const job_texts& t : texts) {
    const title_block_texts block{t.path, t.title, t.docnum, t.message, t.login};
    send_ps_header(opt, frame_for(opt), entry, counts, block, artwork,
                   job_char_fonts(opt, char_usage{}, block), out);
    out.write("%%Page: 1 1\n0 /cpage exch def Pagesetup showpage\n%%EOF\n");
  }
  out.flush();
  return written;
}

// The item a span belongs to: the one on its baseline whose cell holds its start.
const item* item_of(const layout_case& layout, const placed_span& span) {
  if (span.glyphs.empty()) return nullptr;
  for (const item& it : layout.items) {
    if (std::abs(span.y - it.y) < 0.05 && span.glyphs.front().x0 >= it.box.left &&
        span.glyphs.front().x0 < it.box.right) {
      return &it;
    }
  }
  return nullptr;
}

// How a page's five texts were shown.
struct fit_tally {
  unsigned shrunk = 0, shortened = 0;
};

// Checks one rendered page of `layout` that shows the texts `t`: every glyph
// in its item's cell, each text whole at its own size, or smaller only when
// it would not fit, or shortened only at 6 points.
void check_page(const layout_case& layout, const std::vector<placed_span>& page,
                const job_texts& t, fit_tally& tally) {
  constexpr double tolerance = 0.05;  // the positions are rounded to a tenth
  // What each of the five texts shows: its glyphs, its size.
  std::vector<const placed_span*> spans_of[5];
  for (const placed_span& span : page) {
    const item* it = item_of(layout, span);
    ASSERT_NE(it, nullptr) << "a text out of place at y " << span.y << ": "
                           << (span.glyphs.empty() ? "" : span.glyphs.front().c);
    const cell& box = it->box;
    for (const placed_glyph& g : span.glyphs) {
      EXPECT_GE(g.x0, box.left - tolerance) << it->name;
      EXPECT_LE(g.x1, box.right + tolerance) << it->name << " ends at " << g.x1;
    }
    // Helvetica's glyphs reach from 0.225 em below the baseline to 0.931
    // above it.
    EXPECT_GE(span.y - 0.225 * span.size, box.bottom - tolerance) << it->name;
    EXPECT_LE(span.y + 0.931 * span.size, box.top + tolerance) << it->name;
    const size_t index = static_cast<size_t>(it - layout.items.data());
    if (index < 5) spans_of[index].push_back(&span);
  }

  // The five texts: label, then the text or the part of it kept.
  const struct {
    const char* label;
    const std::string& text;
    bool keeps_end;
    double size;
  } shown[] = {
      {"FILE: ", t.path, true, 10}, {"Doc #: ", t.docnum, false, 10},
      {"Logname: ", t.login, false, 10}, {"", t.message, false, 10},
      {"", t.title, false, 18},
  };
  for (size_t i = 0; i < 5; ++i) {
    const std::string what = layout.items[i].name;
    const size_t label = std::string(shown[i].label).size();
    const size_t whole = label + shown[i].text.size();
    if (whole == 0) {
      EXPECT_TRUE(spans_of[i].empty()) << what;
      continue;
    }
    ASSERT_EQ(spans_of[i].size(), 1u) << what;
    const placed_span& span = *spans_of[i][0];
    const std::vector<placed_glyph>& g = span.glyphs;
    ASSERT_FALSE(g.empty()) << what;
    const double width = g.back().x1 - g.front().x0;
    const cell& box = layout.items[i].box;
    // The room: the cell from the text's start (the title's whole cell), less
    // a point clear of each line.
    const double room = (i == 4 ? box.right - box.left - 2 : box.right - layout.items[i].x - 1);
    if (span.size < shown[i].size - 0.01) {
      // Smaller only when the text would not fit at its own size.
      ++tally.shrunk;
      EXPECT_GE(span.size, 6 - 0.01) << what;
      EXPECT_GT(width * shown[i].size / span.size, room - 0.1) << what;
    } else {
      EXPECT_NEAR(span.size, shown[i].size, 0.01) << what;
    }
    if (g.size() == whole) continue;  // shown whole
    // Shortened: at the smallest size, the label whole, the ellipsis where
    // the text was cut.
    ++tally.shortened;
    EXPECT_NEAR(span.size, 6, 0.01) << what;
    ASSERT_LT(g.size(), whole + 1) << what;
    ASSERT_GT(g.size(), label) << what;
    for (size_t k = 0; k < label; ++k) EXPECT_EQ(g[k].c, std::string(1, shown[i].label[k])) << what;
    EXPECT_EQ((shown[i].keeps_end ? g[label] : g.back()).c, "&#x2026;") << what;
    if (shown[i].keeps_end) {
      // The path's last letters, which name the file, are shown.
      const std::string& p = shown[i].text;
      for (size_t k = 1; k <= 3; ++k) {
        const char c = p[p.size() - k];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
          EXPECT_EQ(g[g.size() - k].c, std::string(1, c)) << what;
        }
      }
    }
    // A shortened text fills its room: one more glyph, 6 points wide at most
    // (1015 units of 6 points), would not have fitted.
    EXPECT_GT(width, room - 6.1) << what;
  }
}

TEST(TitleBlockFit, EveryGlyphOfEveryItemStaysInItsCell) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  // No artwork, so every text on the page is the title block's.
  const title_artwork artwork = resolve_title_artwork(tree.write("art.ps", "/zvltitle {} def\n"));
  const std::vector<job_texts> texts = growing_texts();

  for (const layout_case& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const std::string path = tree.write("jobs.ps", jobs_for(layout, texts, artwork));
    const placed_text printed = render_glyph_places(path, layout.sheet);
    ASSERT_EQ(printed.status, 0) << printed.log;
    ASSERT_EQ(printed.pages.size(), texts.size());
    fit_tally tally;
    for (size_t page = 0; page < texts.size(); ++page) {
      const job_texts& t = texts[page];
      SCOPED_TRACE("job " + std::to_string(page) + ", title of " + std::to_string(t.title.size()) +
                   " bytes, path of " + std::to_string(t.path.size()));
      check_page(layout, printed.pages[page], t, tally);
    }
    // The lengths reach past what fits at 10 points and past what fits at 6.
    EXPECT_GT(tally.shrunk, 10u);
    EXPECT_GT(tally.shortened, 5u);
  }
}

// UTF-8 texts of growing length, up to each one's capacity in bytes, of wide
// characters in each form: Latin (Æ and Œ, 1000 units; é), by name (Ł, Ę),
// drawn (═) and replaced (😀).
std::vector<job_texts> growing_utf8_texts() {
  const std::vector<std::string> pool = {"\xC3\x86", "\xC5\x92", "W", "\xC5\x81", "\xC4\x98",
                                         "\xE2\x95\x90", "\xF0\x9F\x98\x80", "\xC3\xA9"};
  // The first characters of the pool, in turn, that fit in `bytes`.
  auto text_in = [&pool](size_t bytes) {
    std::string text;
    for (size_t i = 0;; ++i) {
      const std::string& next = pool[i % pool.size()];
      if (text.size() + next.size() > bytes) return text;
      text += next;
    }
  };
  const size_t title_bytes[] = {0, 2, 6, 12, 18, 24, 30, 39};
  const size_t message_bytes[] = {0, 20, 60, 100, 140, 180, 220, 253};
  const size_t path_bytes[] = {10, 40, 80, 120, 200, 400, 1000, 3000};
  std::vector<job_texts> jobs;
  for (size_t i = 0; i < std::size(title_bytes); ++i) {
    job_texts& t = jobs.emplace_back();
    t.path = "C:\\" + text_in(path_bytes[i]) + "\\A.TXT";
    t.title = text_in(title_bytes[i]);
    t.docnum = text_in(title_bytes[i]);
    t.message = text_in(message_bytes[i]);
    t.login = text_in(message_bytes[i]);
  }
  return jobs;
}

TEST(TitleBlockFit, TextsInUtf8StayInTheirCells) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  const title_artwork artwork = resolve_title_artwork(tree.write("art.ps", "/zvltitle {} def\n"));
  const std::vector<job_texts> texts = growing_utf8_texts();
  constexpr double tolerance = 0.05;
  for (const layout_case& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const std::string path =
        tree.write("jobs.ps", jobs_for(layout, texts, artwork, char_set::utf8));
    const placed_text printed = render_glyph_places(path, layout.sheet);
    ASSERT_EQ(printed.status, 0) << printed.log;
    ASSERT_EQ(printed.pages.size(), texts.size());
    size_t smallest = 0;  // texts set at six points
    for (size_t page = 0; page < texts.size(); ++page) {
      SCOPED_TRACE("job " + std::to_string(page));
      for (const placed_span& span : printed.pages[page]) {
        const item* it = item_of(layout, span);
        ASSERT_NE(it, nullptr) << "a text out of place at y " << span.y;
        for (const placed_glyph& g : span.glyphs) {
          EXPECT_GE(g.x0, it->box.left - tolerance) << it->name;
          EXPECT_LE(g.x1, it->box.right + tolerance) << it->name << " ends at " << g.x1;
        }
        EXPECT_GE(span.size, 6 - 0.01) << it->name;
        smallest += span.size < 6.01;
      }
    }
    // The lengths reach past what fits at 6 points.
    EXPECT_GT(smallest, 5u);
  }
}

TEST(TitleBlockFit, TextsFromTheCommandLineAndTheEnvironmentFit) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  // A deep but ordinary path, a title within its 39 bytes, a document number,
  // a long login name and a 200-byte message.
  std::string dir = "home/ann/projects/finance/quarterly-reports/2026/drafts/for-review";
  const std::string file = tree.write(dir + "/summary-of-the-quarter.txt", "text\n");
  // A date in May: the numbers' items show ordinary values, which fit.
  tree.set_mtime(dir + "/summary-of-the-quarter.txt", 1778414400);  // 2026-05-10 12:00 UTC
  const std::string title = "Quarterly report for the finance dept";
  const std::string docnum = "FIN-2026-Q4-0001-REV-12-DRAFT-FOR-BOARD";
  const std::string message = text_of("This report is confidential; do not copy. ", 200);
  const std::string login = "annabelle.fitzgerald-montgomery.finance";
  job_texts t;
  t.title = title;
  t.docnum = docnum;
  t.message = message;
  t.login = login;
  for (char c : tree.path() + "/" + dir + "/summary-of-the-quarter.txt") {
    t.path += c == '/' ? '\\' : (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
  }
  t.path = "C:" + t.path;
  for (const layout_case& layout : layouts) {
    SCOPED_TRACE(layout.name);
    std::vector<std::string> args = {"-D-", "-T" + title, "-N" + docnum, "-M" + message};
    if (!layout.portrait) args.push_back("-L");
    args.insert(args.end(), {"--", file});
    const program_result r = run_program(
        args, {.env = {{"PAPERSIZE", layout.paper == paper_size::a4 ? "a4" : "letter"},
                       {"LOGNAME", login},
                       {"ZVLTITLE", tree.write("art.ps", "/zvltitle {} def\n")}}});
    ASSERT_EQ(r.status, 0) << r.err;
    const placed_text printed = render_glyph_places(tree.write("job.ps", r.out), layout.sheet);
    ASSERT_EQ(printed.status, 0) << printed.log;
    ASSERT_EQ(printed.pages.size(), 1u);
    // Only the title block: the body's Courier text is left out.
    std::vector<placed_span> block;
    for (const placed_span& span : printed.pages[0]) {
      if (span.font != "Courier") block.push_back(span);
    }
    fit_tally tally;
    check_page(layout, block, t, tally);
    EXPECT_GE(tally.shrunk, 2u);
  }
}

}  // namespace
