// Reading and writing files whole, and checked standard output.
#include "scenario/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>
#include <vector>

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd)
        : m_fd(fd)
    { }
    ~Descriptor()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return m_fd; }
    /** Close now and say whether the close succeeded. */
    bool Close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return close(fd) == 0;
    }

private:
    int m_fd;
};

std::string FileKind(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

std::string TooLarge(uint64_t limit)
{
    return "cannot read: larger than " + std::to_string(limit >> 20) + " MiB, the most " + program_invocation_short_name
        + " reads";
}

/* The files this process reads, by identity: a name can be spelled many
   ways, and a link or a second hard link is the same file. */
struct FileId {
    dev_t device;
    ino_t inode;
};

std::vector<FileId>& Inputs()
{
    static std::vector<FileId> inputs;
    return inputs;
}

void Remember(const struct stat& info)
{
    for (const FileId& input : Inputs())
        if (input.device == info.st_dev && input.inode == info.st_ino)
            return;
    Inputs().push_back({info.st_dev, info.st_ino});
}

} // namespace

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t wrote = write(fd, bytes.data(), bytes.size());
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            if (wrote == 0)
                errno = ENOSPC;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

namespace {

/* The mode of a file this process makes, from its file mask as it was at
   the first ask (GuardStandardStreams asks first, before any firmware
   runs): a firmware that changes the mask changes nothing the runner
   writes. */
mode_t NewFileMode()
{
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

} // namespace

void ExitStdoutFailed(int error)
{
    std::fprintf(stderr, "%s: cannot write the output: %s\n", program_invocation_short_name,
        error != 0 ? std::strerror(error) : "a write failed");
    std::_Exit(2); /* exit() would flush stdout again, into the same failure */
}

bool ReadToEnd(int fd, std::string& bytes, std::string& error, uint64_t limit)
{
    char buffer[65536];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = std::string("cannot read: ") + std::strerror(errno);
            return false;
        }
        if (got == 0)
            return true;
        if (bytes.size() + static_cast<size_t>(got) > limit) {
            error = TooLarge(limit);
            return false;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

bool ReadRegularFile(const std::string& path, std::string& bytes, std::string& error, uint64_t limit)
{
    /* Non-blocking, so that a FIFO is refused at once instead of waiting
       for a writer that may never come. */
    Descriptor file(open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info { };
    if (file.Get() < 0 || fstat(file.Get(), &info) != 0) {
        error = std::string("cannot read: ") + std::strerror(errno);
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "cannot read: " + FileKind(info.st_mode) + ", not a regular file";
        return false;
    }
    if (static_cast<uint64_t>(info.st_size) > limit) {
        error = TooLarge(limit);
        return false;
    }
    Remember(info);
    try {
        bytes.clear();
        bytes.reserve(static_cast<size_t>(info.st_size));
        return ReadToEnd(file.Get(), bytes, error, limit); /* the limit again: it may grow while read */
    } catch (const std::bad_alloc&) {
        error = "cannot read: out of memory for its " + std::to_string(info.st_size) + " bytes";
        return false;
    }
}

void NoteInputFile(const std::string& path)
{
    struct stat info { };
    if (stat(path.c_str(), &info) == 0)
        Remember(info);
}

void NoteInputFile(int fd)
{
    struct stat info { };
    if (fstat(fd, &info) == 0)
        Remember(info);
}

bool MayWrite(const std::string& path, std::string& error)
{
    struct stat info { };
    if (stat(path.c_str(), &info) != 0)
        return true; /* nothing there yet; what else is wrong the write itself says */
    if (!S_ISREG(info.st_mode)) {
        error = "cannot write " + path + ": " + FileKind(info.st_mode) + ", not a regular file";
        return false;
    }
    for (const FileId& input : Inputs()) {
        if (input.device == info.st_dev && input.inode == info.st_ino) {
            error = "cannot write " + path + ": it is a file this run reads";
            return false;
        }
    }
    return true;
}

bool WriteIntoFolder(const std::string& path, std::string_view bytes, std::string& error, FileSync sync)
{
    if (!MayWrite(path, error))
        return false;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored; /* a folder that cannot be made shows as a failed write */
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    return WriteFileAtomically(path, bytes, error, sync);
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string& error, FileSync sync)
{
    if (!MayWrite(path, error))
        return false;
    const size_t slash = path.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    /* Hidden, beside the target: rename only replaces within one file system. */
    std::string temporary = path.substr(0, base) + "." + path.substr(base) + ".XXXXXX";
    Descriptor file(mkostemp(temporary.data(), O_CLOEXEC));
    if (file.Get() < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    bool written = WriteAll(file.Get(), bytes) && fchmod(file.Get(), NewFileMode()) == 0
        && (sync == FileSync::NoSync || fsync(file.Get()) == 0);
    int why = errno;
    if (!file.Close() && written) {
        written = false;
        why = errno;
    }
    if (written && rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        why = errno;
    }
    if (!written) {
        unlink(temporary.c_str());
        error = "cannot write " + path + ": " + std::strerror(why);
    }
    return written;
}

void RemoveRegularFile(const std::string& path)
{
    struct stat info { };
    if (lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        unlink(path.c_str());
}

void GuardStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        /* Opened read-only: writes to it fail with EBADF, as on the closed
           stream; open() takes the lowest free number, which is fd. */
        const int stand = open("/dev/null", O_RDONLY);
        if (stand != fd && stand >= 0)
            close(stand);
    }
    NewFileMode();
}

void StopIfStdoutFailed()
{
    if (std::ferror(stdout) == 0)
        return;
    const int error = errno;
    std::clearerr(stdout);
    ExitStdoutFailed(std::fflush(stdout) != 0 ? errno : error);
}

int FinishStdout(int status)
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)
        ExitStdoutFailed(errno);
    return status;
}
