/*
 * Creates and removes scratch folders on disk and moves whole files in and out as unchanged bytes.
 */
#include "support/files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <system_error>

namespace korvane::test {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvane-test-XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no scratch folder";
    m_folder = pattern;
}

ScratchFolder::~ScratchFolder() {
    // Taking an error code keeps the destructor from throwing.
    std::error_code ignored;
    std::filesystem::remove_all(m_folder, ignored);
}

std::string ScratchFolder::File(const std::string& name, const std::string& bytes) const {
    // The temporary stream is closed here, before the path is returned.
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace korvane::test
