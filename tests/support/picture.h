// Reads back the PNG files the tools wrote, as 8-bit RGB, for tests that
// hold them against screens or against each other.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace testing_support {

// A PNG file's pixels as 8-bit RGB, row 0 first; empty when it does not
// read. `width`, when given, receives the picture's width.
std::vector<uint8_t> pngRgb(const std::filesystem::path& path, uint32_t* width = nullptr);

}  // namespace testing_support
