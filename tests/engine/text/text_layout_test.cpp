// Text layout with the shipped font: shaping of accented Latin and
// Cyrillic, the fallback chain for characters a font lacks, line breaks,
// alignment, line feeds.
#include <gtest/gtest.h>

#include "engine/testing/headless_world.h"
#include "engine/text/font.h"
#include "engine/text/font_library.h"
#include "support/temp_dir.h"

namespace {

using namespace engine;

class TextLayoutTest : public ::testing::Test {
 protected:
  TextLayoutTest() {
    w.world().platform().dataPath = std::string(PROJECT_SOURCE_DIR) + "/content";
    fonts = &w->Service<FontLibrary>();
  }

  TextLayoutResult Lay(std::string_view text, float width, HorizontalAlign h = HorizontalAlign::Left,
                       bool wrap = true) {
    TextLayoutSettings settings;
    settings.width = width;
    settings.height = 200;
    settings.horizontal = h;
    settings.wrap = wrap;
    TextLayoutResult out;
    fonts->layouter().Layout(*fonts, {TextSpan{text, 20}}, settings, out);
    return out;
  }

  // Distinct baselines, top to bottom.
  static std::vector<float> Baselines(const TextLayoutResult& r) {
    std::vector<float> ys;
    for (const PlacedGlyph& g : r.glyphs)
      if (ys.empty() || ys.back() != g.pen.y) ys.push_back(g.pen.y);
    return ys;
  }

  HeadlessWorld w;
  FontLibrary* fonts;
};

TEST_F(TextLayoutTest, ShipsAFontThatCoversAccentedLatinAndCyrillic) {
  for (std::string_view text : {"Crème brûlée ÅØß", "Съешь же ещё этих булок", "Ελληνικά"}) {
    const TextLayoutResult r = Lay(text, 1000);
    ASSERT_FALSE(r.glyphs.empty()) << text;
    for (const PlacedGlyph& g : r.glyphs) EXPECT_NE(g.glyph, 0u) << "missing glyph in " << text;
  }
  EXPECT_NE(fonts->Get("", true), fonts->Get("", false));  // a bold face of its own
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksWordsLongerThanALine) {
  const float oneWord = Lay("word", 1000).size.x;
  // Room for two words and the space between them, not three.
  const TextLayoutResult r = Lay("word word word word", oneWord * 2.6f);
  EXPECT_EQ(r.lineCount, 2);
  for (const PlacedGlyph& g : r.glyphs) EXPECT_LE(g.pen.x, oneWord * 2.6f);
  EXPECT_EQ(Lay("word word", oneWord * 2.6f, HorizontalAlign::Left, false).lineCount, 1);
  EXPECT_EQ(Lay("word word word word", oneWord * 2.6f, HorizontalAlign::Left, false).lineCount, 1);
  // A word wider than the line breaks between its characters.
  EXPECT_EQ(Lay("wordwordword", oneWord * 1.5f).lineCount, 3);
  // A line feed always ends a line, an empty one included.
  EXPECT_EQ(Baselines(Lay("a\n\nb", 1000)).size(), 2u);
  EXPECT_EQ(Lay("a\n\nb", 1000).lineCount, 3);
}

TEST_F(TextLayoutTest, AlignsLinesWithoutTheirTrailingSpaces) {
  const float width = 300;
  const TextLayoutResult left = Lay("ab  ", width, HorizontalAlign::Left);
  const TextLayoutResult right = Lay("ab  ", width, HorizontalAlign::Right);
  const TextLayoutResult centre = Lay("ab  ", width, HorizontalAlign::Center);
  const float textWidth = left.size.x;
  EXPECT_GT(textWidth, 0);
  EXPECT_FLOAT_EQ(left.glyphs[0].pen.x, 0);
  EXPECT_NEAR(right.glyphs[0].pen.x, width - textWidth, 1);
  EXPECT_NEAR(centre.glyphs[0].pen.x, (width - textWidth) / 2, 1);
}

TEST_F(TextLayoutTest, CharactersTheFontLacksComeFromTheFallbackChain) {
  // A folder with the shipped font and a lighter one that has no star.
  test_support::TempDir dir("fonts");
  const std::filesystem::path data = std::filesystem::path(TEST_SOURCE_DIR) / "engine/text/data";
  std::filesystem::copy_file(std::filesystem::path(PROJECT_SOURCE_DIR) / "content/fonts/DejaVuSans.ttf",
                             dir / "DejaVuSans.ttf");
  std::filesystem::copy_file(data / "DejaVuSans-ExtraLight.ttf", dir / "DejaVuSans-ExtraLight.ttf");
  fonts->SetFontFolder(dir.Path());
  Font* light = fonts->Get("DejaVuSans-ExtraLight", false);
  Font* sans = fonts->Get("DejaVuSans", false);
  ASSERT_TRUE(light && sans && light != sans);
  ASSERT_FALSE(light->HasGlyph(0x2605));

  auto lay = [&] {
    TextLayoutSettings settings;
    settings.width = 1000;
    settings.height = 100;
    settings.fontName = "DejaVuSans-ExtraLight";
    TextLayoutResult out;
    fonts->layouter().Layout(*fonts, {TextSpan{"ж ★ж", 20}}, settings, out);
    return out;
  };
  TextLayoutResult r = lay();
  ASSERT_EQ(r.glyphs.size(), 4u);
  const Font* expected[] = {light, light, sans, light};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(r.glyphs[i].font, expected[i]) << i;
    EXPECT_NE(r.glyphs[i].glyph, 0u) << i;
  }
  // Without a chain the star keeps the text's font: its missing-glyph box.
  fonts->SetFallbacks({});
  r = lay();
  ASSERT_EQ(r.glyphs.size(), 4u);
  EXPECT_EQ(r.glyphs[2].font, light);
  EXPECT_EQ(r.glyphs[2].glyph, 0u);
}

}  // namespace
