#pragma once

// What the recording program wrote, for the tests that start it.

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

// The path of the recording program.
std::string RecorderPath();
// Waits up to `ms` for the recording file and returns the arguments it holds.
std::optional<std::vector<std::string>> WaitForRecording(const std::string& file, int ms = 5000);
// A fresh temporary directory, removed with the process.
std::string MakeTempDirectory(const char* prefix);
void WriteFile(const std::string& path, const std::string& text, bool executable = false);

} // namespace testsupport
