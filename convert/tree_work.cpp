#include "tree_work.h"

#include <set>

#include "failure.h"
#include "files.h"
#include "lookahead.h"
#include "registry.h"
#include "round_trip.h"
#include "tree_files.h"
#include "type_names.h"

namespace {

// How many items of work the report names; it counts the rest.
constexpr std::size_t kNamedWork = 5;

struct ListedLine {
    std::string_view typeName;
    std::string listLine;
};

// Whether the line's files make the entry the archive holds under the line's archive name: the
// file through its transform for a line its converter does not claim, else the entry as the
// repacker makes it (kept bytes included). Files that cannot be made into an entry make none.
bool MakesHeldEntry(const Converter& converter, const WorkTree& tree, const ListedLine& line, const HeldEntry& held,
                    const ConversionContext& context) {
    std::optional<Bytes> entry = held(ArchiveNameOf(MasterLine(line.typeName, line.listLine)));
    if (!entry) return false;
    const DirectoryFiles files(tree, line.typeName);
    try {
        if (!converter.Claims(line.listLine)) {
            std::optional<Bytes> file = files.ReadIfPresent(line.listLine, SIZE_MAX);
            if (!file) return false;
            if (PieceTransform transform = converter.StreamTransform()) transform(*file, 0);
            return *file == *entry;
        }
        PreparedLine prepared = PrepareLine(converter, files, line.listLine, context);
        std::vector<std::string> notes;
        return FinishLine(prepared, converter.NewImportState().get(), notes) == *entry;
    } catch (const Failure&) {
        return false;
    }
}

// What became of the first file that differs from the record.
std::string Changed(const WorkTree& tree, std::string_view typeName, const std::vector<RecordedFile>& now,
                    const std::vector<RecordedFile>& recorded) {
    for (const RecordedFile& file : now) {
        const RecordedFile* before = nullptr;
        for (const RecordedFile& candidate : recorded) {
            if (candidate.name == file.name) before = &candidate;
        }
        if (before != nullptr && *before == file) continue;
        const std::string path = tree.TreeFile(typeName, file.name);
        if (!file.present) return path + " (gone)";
        return path + (before == nullptr || !before->present ? " (new)" : " (edited)");
    }
    return tree.TreeFile(typeName, now.front().name) + " (edited)";
}

// What makes a listed line work, or nothing when it is none.
std::optional<std::string> LineWork(const WorkTree& tree, const std::optional<TreeRecord>& record,
                                    const ListedLine& line, const HeldEntry& held, const ConversionContext& context) {
    const Converter& converter = record && record->raw ? StoredConverter() : *ConverterFor(line.typeName);
    const std::vector<RecordedFile> now = ExamineLineFiles(tree, line.typeName, LineFileNames(converter, line.listLine));
    const RecordedLine* recorded = record ? record->Find(line.typeName, line.listLine) : nullptr;
    if (recorded != nullptr && recorded->files == now) return std::nullopt;
    if (MakesHeldEntry(converter, tree, line, held, context)) return std::nullopt;
    if (!record) return tree.TreeFile(line.typeName, line.listLine) + " (not what GLOBAL.BSA holds)";
    if (recorded == nullptr) return tree.ListFile(line.typeName) + " (line " + line.listLine + " added)";
    return Changed(tree, line.typeName, now, recorded->files);
}

}  // namespace

TreeWork FindTreeWork(const WorkTree& tree, const std::optional<TreeRecord>& record, const HeldEntry& held,
                      const ConversionContext& context) {
    TreeWork work;
    auto add = [&work](std::string item) {
        if (work.first.size() < kNamedWork) work.first.push_back(std::move(item));
        ++work.count;
    };

    std::vector<ListedLine> lines;
    std::set<std::string> listed;  // master lines
    std::set<std::string_view> lists;
    for (std::string_view type : kTypeNames) {
        const std::string path = tree.ListFile(type);
        // A list that is no file (a folder in its place) holds no lines; writing it will fail.
        if (!IsRegularFile(path)) continue;
        lists.insert(type);
        for (std::string& line : ParseList(ReadWholeFile(path))) {
            listed.insert(MasterLine(type, line));
            lines.push_back({type, std::move(line)});
        }
    }

    // Each line's files are read and fingerprinted on the pool, and made where they changed.
    WorkerPool pool;
    using Checks = Lookahead<std::optional<std::string>>;
    Checks checks(pool, lines.size(), [&](std::size_t k) -> std::optional<Checks::Job> {
        const ListedLine& line = lines[k];
        // A line naming no plain file is the repacker's to refuse, and no file of the tree.
        if (!IsPlainFileName(line.listLine)) return std::nullopt;
        return Checks::Job{[&tree, &record, &line, &held, &context] { return LineWork(tree, record, line, held, context); },
                           0};
    }, LookaheadWindow{64, std::uint64_t{1} << 30});
    for (std::size_t k = 0; k < lines.size(); ++k) {
        std::optional<std::optional<std::string>> item = checks.Take(k);
        if (item && *item) add(std::move(**item));
    }

    if (record) {
        std::set<std::string_view> goneLists;
        for (const auto& [masterLine, line] : record->lines) {
            if (listed.contains(masterLine) || !held(ArchiveNameOf(masterLine))) continue;
            if (!lists.contains(line.typeName)) {
                if (goneLists.insert(line.typeName).second) add(tree.ListFile(line.typeName) + " (gone)");
            } else {
                add(tree.ListFile(line.typeName) + " (line " + line.listLine + " removed)");
            }
        }
    }
    return work;
}

void RefuseToOverwrite(const WorkTree& tree, const TreeWork& work) {
    if (work.count == 0) return;
    std::string named;
    for (std::size_t i = 0; i < work.first.size(); ++i) {
        if (i > 0) named += i + 1 == work.first.size() && work.count == work.first.size() ? " and " : ", ";
        named += work.first[i];
    }
    if (work.count > work.first.size()) named += " and " + std::to_string(work.count - work.first.size()) + " more";
    throw InputError(tree.Root() + " holds work that " + tree.Archive() + " does not: " + named +
                     ". Unpacking would overwrite it: repack first, or move " + tree.Root() +
                     " away to unpack afresh");
}
