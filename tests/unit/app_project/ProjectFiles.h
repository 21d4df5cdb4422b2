/*
 * Sections are built as strings for a test to concatenate, then written and read back in binary so
 * that line ends and single-byte characters stay exact.
 */
#pragma once

// Project files as a test writes them: the program section and radio sections.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace z70::test {

// A file that cannot be opened reads as empty.
inline std::string readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeFile(const std::filesystem::path& p, const std::string& text) {
  // The temporary stream closes at the semicolon, so the text is flushed before the return.
  std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

inline std::string program(const std::string& product = "PlantWave") {
  return "[Program]\r\nProduct=" + product + "\r\nVersion=x\r\n";
}

// extra continues this radio's section and brings its own line ends, as in "Retries=30\r\n".
inline std::string radio(int id, const std::string& name, const std::string& mode,
                         const std::string& extra = "") {
  const std::string n = std::to_string(id);
  return "[Radio" + n + "]\r\nRadio ID=" + n + "\r\nRadio Name=" + name + "\r\nRadio Mode=" + mode +
         "\r\n" + extra;
}

}  // namespace z70::test
