// The plain rules and the body scanner the harnesses check against.
#include "fuzz_support.h"

#include <cstdint>
#include <cstdio>

#include "layout/geometry.h"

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
// hold "(", ")" and "\" only escaped, hold no line-end byte and be followed
// by " show"; every line must end in carriage return + line feed.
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
        if (s == '\r' || s == '\n') return fail("line end inside a string"), scan;
        if (s == '\t' || s == '\f' || s == '\x1a') return fail("tab, form feed or 0x1A in a string"), scan;
        if (s == '\\') {
          if (i + 1 >= body.size()) return fail("backslash at the end"), scan;
          char e = body[i + 1];
          if (e != '(' && e != ')' && e != '\\') return fail("backslash before an ordinary byte"), scan;
          scan.shown_text += e;
          i += 2;
          continue;
        }
        scan.shown_text += s;
        ++i;
      }
      ++i;  // the closing parenthesis
      if (body.substr(i, 5) != " show") fail("a string not followed by show");
      continue;
    }
    if (c == ')') return fail("unbalanced )"), scan;
    if (c == '\n' && (i == 0 || body[i - 1] != '\r')) return fail("line feed without carriage return"), scan;
    if (c == '\r' && (i + 1 >= body.size() || body[i + 1] != '\n'))
      return fail("carriage return without line feed"), scan;
    if (body.substr(i, 8) == "showpage") {
      ++scan.showpages;
      i += 8;
      continue;
    }
    ++i;
  }
  return scan;
}

// The body's rules, one byte at a time, with no shortcuts.
std::string reference_body(std::string_view text, const print_options& opt) {
  const page_frame& frame = frame_for(opt);
  const float first_baseline = static_cast<uint16_t>(frame.top - opt.fontsize);
  const double step = opt.fontsize * 1.05;
  std::string out = "0 /cpage exch def /str 6 string def Pagesetup\n(";
  out.reserve(2 * text.size() + 64);
  unsigned char_count = 1;
  float y = first_baseline;
  uint64_t hpos = 0;
  bool crlf_flag = false;
  int last = -1;
  for (char c : text) {
    switch (c) {
      case '\t': {
        size_t n = opt.tab_width - hpos % opt.tab_width;
        out.append(n, ' ');
        hpos += n;
        break;
      }
      case '\n':
      case '\r':
        out += ") show\n";
        y = static_cast<float>(static_cast<double>(y) - step);
        if (y > frame.bottom) {
          char line[64];
          std::snprintf(line, sizeof line, "%u %4.2f moveto\n(", unsigned{frame.left_margin},
                        static_cast<double>(y));
          out += line;
          crlf_flag = false;
        } else {
          out += "showpage Pagesetup\n(";
          y = first_baseline;
          crlf_flag = true;
        }
        char_count = 1;
        hpos = 0;
        break;
      case '\f':
        if (opt.kill_formfeeds) break;
        if ((last == '\n' || last == '\r') && crlf_flag) break;
        out += ") show\nshowpage Pagesetup\n(";
        y = first_baseline;
        char_count = 1;
        break;
      case '(':
      case ')':
      case '\\':
        out += '\\';
        out += c;
        char_count += 2;
        hpos += 1;
        break;
      default:
        out += c;
        char_count += 1;
        hpos += 1;
    }
    last = static_cast<unsigned char>(c);
    if (char_count >= 100) {
      char_count = 0;
      out += ") show\n(";
    }
  }
  out += ") show showpage Pagesetup\n";
  std::string crlf;
  crlf.reserve(out.size() + out.size() / 8 + 2);
  for (char c : out) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  return crlf + '\x04';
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

