#pragma once
// Lays out a string of UTF-8 text in a rectangle: line breaks, word wrap,
// alignment, truncation, best fit and the simple rich-text tags <b>, <i>,
// <color=#rrggbb[aa]|name> and <size=n>. Coordinates are those of the
// rectangle (y up); quads point into their font's atlas.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/font.h"

namespace cf {

struct TextStyle {
  std::string family = "DejaVuSans";
  float fontSize = 14;
  bool bold = false;
  // Where the block sits: 0 left .. 1 right, 0 top .. 1 bottom.
  float alignX = 0, alignY = 0;
  float lineSpacing = 1;
  bool wrap = true;      // break lines wider than the rectangle
  bool truncate = true;  // drop lines below the rectangle
  bool richText = true;
  bool bestFit = false;  // largest size in [minSize, maxSize] that fits
  int minSize = 10, maxSize = 40;
  Color color = Color::black();
};

struct GlyphQuad {
  Vector2 min, max;  // in the rectangle's space
  Vector2 uvMin, uvMax;
  Color color;
  std::shared_ptr<Font> font;
};

struct TextLayoutResult {
  std::vector<GlyphQuad> quads;
  int lineCount = 0;
  // Size of the laid-out block (widest line, total line height).
  Vector2 size;
  float fontSize = 0;      // after best fit
  bool truncated = false;  // lines were dropped
  bool brokeWord = false;  // a word wider than the line was cut inside
};

TextLayoutResult LayoutText(const std::string& utf8, const TextStyle& style, Rect rect);
// Width and height the text wants on one line per paragraph (no wrapping).
Vector2 MeasureText(const std::string& utf8, const TextStyle& style);

}  // namespace cf
