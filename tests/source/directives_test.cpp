// The directive scan: "$TITLE:", "$DOCNUM:" and "$MSG:" near a source's start,
// searched over sources held in memory.
#include "source/directives.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_stream.h"

namespace {

struct texts {
  std::string title;
  std::string docnum;
  std::string message;
};

bool operator==(const texts& a, const texts& b) {
  return a.title == b.title && a.docnum == b.docnum && a.message == b.message;
}

std::ostream& operator<<(std::ostream& os, const texts& t) {
  return os << "{title \"" << t.title << "\", docnum \"" << t.docnum << "\", message \""
            << t.message << "\"}";
}

// What the three texts hold before each scan.
const texts before{"old title", "old doc", "old message"};

// Starting from `before` means any field that is still old shows that its directive was not
// applied. The call takes title, message and docnum in that order, not in field order.
texts scan(std::string_view source) {
  texts t = before;
  text_input in;
  in.open_memory(source);
  search_for_tokens(in, t.title, t.message, t.docnum);
  return t;
}

std::string repeat(std::string_view piece, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// get returns a negative value at the end of the text, which ends the loop.
std::string read_all(text_input& in) {
  std::string text;
  for (int c = in.get(); c >= 0; c = in.get()) text += static_cast<char>(c);
  return text;
}

struct directive_case {
  const char* what;
  std::string source;
  texts expected;
};

TEST(SearchForTokens, AppliesTheFirstOccurrenceOfEachDirective) {
  // Among the cases: an empty value keeps the old text and stops later occurrences of that
  // directive from being used. The first zero byte ends the scan, so only directives closed before
  // it apply. 0x1A ends the text. CR LF is read as one line feed.
  const directive_case cases[] = {
      {"no directives", "just text\n$ and dollars $\n", before},
      {"all three", "$TITLE:Report$ $DOCNUM:A-17$ $MSG:Draft only$\n",
       {"Report", "A-17", "Draft only"}},
      {"in any order in the text", "$MSG:m$ $DOCNUM:d$ $TITLE:t$", {"t", "d", "m"}},
      {"adjacent: the closing $ opens the next directive", "$TITLE:Year end$DOCNUM:17$",
       {"Year end", "17", "old message"}},
      {"a directive inside another's value", "$TITLE: A $MSG: B $",
       {" A ", "old doc", " B "}},
      {"nothing trimmed", "$DOCNUM:\t 42 \n$", {"old title", "\t 42 \n", "old message"}},
      {"value over a line end", "$MSG:first\nsecond$", {"old title", "old doc", "first\nsecond"}},
      {"value over a CR LF line end holds one line feed", "$MSG:first\r\nsecond$",
       {"old title", "old doc", "first\nsecond"}},
      {"bare carriage return stays in the value", "$MSG:a\rb$",
       {"old title", "old doc", "a\rb"}},
      {"later occurrence ignored", "$TITLE:one$ $TITLE:two$", {"one", "old doc", "old message"}},
      {"empty value keeps the old text", "$TITLE:$", before},
      {"empty value: a later occurrence is not used either", "$TITLE:$ $TITLE:later$\n",
       before},
      {"empty value of one, others still apply", "$DOCNUM:$MSG:m$",
       {"old title", "old doc", "m"}},
      {"no closing $", "$TITLE:never closed\n", before},
      {"no closing $ after the last directive", "$DOCNUM:5$ $MSG:open", {"old title", "5",
                                                                          "old message"}},
      {"lower case is no directive", "$title:x$ $Docnum:y$ $msg:z$", before},
      {"no colon, no directive", "$TITLE x$", before},
      {"zero byte before a directive hides it", std::string("a\0$TITLE:x$", 11), before},
      {"zero byte inside the value hides its $", std::string("$TITLE:a\0b$", 11), before},
      {"zero byte after a directive", std::string("$TITLE:x$\0$MSG:y$", 17),
       {"x", "old doc", "old message"}},
      {"0x1A ends the text", "ab\x1A$TITLE:x$", before},
      {"0x1A inside a value", "$TITLE:ab\x1A" "c$", before},
      {"special bytes kept as typed", "$TITLE:a(b)\\c$$MSG:%s %u\x01\xE9$",
       {"a(b)\\c", "old doc", "%s %u\x01\xE9"}},
  };
  // Each case scans its own fresh stream, and `what` names the case when it fails.
  for (const directive_case& c : cases) EXPECT_EQ(scan(c.source), c.expected) << c.what;
}

TEST(SearchForTokens, SearchesOnlyTheFirst2048TranslatedBytes) {
  const std::string directive = "$TITLE:x$";  // 9 bytes
  const texts found{"x", "old doc", "old message"};
  // Worked lengths: 2039 dots plus the 9-byte directive put the closing $ at byte 2048, which is
  // found. One dot more puts it at byte 2049, which is not. With 2044 dots the directive starts
  // inside the region but closes outside it. In the CR LF cases, 700 pairs count as 1400 bytes,
  // and 1400 + 639 + 9 = 2048. With bare carriage returns, 1019 + 1020 + 9 = 2048, so each CR
  // counts as one byte and is kept.
  const directive_case cases[] = {
      {"closing $ is byte 2048", std::string(2048 - 9, '.') + directive, found},
      {"closing $ is byte 2049", std::string(2048 - 8, '.') + directive, before},
      {"directive cut by the end of the region", std::string(2048 - 4, '.') + directive,
       before},
      {"directive wholly past the region", std::string(3000, '.') + directive, before},
      // 700 lines "a" CR LF are 2100 raw bytes but 1400 translated ones.
      {"CR LF pairs count as one byte", repeat("a\r\n", 700) + std::string(639, '.') + directive,
       found},
      {"CR LF pairs count as one byte, one too many",
       repeat("a\r\n", 700) + std::string(640, '.') + directive, before},
      {"a bare carriage return is one byte",
       std::string(1019, '\r') + std::string(1020, '.') + directive, found},
      {"a bare carriage return is one byte, one too many",
       std::string(1020, '\r') + std::string(1020, '.') + directive, before},
  };
  for (const directive_case& c : cases) EXPECT_EQ(scan(c.source), c.expected) << c.what;
}

TEST(SearchForTokens, CutsLongValuesToTheirTexts) {
  // 300 bytes exceed every limit: the title and number are cut to 39 bytes and the message to 253.
  const std::string long_value(300, 'v');
  texts t = scan("$TITLE:" + long_value + "$DOCNUM:" + long_value + "$MSG:" + long_value + "$");
  EXPECT_EQ(t.title, std::string(39, 'v'));
  EXPECT_EQ(t.docnum, std::string(39, 'v'));
  EXPECT_EQ(t.message, std::string(253, 'v'));

  // Values that just fit are kept whole.
  t = scan("$TITLE:" + std::string(39, 't') + "$DOCNUM:" + std::string(39, 'd') + "$MSG:" +
           std::string(253, 'm') + "$");
  EXPECT_EQ(t.title, std::string(39, 't'));
  EXPECT_EQ(t.docnum, std::string(39, 'd'));
  EXPECT_EQ(t.message, std::string(253, 'm'));

  // A value that fills the region up to its closing $.
  const std::string big(2048 - 6, 'b');
  // "$MSG:" (5 bytes), 2042 b's and the closing $ make exactly 2048 bytes, so the directive is
  // found and its value is then cut to 253 bytes.
  t = scan("$MSG:" + big + "$");
  EXPECT_EQ(t.message, std::string(253, 'b'));
}

TEST(SearchForTokens, RewindsTheSource) {
  // The sources cover an empty text, a text past the 2048-byte region, text after 0x1A and a
  // leading zero byte, so the rewind is checked however the scan stopped.
  const std::string sources[] = {
      "",
      "$TITLE:t$ rest of the text\n",
      "a\r\nb\x1A" "hidden",
      std::string(5000, 'z') + "\nend",
      std::string("\0$MSG:m$", 8),
  };
  for (const std::string& source : sources) {
    texts t = before;
    text_input in;
    in.open_memory(source);
    search_for_tokens(in, t.title, t.message, t.docnum);
    // The expected text follows the stream's translation: it stops at 0x1A and the first CR LF
    // becomes a single line feed. One erase is enough because no source holds more than one CR LF
    // pair.
    std::string expected = source;
    if (size_t cut = expected.find('\x1A'); cut != std::string::npos) expected.resize(cut);
    if (size_t crlf = expected.find("\r\n"); crlf != std::string::npos) expected.erase(crlf, 1);
    EXPECT_EQ(read_all(in), expected) << source.substr(0, 20);
  }
}

TEST(SearchForTokens, ReadFailureUsesWhatWasRead) {
  // Reading fails after the first 12 raw bytes; the title before that is
  // found, the message after it is not, and the stream is rewound.
  const std::string source = "$TITLE:ok$. $MSG:beyond the failure$";
  texts t = before;
  text_input in;
  // The second argument makes reading fail after 12 raw bytes; "$TITLE:ok$. " is exactly those 12.
  in.open_memory(source, 12);
  search_for_tokens(in, t.title, t.message, t.docnum);
  EXPECT_EQ(t, (texts{"ok", "old doc", "old message"}));
  // The first byte read is the source's first byte.
  EXPECT_EQ(in.get(), '$');
}

}  // namespace
