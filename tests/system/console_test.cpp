/*
 * Pins down the console's text byte for byte: how input is cut into lines, how progress is laid
 * out and when it is shown, and a whole dialogue. String streams take the terminal's place, so
 * both sides are exact strings. Layout and the choice of items are tested apart, then together in
 * the dialogue.
 */
#include "console.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<std::string> ReadLines(const std::string& input, int count) {
    std::istringstream in(input);
    LineReader reader(in);
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) lines.push_back(reader.ReadLine());
    return lines;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(LineReader, LineEndsAndEndOfInput) {
    EXPECT_EQ(ReadLines("raw\r\nnext\r\n", 3), (Lines{"raw", "next", ""}));
    // The second CR before d has no LF to join, so it ends an empty line of its own.
    EXPECT_EQ(ReadLines("a\rb\nc\r\rd", 5), (Lines{"a", "b", "c", "", "d"}));
    EXPECT_EQ(ReadLines("a\n\nb", 3), (Lines{"a", "", "b"}));
    // An unfinished last line still counts; after it come empty strings, which look the same as
    // empty lines.
    EXPECT_EQ(ReadLines("raw", 2), (Lines{"raw", ""}));
    EXPECT_EQ(ReadLines("", 2), (Lines{"", ""}));
    // Ctrl+Z ends the input for good, even with more bytes after it.
    EXPECT_EQ(ReadLines("ra\x1aw\r\nmore\r\n", 3), (Lines{"ra", "", ""}));
}

TEST(ProgressLine, FieldIsTwiceTheDigitsPlusOne) {
    EXPECT_EQ(ProgressLine(1, 1, " Files extracted"), "1/1 Files extracted");
    EXPECT_EQ(ProgressLine(1, 10, " Files imported"), " 1/10 Files imported");
    EXPECT_EQ(ProgressLine(10, 10, " Files imported"), "10/10 Files imported");
    // Three digits make a field of 2 * 3 + 1 = 7, so the six characters of 25/250 get one space.
    EXPECT_EQ(ProgressLine(25, 250, " Files extracted"), " 25/250 Files extracted");
    EXPECT_EQ(ProgressLine(250, 250, " Files extracted"), "250/250 Files extracted");
    EXPECT_EQ(ProgressLine(9, 99, " X"), " 9/99 X");
    EXPECT_EQ(ProgressLine(100, 100, " X"), "100/100 X");
    EXPECT_EQ(ProgressLine(1, 100, " X"), "  1/100 X");
}

TEST(ProgressLine, OneLinePerTenthCrossed) {
    auto linesFor = [](std::uint64_t n) {
        std::vector<std::uint64_t> done;
        for (std::uint64_t i = 0; i < n; ++i) {
            if (CrossesTenth(i, n)) done.push_back(i + 1);
        }
        return done;
    };
    EXPECT_EQ(linesFor(1), (std::vector<std::uint64_t>{1}));
    EXPECT_EQ(linesFor(3), (std::vector<std::uint64_t>{1, 2, 3}));
    EXPECT_EQ(linesFor(10), (std::vector<std::uint64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(linesFor(250), (std::vector<std::uint64_t>{25, 50, 75, 100, 125, 150, 175, 200, 225, 250}));
    // Item 4 moves the whole tenths from 30/13 = 2 to 40/13 = 3, but 50/13 is still 3, so item 5
    // gives no line.
    EXPECT_EQ(linesFor(13), (std::vector<std::uint64_t>{2, 3, 4, 6, 7, 8, 10, 11, 12, 13}));
    EXPECT_EQ(linesFor(65535).size(), 10u);
}

TEST(ConsoleDialogue, BannerPromptAndClosing) {
    std::istringstream in("answer\r\n\r\n");
    std::ostringstream out;
    ConsoleDialogue dialogue(in, out);
    dialogue.Banner("Title", "May 1, 2000");
    EXPECT_EQ(dialogue.Prompt({"Press.", "Or type."}), "answer");
    // The index counts from 0, so this is shown as 1/2.
    dialogue.ProgressAfter(0, 2, " Files extracted");
    dialogue.Closing();
    EXPECT_EQ(out.str(),
              "Title\r\nby Tellvarn\r\nMay 1, 2000\r\n\r\nPress.\r\nOr type.\r\n\r\n"
              "1/2 Files extracted\r\n\r\nPress [Enter] to quit.\r\n");
}
