// Side files: what the writer puts down, what the reader takes, and how it says what is wrong.

#include "side_file.h"

#include <gtest/gtest.h>

#include <string>

#include "failure.h"
#include "failure_text.h"

namespace {

// Each char becomes one byte, so an escape such as \xEF arrives as 0xEF even where char is signed.
Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

// The whole output is compared as one string, so it fixes the order of the lines (that of the
// calls), the single space after each colon and the CR LF after the last line too.
TEST(SideFile, WrittenAsKeyAndValueLinesWithCrLf) {
    SideFileWriter writer;
    writer.Comment("RAT1.CFA, an animation");
    writer.Put("format", "CFA");
    writer.Put("frame 3", 640);
    // The third argument is the least number of hex digits: 0x2A in 4 digits is written 0x002A.
    writer.PutHex("flags", 0x2A, 4);
    writer.PutBytes("unknown", Bytes{0x00, 0xAB});
    // No bytes are written as the word "none", which HexBytes reads back as an empty list in the
    // next test.
    writer.PutBytes("tail", Bytes{});
    EXPECT_EQ(std::string(writer.bytes().begin(), writer.bytes().end()),
              "; RAT1.CFA, an animation\r\nformat: CFA\r\nframe 3: 640\r\nflags: 0x002A\r\nunknown: 00 AB\r\ntail: none\r\n");
}

TEST(SideFile, ReadWithAnyLineEndsCommentsAndSpaces) {
    // The text mixes LF, CR LF and lone CR. The CR right after the first CR LF makes an empty
    // line, which is skipped like the comment.
    SideFile file(Text("; a comment\nformat:  CFA  \r\n\r  frame 3 : 0x10\rbytes: 00 ab FF\r\nnone: none\n"
                       "colon: a: b\nsize: 64 x 80\nat:0x10,7"),
                  "X.TXT");
    // Keys come in file order, with outer spaces trimmed and the inner one of "frame 3" kept.
    EXPECT_EQ(file.Keys(), (std::vector<std::string>{"format", "frame 3", "bytes", "none", "colon", "size", "at"}));
    EXPECT_EQ(file.NumberPair("size", 'x', 65535), (std::array<std::uint64_t, 2>{64, 80}));
    EXPECT_EQ(file.NumberPair("at", ',', 65535), (std::array<std::uint64_t, 2>{16, 7}));
    EXPECT_EQ(file.Text("format"), "CFA");
    // The limit is inclusive: 0x10 is 16, exactly the largest value allowed here.
    EXPECT_EQ(file.Number("frame 3", 16), 16u);
    EXPECT_EQ(file.HexBytes("bytes"), (Bytes{0x00, 0xAB, 0xFF}));
    EXPECT_EQ(file.HexBytes("none"), Bytes{});
    // Only the first colon divides key from value.
    EXPECT_EQ(file.Text("colon"), "a: b");
    EXPECT_FALSE(file.Has("frames"));
}

// Notepad and other editors save UTF-8 with a byte-order mark (EF BB BF): before the first line
// it is no part of the text, and the lines are counted as without it.
TEST(SideFile, ReadWithoutAByteOrderMark) {
    // This comment holds a colon on purpose: with the mark left in front of the semicolon, the
    // line would pass for a key and show up in Keys.
    const SideFile commented(Text("\xEF\xBB\xBF; unpackbsa wrote this: keys follow\r\nformat: CFA\r\nwidth: x\r\n"), "X.TXT");
    EXPECT_EQ(commented.Keys(), (std::vector<std::string>{"format", "width"}));
    EXPECT_EQ(ErrorOf([&] { commented.Number("width", 9); }),
              "EInputError: The side file X.TXT, line 3 (width): \"x\" is not a whole number from 0 to 9");
    // The literal is split because a hex escape takes in every hex digit that follows, and the "f"
    // of "format" is one.
    const SideFile plain(Text("\xEF\xBB\xBF" "format: CFA\r\n"), "X.TXT");
    EXPECT_EQ(plain.Keys(), std::vector<std::string>{"format"});
    EXPECT_EQ(plain.Text("format"), "CFA");
    // Only at the start: after it, the bytes are the text's own.
    const SideFile later(Text("a: \xEF\xBB\xBF\r\n"), "X.TXT");
    EXPECT_EQ(later.Text("a"), "\xEF\xBB\xBF");
}

TEST(SideFile, SaysWhichFileAndLineIsWrong) {
    // Building this succeeds although its values are bad: a value is checked only when it is read
    // as a number, a pair or bytes.
    const SideFile file(Text("width: 65536\r\nheight: -3\r\nbytes: 0G 11\r\nmany: 99999999999999999999999\r\n"
                             "size: 64 x\r\n"),
                        "G/X.TXT");
    struct Case {
        std::function<void()> action;
        std::string error;
    };
    // The last three cases build the SideFile inside the action, since there the constructor
    // itself throws. "many" is read with the largest 64-bit limit, so a number too big for 64 bits
    // must be refused, not wrapped round.
    const Case cases[] = {
        {[&] { file.Number("width", 65535); },
         "EInputError: The side file G/X.TXT, line 1 (width): \"65536\" is not a whole number from 0 to 65535"},
        {[&] { file.Number("height", 65535); },
         "EInputError: The side file G/X.TXT, line 2 (height): \"-3\" is not a whole number from 0 to 65535"},
        {[&] { file.HexBytes("bytes"); },
         "EInputError: The side file G/X.TXT, line 3 (bytes): \"0G\" is not a byte of two hexadecimal digits"},
        {[&] { file.Number("many", ~std::uint64_t{0}); },
         "EInputError: The side file G/X.TXT, line 4 (many): \"99999999999999999999999\" is not a whole number "
         "from 0 to 18446744073709551615"},
        {[&] { file.NumberPair("size", 'x', 65535); },
         "EInputError: The side file G/X.TXT, line 5 (size): \"64 x\" is not two whole numbers from 0 to 65535 "
         "separated by \"x\""},
        {[&] { file.Text("frames"); }, "EInputError: The side file G/X.TXT: it has no line \"frames: ...\""},
        {[] { SideFile(Text("a: 1\r\nno colon here\r\n"), "Y.TXT"); },
         "EInputError: The side file Y.TXT, line 2: a line must be \"key: value\" or a comment starting with \";\""},
        {[] { SideFile(Text("a: 1\na: 2\n"), "Y.TXT"); }, "EInputError: The side file Y.TXT, line 2 (a): the key is given twice"},
        {[] { SideFile(Text(": 1\n"), "Y.TXT"); },
         "EInputError: The side file Y.TXT, line 1: a line must be \"key: value\" or a comment starting with \";\""},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.action), c.error);
}
