#pragma once
// The console dialogue both programs share: a banner, a prompt answered with Enter before any
// file is touched, status lines, progress lines after every tenth of the entries, and a
// closing prompt. Output lines end with CR LF.

#include <cstdint>
#include <initializer_list>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>

// Reads lines from standard input. A line ends at CR (an LF right after it belongs to the line
// end) or at an LF alone. The end of input ends a read at once and is no error; a byte 26
// (Ctrl+Z) counts as the end of input, and every later read returns at once with nothing.
class LineReader {
public:
    explicit LineReader(std::istream& in) : in_(in) {}
    std::string ReadLine();

private:
    std::istream& in_;
    bool ended_ = false;
    bool skipLineFeed_ = false;  // the last line ended at a CR
};

// One progress line for entry d of n: "d/n" right-aligned in 2 x digits(n) + 1 columns, then
// the verb.
std::string ProgressLine(std::uint64_t done, std::uint64_t total, std::string_view verb);

// Whether finishing the entry of 0-based index i of n crosses a tenth of the work.
bool CrossesTenth(std::uint64_t index, std::uint64_t total);

class ConsoleDialogue {
public:
    ConsoleDialogue(std::istream& in, std::ostream& out) : reader_(in), out_(out) {}

    void WriteLine(std::string_view text = {});
    // Title, "by Tellvarn", date, empty line.
    void Banner(std::string_view title, std::string_view date);
    // The prompt lines, an empty line, then the answer.
    std::string Prompt(std::initializer_list<std::string_view> lines);
    // Empty line, "Press [Enter] to quit.", then waits for a line.
    void Closing();
    // Called after the entry of 0-based index i of n is finished.
    void ProgressAfter(std::uint64_t index, std::uint64_t total, std::string_view verb);

private:
    LineReader reader_;
    std::ostream& out_;
};
