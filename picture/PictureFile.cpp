#include "picture/PictureFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace quadint::picture {
namespace {

[[noreturn]] void Fail(std::string_view name, const std::string& reason) {
    throw PictureError("cannot write '" + ShownFileName(name) + "': " + reason);
}

[[noreturn]] void FailWithErrno(std::string_view name, int error) {
    Fail(name, std::system_category().message(error));
}

// Closes the descriptor on every way out; Close() reports the error a close may bring
// (a full disk over NFS shows only there).
class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    int Close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

  private:
    int fd_;
};

bool EndsWithNoCase(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        const char c = tail[i] >= 'A' && tail[i] <= 'Z' ? static_cast<char>(tail[i] + 32) : tail[i];
        if (c != suffix[i]) return false;
    }
    return true;
}

}  // namespace

std::optional<PictureFormat> FormatFromFileName(std::string_view name) {
    // "dir/.svg" is a hidden file named so, not a bare extension; either way it is an SVG.
    if (EndsWithNoCase(name, ".svg")) return PictureFormat::Svg;
    if (EndsWithNoCase(name, ".png")) return PictureFormat::Png;
    return std::nullopt;
}

PictureFormat PictureFormatOf(const std::string& name) {
    if (const auto format = FormatFromFileName(name)) return *format;
    Fail(name, "the picture's file name must end in .svg or .png");
}

std::string ShownFileName(std::string_view name) {
    std::string shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            shown += "\\n";
        } else if (c == '\t') {
            shown += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

void WriteFileBytes(const std::string& name, std::string_view bytes) {
    if (name.empty()) Fail(name, "the file name is empty");
    if (name.find('\0') != std::string::npos) Fail(name, "the file name holds a NUL byte");

    // Not truncated at the open: only a regular file may lose its contents. O_NONBLOCK
    // keeps a pipe without a reader from holding the program.
    FileDescriptor file(
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666));
    if (file.get() < 0) FailWithErrno(name, errno);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) FailWithErrno(name, errno);
    if (!S_ISREG(status.st_mode)) Fail(name, "not a regular file");
    if (::ftruncate(file.get(), 0) != 0) FailWithErrno(name, errno);

    while (!bytes.empty()) {
        const ssize_t written = ::write(file.get(), bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            FailWithErrno(name, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    if (file.Close() != 0) FailWithErrno(name, errno);
}

}  // namespace quadint::picture
