#pragma once
// Golden-image checks: a rendered image matches the PNG kept in the
// repository when at most `maxDiffering` of its pixels differ from it by
// more than `tolerance` (0-255) in any channel. Small differences between
// machines (rounding in the software renderer) stay within the tolerance;
// a real change of the picture does not.
//
// To regenerate the images after an intended change of the picture, run the
// tests with BOUNCER_UPDATE_GOLDEN=1 (scripts/update-golden does it) and look
// at the new images before committing them. A failed check writes the image
// it got and a difference image into the test's working folder
// (golden-out/, under the build's tests/ folder).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/png_file.h"

namespace test_support {

// How far two images of one size are apart: the pixels that differ by more
// than `tolerance` in a channel, the largest difference, and an image of the
// differences (four times brighter).
struct ImageDifference {
  size_t differing = 0;
  int worst = 0;
  engine::RgbaImage image;
};

inline ImageDifference CompareImages(const engine::RgbaImage& a, const engine::RgbaImage& b, int tolerance) {
  ImageDifference result{0, 0, {a.width, a.height, std::vector<uint8_t>(a.pixels.size(), 0)}};
  for (size_t p = 0; p < a.pixels.size() && p < b.pixels.size(); p += 4) {
    int d = 0;
    for (size_t c = 0; c < 4; ++c) d = std::max(d, std::abs(int(a.pixels[p + c]) - int(b.pixels[p + c])));
    result.worst = std::max(result.worst, d);
    if (d > tolerance) ++result.differing;
    result.image.pixels[p] = result.image.pixels[p + 1] = result.image.pixels[p + 2] =
        static_cast<uint8_t>(std::min(255, d * 4));
    result.image.pixels[p + 3] = 255;
  }
  return result;
}

// Two images drawn in the test match as a golden image does.
inline ::testing::AssertionResult ImagesMatch(const engine::RgbaImage& image,
                                              const engine::RgbaImage& expected, int tolerance = 8,
                                              double maxDiffering = 0.005) {
  if (expected.width != image.width || expected.height != image.height)
    return ::testing::AssertionFailure() << "size " << image.width << "x" << image.height << ", expected "
                                         << expected.width << "x" << expected.height;
  const ImageDifference d = CompareImages(image, expected, tolerance);
  const size_t total = image.pixels.size() / 4;
  if (static_cast<double>(d.differing) <= maxDiffering * static_cast<double>(total))
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << d.differing << " of " << total << " pixels differ by more than "
                                       << tolerance << " (largest difference " << d.worst << ")";
}

inline ::testing::AssertionResult MatchesGolden(const engine::RgbaImage& image,
                                                const std::filesystem::path& golden, int tolerance = 8,
                                                double maxDiffering = 0.005) {
  std::string error;
  const char* update = std::getenv("BOUNCER_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    if (!engine::WritePng(golden, image, error)) return ::testing::AssertionFailure() << error;
    return ::testing::AssertionSuccess() << "wrote " << golden;
  }
  engine::RgbaImage expected;
  if (!engine::ReadPng(golden, expected, error))
    return ::testing::AssertionFailure()
           << "no golden image (" << error << "); make it with BOUNCER_UPDATE_GOLDEN=1";
  ::testing::AssertionResult match = ImagesMatch(image, expected, tolerance, maxDiffering);
  if (match || expected.width != image.width || expected.height != image.height) return match;
  const std::filesystem::path out = std::filesystem::path("golden-out") / golden.stem();
  engine::WritePng(out.string() + ".actual.png", image, error);
  engine::WritePng(out.string() + ".diff.png", CompareImages(image, expected, tolerance).image, error);
  return match << " from " << golden << "; got " << out.string() << ".actual.png";
}

}  // namespace test_support
