// The distance fields the fonts bake, against stb_truetype's exact field for
// the same glyph: same box and offsets, every value within a few levels.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

using namespace cf;

namespace {

const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/";

std::vector<unsigned char> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every letter the game's English and French texts use.
std::vector<char32_t> GameLetters() {
  std::vector<char32_t> cps;
  for (char32_t c = 0x21; c <= 0x7E; ++c) cps.push_back(c);
  for (char32_t c = 0xA1; c <= 0xFF; ++c) cps.push_back(c);
  for (char32_t c : {U'\u0152', U'\u0153', U'\u2026', U'\u20AC', U'\u2605'}) cps.push_back(c);
  return cps;
}

}  // namespace

TEST(GlyphFieldTest, MatchesTheExactFieldOfEveryLetterInBothFaces) {
  for (const char* face : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}) {
    const std::string path = std::string(kDejaVu) + face;
    std::vector<unsigned char> ttf = ReadFile(path);
    if (ttf.empty()) GTEST_SKIP() << path << " is missing (fonts-dejavu-core)";
    std::string error;
    auto font = Font::FromFile(path, &error);
    ASSERT_TRUE(font) << error;
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0)));
    const float scale = stbtt_ScaleForMappingEmToPixels(&info, Font::kBakeSize);
    int worst = 0, compared = 0;
    for (char32_t cp : GameLetters()) {
      char hex[16];
      std::snprintf(hex, sizeof hex, " U+%04X", static_cast<unsigned>(cp));
      const std::string what = face + std::string(hex);
      GlyphField field;
      ASSERT_TRUE(font->DistanceField(cp, &field)) << what;
      int w = 0, h = 0, xoff = 0, yoff = 0;
      unsigned char* exact = stbtt_GetCodepointSDF(&info, scale, static_cast<int>(cp), Font::kPadding, 128,
                                                   128.0f / Font::kPadding, &w, &h, &xoff, &yoff);
      if (!exact) {
        EXPECT_TRUE(field.values.empty()) << what;
        continue;
      }
      ASSERT_EQ(field.width, w) << what;
      ASSERT_EQ(field.height, h) << what;
      EXPECT_EQ(field.xoff, xoff) << what;
      EXPECT_EQ(field.yoff, yoff) << what;
      ASSERT_EQ(field.values.size(), static_cast<std::size_t>(w * h)) << what;
      for (int i = 0; i < w * h; ++i) {
        const int d = std::abs(static_cast<int>(field.values[i]) - static_cast<int>(exact[i]));
        if (d > worst) worst = d;
        // A pixel on the wrong side of the outline is off by twice its distance:
        // name it, it shows as a notch in the letter.
        ASSERT_LE(d, 2) << what << " pixel " << i % w << "," << i / w << ": " << int(field.values[i]) << " against "
                        << int(exact[i]);
      }
      stbtt_FreeSDF(exact, nullptr);
      ++compared;
    }
    EXPECT_GT(compared, 150) << face;
    std::printf("%s: %d glyphs, largest difference %d of 255\n", face, compared, worst);
  }
}

TEST(GlyphFieldTest, ASpaceHasNoFieldAndAMissingLetterIsRefused) {
  std::string error;
  auto font = Font::FromFile(std::string(kDejaVu) + "DejaVuSans.ttf", &error);
  if (!font) GTEST_SKIP() << error;
  GlyphField field;
  EXPECT_TRUE(font->DistanceField(U' ', &field));
  EXPECT_TRUE(field.values.empty());
  EXPECT_EQ(field.width, 0);
  EXPECT_FALSE(font->DistanceField(U'\u4E00', &field));  // no CJK in DejaVu Sans
  // A missing letter draws as '?', which is baked and visible.
  EXPECT_TRUE(font->Glyph(U'\u4E00').visible);
}
