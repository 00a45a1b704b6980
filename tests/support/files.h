#pragma once
// Files for tests that need them: a scratch folder per test and byte-exact reads.

#include <filesystem>
#include <string>

namespace korvane::test {

// A fresh folder for one test, removed with everything in it when the test ends.
class ScratchFolder {
  public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Folder() const { return m_folder; }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }
    // Writes the bytes to the named file and returns its path.
    std::string File(const std::string& name, const std::string& bytes) const;

  private:
    std::filesystem::path m_folder;
};

// The bytes of a file; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace korvane::test
