#pragma once
// The fixed console texts of both programs, for whole-output expectations.

#include <string>

// Each program's banner, then its prompt; lines about the game's palette come between them.
inline const std::string kUnpackBanner = "Zerin Unpacker 0.1c\r\nby Tellvarn\r\nMay 25, 2013\r\n\r\n";
inline const std::string kUnpackPrompt =
    "Press [Enter] to start extraction.\r\n"
    "Entering \"raw\" will extract only raw files instead of converted files.\r\n\r\n";
inline const std::string kUnpackStart = kUnpackBanner + kUnpackPrompt;

inline const std::string kRepackBanner = "Zerin RePacker 0.1e\r\nby Tellvarn\r\nMay 27, 2013\r\n\r\n";
inline const std::string kRepackPrompt = "Press [Enter] to start repacking.\r\n\r\n";
inline const std::string kRepackStart = kRepackBanner + kRepackPrompt;

inline const std::string kClosing = "\r\nPress [Enter] to quit.\r\n";

// The repacker's list lines when only the named lists exist.
inline std::string ListLines(std::initializer_list<std::string> found) {
    static const char* types[] = {"MIF", "VOC", "XMI", "XFM", "CFA", "DFA", "CIF", "RMD", "INF", "SET", "IMG"};
    std::string report;
    for (const char* type : types) {
        bool isFound = false;
        for (const std::string& name : found) isFound = isFound || name == type;
        report += std::string(type) + (isFound ? "-List found!\r\n" : "-List not found!\r\n");
    }
    return report;
}

// The list lines and the empty line after them, when the run goes on.
inline std::string ListReport(std::initializer_list<std::string> found) { return ListLines(found) + "\r\n"; }

// What the repacker prints when it finds no list at all, before its closing.
inline const std::string kNoLists =
    ListLines({}) + "ERROR: no lists found under GLOBAL; GLOBAL.BSA is left as it is.\r\n";
