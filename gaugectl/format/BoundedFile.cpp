#include "gaugectl/format/BoundedFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gaugectl::format {

namespace {

std::string kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "of an unknown kind";
}

std::string sizeText(size_t bytes)
{
    constexpr size_t kMiB = size_t { 1024 } * 1024;
    return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

std::string systemReason(int error)
{
    return std::strerror(error);
}

// Closes the descriptor when the read ends, however it ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::string notRegularFile(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || S_ISREG(info.st_mode))
        return {};
    return "not a regular file but " + kindOf(info.st_mode);
}

binfmt::Result<std::vector<uint8_t>, std::string> readBoundedFile(const std::string& path, size_t cap)
{
    // The kind is checked before the file is opened, and again on what was opened, in case the
    // name was pointed elsewhere in between. Opening without waiting keeps a FIFO that was put
    // there in between from blocking.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return systemReason(errno);
    if (!S_ISREG(info.st_mode))
        return "not a regular file but " + kindOf(info.st_mode);
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return systemReason(errno);
    if (::fstat(fd.get(), &info) != 0)
        return systemReason(errno);
    if (!S_ISREG(info.st_mode))
        return "not a regular file but " + kindOf(info.st_mode);
    const std::string tooLarge = "larger than " + sizeText(cap);
    if (info.st_size < 0 || static_cast<unsigned long long>(info.st_size) > cap)
        return tooLarge;

    // The size read, not the size claimed, is what counts: the file may grow while it is read.
    std::vector<uint8_t> bytes(static_cast<size_t>(info.st_size) + 1);
    size_t filled = 0;
    while (true) {
        if (filled == bytes.size()) {
            if (bytes.size() > cap)
                return tooLarge;
            bytes.resize(std::min(cap + 1, bytes.size() * 2));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return systemReason(errno);
        if (got == 0)
            break;
        filled += static_cast<size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace gaugectl::format
