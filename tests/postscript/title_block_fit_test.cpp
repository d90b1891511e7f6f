// Title blocks with texts of growing length, printed on Ghostscript: in every
// layout (Letter and A4, portrait and landscape) every glyph of every item
// lies inside its cell, as the rendered glyph positions show. A text is set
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
                     const title_artwork& artwork) {
  print_options opt;
  opt.paper = layout.paper;
  opt.portrait = layout.portrait;
  // The items with numbers show ordinary values, which fit their cells.
  file_entry entry;
  entry.size = 98765432;
  entry.date = static_cast<uint16_t>((14 << 9) | (5 << 5) | 10);  // 5/10/94
  entry.time = static_cast<uint16_t>((18 << 11) | (59 << 5) | 25);
  const text_counts counts{9999999, 9999999, 99999};
  std::string written;
  text_output out;
  out.capture(&written);
  for (const job_texts& t : texts) {
    const title_block_texts block{t.path, t.title, t.docnum, t.message, t.login};
    send_ps_header(opt, frame_for(opt), entry, counts, block, artwork, out);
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

TEST(TitleBlockFit, EveryGlyphOfEveryItemStaysInItsCell) {
  REQUIRE_GHOSTSCRIPT();
  temp_tree tree;
  // No artwork, so every text on the page is the title block's.
  const title_artwork artwork = resolve_title_artwork(tree.write("art.ps", "/zvltitle {} def\n"));
  const std::vector<job_texts> texts = growing_texts();
  constexpr double tolerance = 0.05;  // the positions are rounded to a tenth

  for (const layout_case& layout : layouts) {
    SCOPED_TRACE(layout.name);
    const std::string path = tree.write("jobs.ps", jobs_for(layout, texts, artwork));
    const placed_text printed = render_glyph_places(path, layout.sheet);
    ASSERT_EQ(printed.status, 0) << printed.log;
    ASSERT_EQ(printed.pages.size(), texts.size());
    unsigned shrunk = 0, shortened = 0;
    for (size_t page = 0; page < texts.size(); ++page) {
      const job_texts& t = texts[page];
      SCOPED_TRACE("job " + std::to_string(page) + ", title of " + std::to_string(t.title.size()) +
                   " bytes, path of " + std::to_string(t.path.size()));
      // What each of the five texts shows: its glyphs, its size.
      std::vector<const placed_span*> spans_of[5];
      for (const placed_span& span : printed.pages[page]) {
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
      const struct { const char* label; const std::string& text; bool keeps_end; double size; } shown[] = {
          {"FILE: ", t.path, true, 10}, {"Doc #: ", t.docnum, false, 10},
          {"Logname: ", t.login, false, 10}, {"", t.message, false, 10},
          {"", t.title, false, 18},
      };
      for (size_t i = 0; i < 5; ++i) {
        const std::string what = layout.items[i].name;
        const size_t expected_glyphs = std::string(shown[i].label).size() + shown[i].text.size();
        if (expected_glyphs == 0) {
          EXPECT_TRUE(spans_of[i].empty()) << what;
          continue;
        }
        ASSERT_EQ(spans_of[i].size(), 1u) << what;
        const placed_span& span = *spans_of[i][0];
        const std::vector<placed_glyph>& g = span.glyphs;
        ASSERT_FALSE(g.empty()) << what;
        const double width = g.back().x1 - g.front().x0;
        const cell& box = layout.items[i].box;
        if (span.size < shown[i].size - 0.01) {
          // Smaller only when the text would not fit at its own size.
          ++shrunk;
          EXPECT_GE(span.size, 6 - 0.01) << what;
          const double room = i == 4 ? box.right - box.left : box.right - layout.items[i].x;
          EXPECT_GT(width * shown[i].size / span.size, room - 2.5) << what;
        } else {
          EXPECT_NEAR(span.size, shown[i].size, 0.01) << what;
        }
        const std::string ellipsis = "&#x2026;";
        const size_t label = std::string(shown[i].label).size();
        if (g.size() == expected_glyphs) continue;  // shown whole
        // Shortened: at the smallest size, the label whole, the ellipsis
        // where the text was cut.
        ++shortened;
        EXPECT_NEAR(span.size, 6, 0.01) << what;
        ASSERT_LT(g.size(), expected_glyphs + 1) << what;
        ASSERT_GT(g.size(), label) << what;
        for (size_t k = 0; k < label; ++k) EXPECT_EQ(g[k].c, std::string(1, shown[i].label[k])) << what;
        EXPECT_EQ((shown[i].keeps_end ? g[label] : g.back()).c, ellipsis) << what;
        if (shown[i].keeps_end) {
          // The path's last bytes, which name the file, are shown.
          const std::string& p = shown[i].text;
          const std::string tail = p.substr(p.size() - 3);
          for (size_t k = 0; k < 3; ++k) {
            const unsigned char c = static_cast<unsigned char>(tail[k]);
            if (c >= 'A' && c <= 'z' && c != '\\' && c != '`') {
              EXPECT_EQ(g[g.size() - 3 + k].c, std::string(1, tail[k])) << what;
            }
          }
        }
        // A shortened text fills its cell: another glyph would not have fitted.
        const double room = i == 4 ? box.right - box.left : box.right - layout.items[i].x;
        EXPECT_GT(width, room - 2 - 1.02 * 6) << what;
      }
    }
    // The lengths reach past what fits at 10 points and past what fits at 6.
    EXPECT_GT(shrunk, 10u);
    EXPECT_GT(shortened, 5u);
  }
}

}  // namespace
