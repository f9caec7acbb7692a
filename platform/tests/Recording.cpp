/*
 * Lets a test start the recording program and read back what it was given, in scratch directories
 * of its own. A test passes an output file in a fresh directory to the recorder, then polls for
 * that file and gets its NUL-ended arguments as a list. The directories made so far are kept in
 * one list for the whole process, which an exit handler walks to remove them.
 */
#include "platform/tests/Recording.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

namespace testsupport {

std::string RecorderPath()
{
    return VORANDEL_RECORDER;
}

std::optional<std::vector<std::string>> WaitForRecording(const std::string& file, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!std::filesystem::exists(file)) {
        if (std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A NUL ends an argument, so two NULs in a row give an empty one, and bytes after the last
        // NUL are dropped.
        if (bytes[i] == '\0') {
            args.push_back(bytes.substr(start, i - start));
            start = i + 1;
        }
    }
    return args;
}

std::string MakeTempDirectory(const char* prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp writes over the six X characters in place, so it needs the string's own buffer.
    const char* made_ = mkdtemp(pattern.data());
    if (!made_)
        throw std::runtime_error("cannot make a temporary directory");
    std::string directory = made_;
    static std::vector<std::string> made;
    // Runs on the first call alone. The handler is registered after `made` is constructed, so at
    // exit it runs before that list is destroyed.
    static const bool cleanup = [] {
        (void)std::atexit([] {
            for (const std::string& each : made)
                std::filesystem::remove_all(each);
        });
        return true;
    }();
    (void)cleanup;
    made.push_back(directory);
    return directory;
}

void WriteFile(const std::string& path, const std::string& text, bool executable)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (executable)
        std::filesystem::permissions(path, std::filesystem::perms::owner_all | std::filesystem::perms::group_read
                                               | std::filesystem::perms::group_exec | std::filesystem::perms::others_read
                                               | std::filesystem::perms::others_exec);
}

} // namespace testsupport
