/*
 * Turns raw input bytes into answers and formats the lines a run prints. Prompt and Closing write
 * their text and then block in LineReader, whose two flags carry the line-end and end-of-input
 * state from one read to the next. ProgressAfter prints only when CrossesTenth says so.
 */
#include "console.h"

#include <string>

namespace {

constexpr int kEndOfInputByte = 26;

unsigned DecimalDigits(std::uint64_t n) {
    unsigned digits = 1;
    while (n >= 10) {
        n /= 10;
        ++digits;
    }
    return digits;
}

}  // namespace

std::string LineReader::ReadLine() {
    std::string line;
    while (!ended_) {
        int c = in_.get();
        // The flag covers just the one byte after a CR, so CR LF ends one line while CR LF LF ends
        // two.
        bool afterCarriageReturn = skipLineFeed_;
        skipLineFeed_ = false;
        if (c == std::char_traits<char>::eof() || c == kEndOfInputByte) {
            ended_ = true;
        } else if (c == '\n' && afterCarriageReturn) {
            continue;  // second half of a CR LF line end
        } else if (c == '\r') {
            skipLineFeed_ = true;
            break;
        } else if (c == '\n') {
            break;
        } else {
            line += static_cast<char>(c);
        }
    }
    return line;
}

std::string ProgressLine(std::uint64_t done, std::uint64_t total, std::string_view verb) {
    std::string count = std::to_string(done) + "/" + std::to_string(total);
    // For 25 of 250 the width is 2 * 3 + 1 = 7, so "25/250" gets one leading space.
    std::size_t width = 2 * DecimalDigits(total) + 1;
    std::string line(width > count.size() ? width - count.size() : 0, ' ');
    line += count;
    line += verb;
    return line;
}

bool CrossesTenth(std::uint64_t index, std::uint64_t total) {
    // total must not be zero. With 25 entries, index 1 gives 0 and 0 (no line), index 2 gives 0
    // and 1 (a line).
    return 10 * index / total != 10 * (index + 1) / total;
}

void ConsoleDialogue::WriteLine(std::string_view text) {
    out_ << text << "\r\n";
    out_.flush();
}

void ConsoleDialogue::Banner(std::string_view title, std::string_view date) {
    WriteLine(title);
    WriteLine("by Tellvarn");
    WriteLine(date);
    WriteLine();
}

std::string ConsoleDialogue::Prompt(std::initializer_list<std::string_view> lines) {
    for (std::string_view line : lines) WriteLine(line);
    WriteLine();
    return reader_.ReadLine();
}

void ConsoleDialogue::Closing() {
    WriteLine();
    WriteLine("Press [Enter] to quit.");
    reader_.ReadLine();
}

void ConsoleDialogue::ProgressAfter(std::uint64_t index, std::uint64_t total, std::string_view verb) {
    if (CrossesTenth(index, total)) WriteLine(ProgressLine(index + 1, total, verb));
}
