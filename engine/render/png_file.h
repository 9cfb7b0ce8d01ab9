#pragma once
// Writing images as PNG files (screenshots, image tests) and reading them
// back as plain RGBA8 pixels, top row first.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace engine {

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width × height × 4, top row first
};

// Answers false with `error` when the file cannot be written.
bool WritePng(const std::filesystem::path& path, const RgbaImage& image, std::string& error);
// Answers false with `error` for a missing, unreadable or damaged file.
bool ReadPng(const std::filesystem::path& path, RgbaImage& image, std::string& error);

}  // namespace engine
