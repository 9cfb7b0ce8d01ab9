/*
 * Images are encoded in memory and fed back through the texture and sprite loaders, so most checks
 * compare decoded pixels with bytes chosen here. Encoded bytes go straight to DecodeTexture, or
 * onto disk for LoadTexture, LoadSprite and the content library, which builds sprites from JSON.
 * Failures are reported as a null result plus an error string, or as a list of errors from the
 * library. Rows are stored top first in image files but bottom first in a texture, which the pixel
 * coordinates in the checks depend on.
 */
#include "engine/render/texture.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/content/content_library.h"
#include "engine/render/png_file.h"
#include "engine/render/sprite.h"
#include "engine/testing/headless_world.h"
#include "support/temp_dir.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image_write.h>
#pragma GCC diagnostic pop

namespace engine {
namespace {
using ::testing::StartsWith;

// Packs raw rows, top row first and without padding, into PNG or JPEG bytes; rows must hold w * h
// * channels bytes.
std::vector<uint8_t> Encode(int w, int h, int channels, const std::vector<uint8_t>& rows, bool jpeg = false) {
  std::vector<uint8_t> out;
  // The writer takes a plain function pointer, so the lambda captures nothing and reaches the
  // output vector through context. It appends because the writer may deliver the image in several
  // pieces.
  auto append = [](void* context, void* data, int size) {
    auto* bytes = static_cast<uint8_t*>(data);
    static_cast<std::vector<uint8_t>*>(context)->insert(static_cast<std::vector<uint8_t>*>(context)->end(),
                                                        bytes, bytes + size);
  };
  // JPEG takes a quality, 95 here to keep the loss small, while PNG takes the byte stride of a
  // row.
  if (jpeg) stbi_write_jpg_to_func(append, &out, w, h, channels, rows.data(), 95);
  else stbi_write_png_to_func(append, &out, w, h, channels, rows.data(), w * channels);
  return out;
}

// 2×2, top row first as image files store it: red, green / blue, half-white.
const std::vector<uint8_t> kRows = {255, 0, 0,   255, 0,   255, 0,   255,  //
                                    0,   0, 255, 255, 255, 255, 255, 128};

TEST(Texture, DecodesPngWithTheBottomLeftPixelFirst) {
  std::string error;
  auto t = DecodeTexture(Encode(2, 2, 4, kRows), "tiles.png", error);
  ASSERT_TRUE(t) << error;
  EXPECT_EQ(t->GetName(), "tiles.png");
  EXPECT_EQ(t->width(), 2);
  EXPECT_EQ(t->height(), 2);
  // The second row of kRows starts with blue, and it becomes y = 0 because decoding turns the rows
  // over.
  EXPECT_EQ(t->GetPixel(0, 0), (Color{0, 0, 1, 1}));  // bottom left
  EXPECT_EQ(t->GetPixel(0, 1), (Color{1, 0, 0, 1}));  // top left
  EXPECT_EQ(t->GetPixel(1, 1), (Color{0, 1, 0, 1}));
  EXPECT_NEAR(t->GetPixel(1, 0).a, 128 / 255.0f, 1e-6);
  // x = 5 is held to 1 and y = -3 to 0, which gives the half-white pixel at (1, 0).
  EXPECT_EQ(t->GetPixel(5, -3), t->GetPixel(1, 0));  // clamped to the edge

  // Three channels come out opaque.
  auto rgb = DecodeTexture(Encode(1, 1, 3, {10, 20, 30}), "rgb.png", error);
  ASSERT_TRUE(rgb) << error;
  EXPECT_EQ(rgb->pixels(), (std::vector<uint8_t>{10, 20, 30, 255}));

  // JPEG too (the welcome notice's picture may be one); lossy, so close.
  std::vector<uint8_t> grey(8 * 8 * 3, 200);
  // A flat grey leaves JPEG little to distort; the tolerance of 0.02 is about 5 steps out of 255.
  auto jpg = DecodeTexture(Encode(8, 8, 3, grey, true), "photo.jpg", error);
  ASSERT_TRUE(jpg) << error;
  EXPECT_NEAR(jpg->GetPixel(3, 3).r, 200 / 255.0f, 0.02);
}

TEST(Texture, BadImagesGiveAClearErrorAndNoTexture) {
  const std::vector<uint8_t> png = Encode(2, 2, 4, kRows);
  // A valid header that claims 9000 × 9000 pixels: refused before decoding.
  std::vector<uint8_t> huge = {0x89, 'P',  'N', 'G', '\r', '\n', 0x1a, '\n', 0,    0, 0,
                               13,   'I',  'H', 'D', 'R',  0,    0,    0x23, 0x28, 0, 0,
                               0x23, 0x28, 8,   6,   0,    0,    0,    0,    0,    0, 0};
  const std::string text = "not an image at all";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  // Each input fails at a different stage. Half of a real PNG keeps its signature, so it is
  // recognised and then fails as damaged. The size bytes 0x23 0x28 in the huge header are 35 * 256
  // + 40 = 9000, above the limit of 8192.
  const Case cases[] = {
      {"empty.png", {}, "empty.png: empty image file"},
      {"text.png", {text.begin(), text.end()}, "text.png: not a PNG or JPEG image ("},
      {"half.png", {png.begin(), png.begin() + png.size() / 2}, "half.png: damaged image ("},
      {"huge.png", huge, "huge.png: 9000x9000 pixels is larger than 8192x8192"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(DecodeTexture(c.bytes, c.name, error), nullptr) << c.name;
    // Only the start is compared, since some messages go on with a reason in parentheses.
    EXPECT_THAT(error, StartsWith(c.error));
  }
}

TEST(Texture, LoadsFilesAsTexturesAndSprites) {
  const auto dir = std::filesystem::temp_directory_path() / "engine_texture_test";
  std::filesystem::create_directories(dir);
  const auto png = Encode(2, 2, 4, kRows);
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is loaded.
  std::ofstream(dir / "eyes.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), png.size());
  std::ofstream(dir / "broken.png") << "PNG?";

  std::string error;
  auto texture = LoadTexture(dir / "eyes.png", error);
  ASSERT_TRUE(texture) << error;
  // A loaded texture is named after the file without its extension, while error messages keep the
  // full file name.
  EXPECT_EQ(texture->GetName(), "eyes");
  EXPECT_EQ(LoadTexture(dir / "broken.png", error), nullptr);
  EXPECT_THAT(error, StartsWith("broken.png: not a PNG or JPEG image"));
  EXPECT_EQ(LoadTexture(dir / "missing.png", error), nullptr);
  EXPECT_THAT(error, ::testing::HasSubstr("missing.png"));

  auto sprite = LoadSprite(dir / "eyes.png", error);
  ASSERT_TRUE(sprite) << error;
  // 2 pixels / 100 pixels per unit = 0.02 units on each side.
  EXPECT_EQ(sprite->size(), Vector2(0.02f, 0.02f));  // 100 pixels per unit
  EXPECT_EQ(sprite->pivot(), Vector2(0.5f, 0.5f));
  std::filesystem::remove_all(dir);
}

TEST(Sprite, CoversARectangleOfItsTexture) {
  auto atlas = std::make_shared<Texture2D>(64, 32);
  atlas->SetName("atlas");
  std::string error;
  auto s = Sprite::Create(atlas, {16, 8, 32, 16}, {0, 0}, 16, error);
  ASSERT_TRUE(s) << error;
  // The rectangle starts at 16/64 and 8/32, both 0.25, and ends at 48/64 and 24/32, both 0.75. At
  // 16 pixels per unit its 32x16 pixels measure 2x1 units.
  EXPECT_EQ(s->uvMin(), Vector2(0.25f, 0.25f));
  EXPECT_EQ(s->uvMax(), Vector2(0.75f, 0.75f));
  EXPECT_EQ(s->size(), Vector2(2, 1));

  // 48 + 32 = 80 runs past the width of 64.
  EXPECT_EQ(Sprite::Create(atlas, {48, 0, 32, 16}, {0, 0}, 16, error), nullptr);
  EXPECT_EQ(error, "sprite rectangle lies outside the 64x32 texture 'atlas'");
  // The rectangle is valid here, so the zero scale alone causes the refusal.
  EXPECT_EQ(Sprite::Create(atlas, {0, 0, 8, 8}, {0, 0}, 0, error), nullptr);
  EXPECT_EQ(error, "pixels per unit must be above 0");
  EXPECT_EQ(Sprite::Create(nullptr, error), nullptr);
  EXPECT_EQ(error, "a sprite needs a texture");
}

TEST(Sprite, AuthoredSpritesLoadTheirImageFromTheContentFolder) {
  test_support::TempDir dir("sprites");
  std::string error;
  ASSERT_TRUE(WritePng(dir / "icon.png", RgbaImage{8, 4, std::vector<uint8_t>(8 * 4 * 4, 255)}, error));
  HeadlessWorld h;
  // The image was written to this folder, and the JSON names it by a path relative to it.
  h->platform().dataPath = dir.Path().string();
  auto sprite = [](const std::string& fields) {
    return R"({ "kind": "asset", "type": "engine::Sprite", "name": "Icon", "fields": )" + fields + " }";
  };
  {
    AssetRegistry assets;
    ContentLibrary library{h.world(), assets};
    ASSERT_THAT(library.Load({{"icon.json", sprite(R"({ "file": "icon.png", "pixelsPerUnit": 4,
      "pivot": [0, 1], "border": [2, 1, 9, 1] })")}}),
                ::testing::IsEmpty());
    const Sprite* icon = assets.Find<Sprite>("Icon");
    ASSERT_TRUE(icon && icon->texture());
    EXPECT_EQ(icon->rect(), (PixelRect{0, 0, 8, 4}));
    // 8 and 4 pixels at 4 pixels per unit.
    EXPECT_EQ(icon->size(), Vector2(2, 1));
    EXPECT_EQ(icon->pivot(), Vector2(0, 1));
    // The first border entry takes 2 of the 8 pixels of width, so the third is cut from 9 to the 6
    // that remain.
    EXPECT_EQ(icon->border(), Vector4(2, 1, 6, 1));  // fitted into the image
  }
  struct Case {
    const char* fields;
    const char* error;
  };
  // A path that climbs out of the folder, an absolute path, a missing file, a zero scale and an
  // absent file name must each give exactly one error.
  for (const Case& c : {
           Case{R"({ "file": "../icon.png" })", "'../icon.png' is not a path inside the content folder"},
           Case{R"({ "file": "/etc/icon.png" })", "'/etc/icon.png' is not a path inside the content folder"},
           Case{R"({ "file": "missing.png" })", "missing.png"},
           Case{R"({ "file": "icon.png", "pixelsPerUnit": 0 })", "pixels per unit must be above 0"},
           Case{R"({})", "no file is named"},
       }) {
    // A new registry for each case means the size check below speaks for that case alone: a failed
    // sprite must not stay registered.
    AssetRegistry assets;
    ContentLibrary library{h.world(), assets};
    auto errors = library.Load({{"icon.json", sprite(c.fields)}});
    ASSERT_EQ(errors.size(), 1u) << c.fields;
    EXPECT_THAT(errors[0].ToString(), ::testing::HasSubstr(c.error)) << c.fields;
    EXPECT_EQ(assets.size(), 0u);
  }
}

TEST(Texture, PixelEditsRaiseTheVersion) {
  Texture2D t(2, 1);
  const uint64_t v = t.version();
  t.SetPixel(1, 0, {1, 0.5f, 0, 1});
  EXPECT_GT(t.version(), v);
  // The untouched first pixel is still zero, and 0.5 * 255 = 127.5 is stored as 128.
  EXPECT_EQ(t.pixels(), (std::vector<uint8_t>{0, 0, 0, 0, 255, 128, 0, 255}));
  // A 2x1 texture needs 2 * 1 * 4 = 8 bytes, so 3 are refused.
  EXPECT_FALSE(t.SetPixels(std::vector<uint8_t>(3)));
}

}  // namespace
}  // namespace engine
