// The plain rules and the body scanner the harnesses check against.
#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>

#include <algorithm>

#include "layout/geometry.h"
#include "text/characters.h"

// The bytes a text input delivers for a file's raw bytes: everything from the
// first 0x1A on is gone, and carriage return + line feed is one line feed.
std::string text_mode_bytes(std::string_view raw) {
  raw = raw.substr(0, raw.find('\x1a'));
  std::string text;
  text.reserve(raw.size());
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') continue;
    text += raw[i];
  }
  return text;
}


// Walks the body bytes: string literals must be closed on the line they open,
// hold "(", ")" and "\" only escaped, hold no control byte (those are written
// as a backslash and three octal digits) and be followed by " show"; every
// line must end in carriage return + line feed.
body_scan scan_body(std::string_view body) {
  body_scan scan;
  size_t i = 0;
  auto fail = [&](const char* what) {
    if (scan.problem.empty()) scan.problem = std::string(what) + " at byte " + std::to_string(i);
  };
  while (i < body.size() && scan.problem.empty()) {
    char c = body[i];
    if (c == '(') {
      ++scan.strings;
      ++i;
      for (;;) {
        if (i >= body.size()) return fail("unclosed string"), scan;
        char s = body[i];
        if (s == ')') break;
        if (s == '(') return fail("unescaped ( inside a string"), scan;
        const unsigned char u = static_cast<unsigned char>(s);
        if (u < 0x20 || u == 0x7F) return fail("a control byte inside a string"), scan;
        if (s == '\\') {
          if (i + 1 >= body.size()) return fail("backslash at the end"), scan;
          char e = body[i + 1];
          if (e >= '0' && e <= '3') {
            if (i + 3 >= body.size() || body[i + 2] < '0' || body[i + 2] > '7' ||
                body[i + 3] < '0' || body[i + 3] > '7') {
              return fail("an octal escape without three digits"), scan;
            }
            const int value = (e - '0') * 64 + (body[i + 2] - '0') * 8 + (body[i + 3] - '0');
            if (value >= 0x20 && value != 0x7F) return fail("an octal escape of a plain byte"), scan;
            scan.shown_text += static_cast<char>(value);
            i += 4;
            continue;
          }
          if (e != '(' && e != ')' && e != '\\') return fail("backslash before an ordinary byte"), scan;
          scan.shown_text += e;
          i += 2;
          continue;
        }
        scan.shown_text += s;
        ++i;
      }
      ++i;  // the closing parenthesis
      if (body.substr(i, 5) != " show" && body.substr(i, 7) != " zvdraw") {
        fail("a string not followed by show or zvdraw");
      }
      continue;
    }
    if (c == ')') return fail("unbalanced )"), scan;
    if (c == '\n' && (i == 0 || body[i - 1] != '\r')) return fail("line feed without carriage return"), scan;
    if (c == '\r' && (i + 1 >= body.size() || body[i + 1] != '\n'))
      return fail("carriage return without line feed"), scan;
    if (body.substr(i, 8) == "%%Page: ") {
      ++scan.page_comments;
      i += 8;
      continue;
    }
    if (body.substr(i, 8) == "showpage") {
      ++scan.showpages;
      i += 8;
      continue;
    }
    ++i;
  }
  return scan;
}

// The body's rules, one character at a time, with no shortcuts.
std::string reference_body(std::string_view text, const print_options& opt,
                           const char_fonts& fonts) {
  const page_frame& frame = frame_for(opt);
  const float first_baseline = static_cast<uint16_t>(frame.top - opt.fontsize);
  const double step = opt.fontsize * 1.05;
  // Columns of 0.6 em from the left margin to the frame's right edge.
  const uint64_t columns =
      opt.wrap_lines ? std::max<uint64_t>(1, (frame.right - frame.left_margin) * 10 / (6 * opt.fontsize))
                     : UINT64_MAX;
  std::string out;
  out.reserve(2 * text.size() + 64);
  uint64_t pages = 0;
  bool page_open = false;
  unsigned char_count = 1;
  float y = first_baseline;
  uint64_t hpos = 0;
  bool crlf_flag = false;
  bool drawn = false;  // the open string is one of drawn characters
  bool empty = true;   // nothing written into the open string yet
  int last = -1;

  auto begin_page = [&] {
    ++pages;
    out += "%%Page: " + std::to_string(pages) + " " + std::to_string(pages) + "\n" +
           std::to_string(pages - 1) + " /cpage exch def Pagesetup\n(";
    page_open = true;
    drawn = false;
    empty = true;
  };
  auto close = [&] {
    out += drawn ? ") zvdraw" : ") show";
    drawn = false;
  };
  // A new string after `units` bytes written for the line.
  auto reopen = [&](unsigned units) {
    empty = true;
    if (char_count + units + 2 >= 100) {
      out += "\n(";
      char_count = 0;
    } else {
      out += " (";
      char_count += units + 2;
    }
  };
  auto to_text = [&] {
    if (drawn) {
      close();
      reopen(8);
    }
  };
  auto split_if_full = [&] {
    if (char_count >= 100) {
      close();
      out += "\n(";
      char_count = 0;
      empty = true;
    }
  };
  // A line end of the source, or a wrap. True when it completes the page.
  auto end_line = [&] {
    close();
    char_count = 1;
    hpos = 0;
    empty = true;
    y = static_cast<float>(static_cast<double>(y) - step);
    if (y > frame.bottom) {
      char line[64];
      std::snprintf(line, sizeof line, "\n%u %4.2f moveto\n(", unsigned{frame.left_margin},
                    static_cast<double>(y));
      out += line;
      return false;
    }
    out += "\nshowpage\n";
    page_open = false;
    y = first_baseline;
    return true;
  };
  auto column = [&] {
    if (hpos >= columns) {
      end_line();
      if (!page_open) begin_page();
    }
    hpos += 1;
  };
  auto plain = [&](const std::string& bytes, unsigned units) {
    column();
    to_text();
    out += bytes;
    empty = false;
    char_count += units;
    split_if_full();
  };

  begin_page();
  const auto* const bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    const unsigned char u = bytes[i];
    if (opt.charset != char_set::raw && u >= 0x80) {
      char32_t code_point;
      if (opt.charset == char_set::utf8) {
        const utf8_char c = decode_utf8(bytes + i, text.size() - i, false);
        code_point = c.code_point;
        i += c.length;
      } else {
        code_point = opt.charset == char_set::cp437 ? cp437_char(u) : latin1_char(u);
        i += 1;
      }
      last = bytes[i - 1];
      if (!page_open) begin_page();
      const printed_char p = print_form(code_point);
      if ((p.form == char_form::latin && !fonts.latin_body) ||
          (p.form == char_form::drawn && !fonts.drawn.any())) {
        plain("?", 1);
      } else if (p.form == char_form::latin) {
        plain(std::string(1, static_cast<char>(p.code)), 1);
      } else if (p.form == char_form::named) {
        column();
        const unsigned closer = drawn ? 8 : 6;
        close();
        const std::string piece = " /" + std::string(glyph_name(p.glyph)) + " glyphshow";
        out += piece;
        reopen(closer + static_cast<unsigned>(piece.size()));
      } else {
        column();
        if (!drawn) {
          if (!empty) {
            close();
            reopen(6);
          }
          drawn = true;
        }
        // Like any other 0x7F in a string, the drawn font's code 0x7F is
        // written as an octal escape.
        if (p.code == 0x7F) {
          out += "\\177";
          char_count += 4;
        } else {
          out += static_cast<char>(p.code);
          char_count += 1;
        }
        empty = false;
        split_if_full();
      }
      continue;
    }
    const char c = static_cast<char>(u);
    ++i;
    const bool dropped = c == '\f' && (opt.kill_formfeeds || ((last == '\n' || last == '\r') && crlf_flag));
    if (!dropped && !page_open) begin_page();
    switch (c) {
      case '\t': {
        if (hpos >= columns) {
          end_line();
          if (!page_open) begin_page();
        }
        const uint64_t n = std::min<uint64_t>(opt.tab_width - hpos % opt.tab_width, columns - hpos);
        to_text();
        out.append(n, ' ');
        hpos += n;
        empty = false;
        break;
      }
      case '\n':
      case '\r':
        crlf_flag = end_line();
        break;
      case '\f':
        if (dropped) break;
        close();
        out += "\nshowpage\n";
        page_open = false;
        y = first_baseline;
        char_count = 1;
        break;
      case '(':
      case ')':
      case '\\':
        plain(std::string{'\\', c}, 2);
        break;
      default:
        if (u < 0x20 || u == 0x7F) {
          char octal[8];
          std::snprintf(octal, sizeof octal, "\\%03o", unsigned{u});
          plain(octal, 4);
        } else {
          plain(std::string(1, c), 1);
        }
    }
    last = u;
  }
  if (page_open) {
    close();
    out += " showpage\n";
  }
  out += "%%Trailer\n";
  if (opt.quick_mode) out += "%%Pages: " + std::to_string(pages) + "\n";
  out += "%%EOF\n";
  std::string crlf;
  crlf.reserve(out.size() + out.size() / 8 + 2);
  for (char c : out) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf + '\x04';
}

// Checks what a DSC reader and a printer channel see in a whole job: one
// end-of-job byte, last; the header's comments in order; "%%Page:" ordinals
// 1 to N matching "%%Pages:"; and no line that starts with "%%" but the
// program's own comments (the title artwork, the user's own document between
// its begin and end comments, aside).
std::string check_job_structure(std::string_view job) {
  if (job.empty() || job.back() != '\x04') return "the job does not end with 0x04";
  if (job.find('\x04') != job.size() - 1) return "a 0x04 byte before the end of the job";
  const std::string_view text = job.substr(0, job.size() - 1);
  static constexpr std::string_view own[] = {
      "%%Title: (", "%%Creator: ZORVEL ", "%%Pages: ", "%%BoundingBox: 0 0 595 842",
      "%%DocumentMedia: A4 595 842 0 () ()", "%%EndComments", "%%BeginProlog",
      "%%BeginDocument: titlebox", "%%EndDocument", "%%EndProlog", "%%Page: ", "%%Trailer",
      "%%EOF"};
  if (!text.starts_with("%!PS-Adobe-3.0\r\n%%Title: (")) return "the header does not begin the job";
  // The artwork: from the program's begin comment to the last end comment
  // before the end of the prolog. The artwork may hold any comment itself,
  // "%%EndProlog" too: the program's end of the prolog is the one that
  // follows its last definition, and no text after it starts a line so.
  size_t artwork_begin = text.find("\r\n%%BeginDocument: titlebox\r\n");
  size_t artwork_end = std::string_view::npos;
  if (artwork_begin != std::string_view::npos) {
    artwork_begin += 2;
    artwork_end = text.rfind("\r\n%%EndDocument\r\n",
                             text.rfind("\r\n/str 6 string def\r\n%%EndProlog\r\n"));
    if (artwork_end == std::string_view::npos || artwork_end < artwork_begin) {
      return "the artwork document is not closed";
    }
    artwork_end += 2;
  }
  uint64_t pages_said = 0, trailer_pages = 0, page_comments = 0;
  bool pages_atend = false, seen_eof = false;
  size_t at = 0;
  while (at < text.size()) {
    if (at > artwork_begin && at <= artwork_end) at = artwork_end;  // the user's own text
    size_t end = text.find("\r\n", at);
    if (end == std::string_view::npos) return "a line without CR LF at the end of the job";
    const std::string_view line = text.substr(at, end - at);
    at = end + 2;
    if (seen_eof) return "text after %%EOF";
    if (!line.starts_with("%%")) continue;
    bool known = false;
    for (std::string_view comment : own) known = known || line.starts_with(comment);
    if (!known) return "a line starts with %% that the program did not write: " + std::string(line);
    if (line.starts_with("%%Pages: ")) {
      const std::string_view value = line.substr(9);
      if (value == "(atend)") {
        pages_atend = true;
      } else if (page_comments == 0 && !pages_atend) {
        pages_said = std::stoull(std::string(value));
      } else {
        trailer_pages = std::stoull(std::string(value));
      }
    }
    if (line.starts_with("%%Page: ")) {
      ++page_comments;
      const std::string n = std::to_string(page_comments);
      if (line != "%%Page: " + n + " " + n) return "a %%Page: comment out of order: " + std::string(line);
    }
    if (line == "%%EOF") seen_eof = true;
  }
  if (!seen_eof) return "no %%EOF";
  const uint64_t total = pages_atend ? trailer_pages : pages_said;
  if (total != page_comments) return "%%Pages: differs from the pages the job holds";
  return "";
}

// The source's bytes that must be visible on the page: all but the ones that
// only place text (tab, line end, form feed) and blanks.
std::string printable_bytes(std::string_view text) {
  std::string kept;
  kept.reserve(text.size());
  for (char c : text) {
    if (c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != ' ') kept += c;
  }
  return kept;
}

