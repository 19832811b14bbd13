// Test support shared by every platform: files read and written whole, the log's lines.
#include "support/process.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace VornTest {

// A path that cannot be opened gives an empty text, just as an empty file does, so a caller cannot
// tell the two apart.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ReadTextFile(const std::string& path) {
  std::string text = ReadFile(path);
#ifdef _WIN32
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a '\r' directly before '\n' is dropped: "a\r\r\n" becomes "a\r\n", and a '\r' that ends
    // the text stays.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  text.swap(lines);
#endif
  return text;
}

void WriteFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
}

bool HasLogStamp(const std::string& line) {
  // A '0' stands for any digit and every other character for itself. Only the shape is checked, so
  // a month of 99 passes. Without the terminator the length is 21, the count that ReadLogMessages
  // cuts off.
  static const char kShape[] = "[00/00/00 00:00:00]  ";
  const size_t n = sizeof kShape - 1;
  if (line.size() < n) return false;
  for (size_t i = 0; i < n; ++i) {
    bool digit = kShape[i] == '0';
    if (digit ? !std::isdigit(static_cast<unsigned char>(line[i])) : line[i] != kShape[i]) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> ReadLogMessages(const std::string& path) {
  std::vector<std::string> messages;
  std::istringstream in(ReadTextFile(path));
  std::string line;
  // A line feed at the end of the file adds no empty message, but an empty line in between is kept
  // as one.
  while (std::getline(in, line)) {
    if (HasLogStamp(line)) {
      messages.push_back(line.substr(21));
    } else if (!line.empty() && line[0] == '[') {
      messages.push_back("BAD STAMP: " + line);
    } else {
      messages.push_back(line);
    }
  }
  return messages;
}

} // namespace VornTest
