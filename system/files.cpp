#include "files.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "failure.h"
#include "platform.h"

namespace fs = std::filesystem;

namespace {

// Each file gets a buffer of its own size: the C library would otherwise ask the system for
// the file's block size at the first read or write, one more call for every one of the many
// small files the programs handle. The buffers are left uninitialised: zeroing 64 KiB for
// each of tens of thousands of small files would cost more than writing them.
constexpr std::size_t kReadBufferSize = 1 << 14;
constexpr std::size_t kWriteBufferSize = 1 << 16;
// Whole files are copied in pieces of this size, so memory does not grow with the file.
constexpr std::size_t kCopyChunk = 1 << 20;

// What stands at path (the link itself, or what it leads to): file_type::not_found when
// nothing does.
fs::file_type Examine(const std::string& path, bool followLinks) {
    std::error_code error;
    fs::path at = platform::FsPath(path);
    fs::file_status status = followLinks ? fs::status(at, error) : fs::symlink_status(at, error);
    if (error && error != std::errc::no_such_file_or_directory && error != std::errc::not_a_directory) {
        throw ExamineError(path, error.message());
    }
    return status.type();
}

}  // namespace

bool PathExists(const std::string& path) { return Examine(path, false) != fs::file_type::not_found; }

bool IsRegularFile(const std::string& path) { return Examine(path, true) == fs::file_type::regular; }

bool IsDirectory(const std::string& path) { return Examine(path, true) == fs::file_type::directory; }

void CreateDirectories(const std::string& path) {
    std::error_code error;
    fs::path directory = platform::FsPath(path);
    fs::create_directories(directory, error);
    if (error || !fs::is_directory(directory, error)) throw CreateError(path);
}

void RemoveFileIfExists(const std::string& path) {
    if (IsDirectory(path)) return;  // nothing to delete; writing it later reports
    std::error_code error;
    fs::remove(platform::FsPath(path), error);
    if (error) throw Failure("EInOutError", "Cannot delete file " + path + ": " + error.message());
}

Bytes ReadWholeFile(const std::string& path) {
    InputFile file(path);
    Bytes bytes(static_cast<std::size_t>(file.Size()));
    bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

std::optional<Bytes> ReadFileIfPresent(const std::string& path) {
    errno = 0;
    std::FILE* file = platform::OpenFile(path, "rb");
    if (file == nullptr) {
        // "No such file" needs no second look; any other failure is told apart by one.
        if (errno == ENOENT || !PathExists(path)) return std::nullopt;
        throw OpenError(path);
    }
    // Read whole at once, so no buffer is needed.
    std::setvbuf(file, nullptr, _IONBF, 0);
    std::uint64_t size = 0;
    if (platform::FileSize(file, size) != 0) {
        std::fclose(file);
        throw OpenError(path);
    }
    Bytes bytes(static_cast<std::size_t>(size));
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
    const int error = got < bytes.size() && std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (error != 0) throw ReadError(path, error);
    bytes.resize(got);
    return bytes;
}

Bytes ReadFileStart(const std::string& path, std::size_t maxBytes) {
    InputFile file(path);
    Bytes bytes(static_cast<std::size_t>(std::min<std::uint64_t>(file.Size(), maxBytes)));
    bytes.resize(file.ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

void WriteWholeFile(const std::string& path, const Bytes& bytes) {
    OutputFile file(path);
    file.Write(bytes);
    file.Close();
}

InputFile::InputFile(const std::string& path)
    : path_(path), buffer_(std::make_unique_for_overwrite<char[]>(kReadBufferSize)) {
    file_ = platform::OpenFile(path, "rb");
    if (file_ == nullptr) throw OpenError(path);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kReadBufferSize);
    // Some systems open a directory for reading and fail only at the first read.
    if (platform::FileSize(file_, size_) != 0) {
        std::fclose(file_);
        throw OpenError(path);
    }
}

InputFile::~InputFile() { std::fclose(file_); }

std::size_t InputFile::ReadAt(std::uint64_t offset, std::uint8_t* data, std::size_t count) {
    if (count == 0 || offset >= size_) return 0;
    if (offset != position_) {
        if (int error = platform::Seek(file_, offset)) throw ReadError(path_, error);
        position_ = offset;
    }
    std::size_t got = std::fread(data, 1, count, file_);
    if (got < count && std::ferror(file_)) throw ReadError(path_, errno);
    position_ += got;
    return got;
}

void InputFile::ReadPadded(std::uint64_t offset, std::uint8_t* data, std::size_t count) {
    std::size_t got = ReadAt(offset, data, count);
    std::fill(data + got, data + count, std::uint8_t{0});
}

OutputFile::OutputFile(const std::string& path)
    : path_(path), buffer_(std::make_unique_for_overwrite<char[]>(kWriteBufferSize)) {
    // An existing file is removed and created anew rather than truncated, as archivers do:
    // ext4 flushes a truncated file's data when it is closed (its guard for programs that
    // rewrite files in place), which makes unpacking over a tree several times slower; and a
    // hard link to another file is no longer written through. Should the removal fail, the
    // create fails too and reports it.
    platform::RemoveFile(path);
    file_ = platform::OpenFile(path, "wb");
    if (file_ == nullptr) throw CreateError(path);
    std::setvbuf(file_, buffer_.get(), _IOFBF, kWriteBufferSize);
}

OutputFile::~OutputFile() { Abandon(); }

void OutputFile::Abandon() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

void OutputFile::Write(const std::uint8_t* data, std::size_t count) {
    if (count == 0) return;
    errno = 0;
    if (std::fwrite(data, 1, count, file_) != count) throw WriteError(path_, errno ? errno : EIO);
}

void OutputFile::Close(bool sync) {
    std::FILE* file = file_;
    file_ = nullptr;
    int error = std::fflush(file) == 0 ? 0 : errno;
    if (error == 0 && sync) error = platform::SyncFile(file);
    if (std::fclose(file) != 0 && error == 0) error = errno;
    if (error != 0) throw WriteError(path_, error);
}

std::uint64_t CopyBytes(InputFile& in, std::uint64_t offset, std::uint64_t count, OutputFile& out,
                        const PieceTransform& transform) {
    auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(
        static_cast<std::size_t>(std::min<std::uint64_t>(count, kCopyChunk)));
    std::uint64_t done = 0;
    while (done < count) {
        std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(count - done, kCopyChunk));
        std::size_t got = in.ReadAt(offset + done, buffer.get(), want);
        if (got == 0) break;
        if (transform) transform(std::span(buffer.get(), got), done);
        out.Write(buffer.get(), got);
        done += got;
    }
    return done;
}

void KeepFileAs(const std::string& path, const std::string& keptPath) {
    if (platform::HardLink(path, keptPath) == 0) return;
    ReplacementFile copy(keptPath);
    InputFile in(path);
    CopyBytes(in, 0, in.Size(), copy.out());
    copy.Commit();
}

ListFiles::~ListFiles() {
    for (const OpenList& list : open_) std::fclose(list.file);
}

void ListFiles::Append(const std::string& path, const std::string& line) {
    auto list = std::find_if(open_.begin(), open_.end(), [&](const OpenList& each) { return each.path == path; });
    if (list == open_.end()) {
        if (open_.size() == kMostOpen) Close();
        std::FILE* file = platform::OpenFile(path, "ab");
        if (file == nullptr) throw ListError(path, errno);
        std::setvbuf(file, nullptr, _IONBF, 0);
        open_.push_back({path, file});
        list = open_.end() - 1;
    }
    std::string bytes = line + "\r\n";
    errno = 0;
    if (std::fwrite(bytes.data(), 1, bytes.size(), list->file) != bytes.size()) {
        throw ListError(path, errno ? errno : EIO);
    }
}

void ListFiles::Close() {
    std::vector<OpenList> closing;
    closing.swap(open_);
    int error = 0;
    std::string failed;
    for (const OpenList& list : closing) {
        if (std::fclose(list.file) != 0 && error == 0) {
            error = errno;
            failed = list.path;
        }
    }
    if (error != 0) throw ListError(failed, error);
}

ReplacementFile::ReplacementFile(const std::string& target)
    : target_(target), out_(TemporaryPath(target)) {}

ReplacementFile::~ReplacementFile() {
    if (committed_) return;
    out_.Abandon();
    platform::RemoveFile(out_.path());
}

void ReplacementFile::Complete() {
    if (completed_) return;
    completed_ = true;
    out_.Close(true);
}

void ReplacementFile::Commit() {
    Complete();
    if (platform::ReplaceFile(out_.path(), target_) != 0) throw CreateError(target_);
    committed_ = true;
}
