#pragma once
// TrueType fonts baked into a signed-distance-field atlas (stb_truetype), so
// one atlas draws crisp text at every size. Glyphs are baked on first use,
// from the outline cut into short lines (a tenth of the time of stb's exact
// field, which the first frame of the web page waited for).
// Works headless: layout and atlases need no GPU.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/texture.h"

namespace cf {

struct FontGlyph {
  // Pen advance and the glyph's quad around the pen on the baseline, in em
  // units with y up (multiply by the font size in pixels).
  float advance = 0;
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  // Atlas rectangle, normalised (v up).
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  bool visible = false;  // false for spaces and missing glyphs
};

// A glyph's distance field: w x h values, row 0 at the top, its top-left
// corner at (xoff, yoff) pixels from the pen (y down); 128 on the outline,
// rising inwards by 128 / kPadding a pixel.
struct GlyphField {
  int width = 0, height = 0, xoff = 0, yoff = 0;
  std::vector<std::uint8_t> values;
};

class Font {
 public:
  // Null (with *error) when the file is missing or not a font.
  static std::shared_ptr<Font> FromFile(const std::string& path, std::string* error);
  static std::shared_ptr<Font> FromMemory(std::vector<std::uint8_t> ttf, std::string name, std::string* error);
  ~Font();

  const std::string& name() const { return name_; }
  // Em-relative metrics: ascent above the baseline, descent below (positive).
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineHeight() const { return ascent_ + descent_ + lineGap_; }

  // The glyph for a code point; a missing one falls back to '?'.
  const FontGlyph& Glyph(char32_t codepoint);
  float Kerning(char32_t a, char32_t b) const;
  bool HasGlyph(char32_t codepoint) const;
  // The field of a code point's glyph at kBakeSize, laid out as stb_truetype's
  // exact one; false for a missing glyph, true with no values for an empty one.
  bool DistanceField(char32_t codepoint, GlyphField* out) const;

  // Alpha holds the distance field (0.5 on the outline, rising inwards); colour is white.
  const std::shared_ptr<Texture2D>& atlas() const { return atlas_; }
  int bakedGlyphCount() const { return static_cast<int>(glyphs_.size()); }

  // Pixels per em of the baked field, and the field's reach beyond the outline in pixels.
  static constexpr float kBakeSize = 40.0f;
  static constexpr int kPadding = 5;

 private:
  Font() = default;
  bool Bake(char32_t cp, FontGlyph& out);
  bool Place(int w, int h, int* x, int* y);
  void GrowAtlas();

  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string name_;
  float ascent_ = 0.8f, descent_ = 0.2f, lineGap_ = 0;
  float scale_ = 1;  // font units -> baked pixels
  std::unordered_map<char32_t, FontGlyph> glyphs_;
  std::shared_ptr<Texture2D> atlas_;
  int shelfX_ = 0, shelfY_ = 0, shelfH_ = 0;
};

// Fonts by family name ("DejaVuSans"), looked up as <dir>/<family>.ttf and
// <dir>/<family>-Bold.ttf in the search folders: the packaged /fonts (web),
// folders added here, then the system's DejaVu folder.
namespace Fonts {
void AddSearchPath(const std::string& dir);
// Null when no file is found (said once per family in the log).
std::shared_ptr<Font> Get(const std::string& family, bool bold = false);
void Clear();
}  // namespace Fonts

// Decodes UTF-8; invalid bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& s);

}  // namespace cf
