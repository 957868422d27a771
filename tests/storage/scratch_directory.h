// Each file test runs in a fresh temporary directory made the current one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pidstorage::test {

class ScratchDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& Scratch() const { return scratch_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path scratch_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);
// Names in directory, sorted: shows a left-over temporary file.
std::vector<std::string> DirectoryEntries(const std::string& directory);

// The system's text for errnum as the messages show it.
std::string Reason(int errnum);

// The message a failed open or create shows for name in the current
// directory, with the system's reason for errnum, or with reason.
std::string FileMessage(const std::string& what, const std::string& name, int errnum);
std::string FileMessage(const std::string& what, const std::string& name, const std::string& reason);

}  // namespace pidstorage::test
