// How fast browsebsa's document opens an archive and gives the list its entries: the time to
// open (the directory read, the palettes chosen) and to list every entry in archive order and
// sorted by name, the work the window does before it first draws its list.
//   browse_open ARCHIVE
#include <chrono>
#include <cstdio>

#include "archive_document.h"

namespace {

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: browse_open ARCHIVE\n");
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    Result<std::unique_ptr<ArchiveDocument>> opened = ArchiveDocument::Open(argv[1]);
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.problem.c_str());
        return 1;
    }
    const ArchiveDocument& document = **opened.value;
    const double open = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    const std::size_t listed = ListedEntries(document, "", SortColumn::kArchiveOrder, false).size();
    const double list = MillisecondsSince(start);
    start = std::chrono::steady_clock::now();
    ListedEntries(document, "", SortColumn::kName, false);
    const double sorted = MillisecondsSince(start);
    std::printf("%zu entries: open %.1f ms, list %.1f ms, sorted by name %.1f ms\n", listed, open, list, sorted);
    return 0;
}
