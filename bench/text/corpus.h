// Real text for the String benchmarks: the library's own sources and documents, read in the order
// of their paths, so that every run of one tree measures the same bytes. Lines are split at line
// feeds, without their carriage returns.
#pragma once

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace VornBench {

// The text of every .h, .cpp and .md file under core/ and docs/ of the source tree, joined.
inline std::string SourceText() {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (const char* folder : {"core", "docs"}) {
    const fs::path root = fs::path(VORN_SOURCE_DIR) / folder;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const fs::path& path = entry.path();
      const auto extension = path.extension();
      if (entry.is_regular_file() &&
          (extension == ".h" || extension == ".cpp" || extension == ".md"))
        files.push_back(path);
    }
  }
  std::sort(files.begin(), files.end());
  std::string text;
  for (const fs::path& path : files) {
    std::ifstream in(path, std::ios::binary);
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return text;
}

// The source text repeated and cut to exactly bytes characters.
inline std::string SourceTextOfSize(std::size_t bytes) {
  const std::string once = SourceText();
  std::string text;
  text.reserve(bytes);
  while (text.size() < bytes) text.append(once, 0, std::min(once.size(), bytes - text.size()));
  return text;
}

inline std::vector<std::string> SourceLines() {
  const std::string text = SourceText();
  std::vector<std::string> lines;
  std::size_t begin = 0;
  while (begin < text.size()) {
    std::size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::size_t stop = end;
    if (stop > begin && text[stop - 1] == '\r') --stop;
    lines.emplace_back(text, begin, stop - begin);
    begin = end + 1;
  }
  return lines;
}

} // namespace VornBench
