#pragma once
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/ui_types.h"

namespace cf {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };
enum class HorizontalWrapMode { Wrap, Overflow };
enum class VerticalWrapMode { Truncate, Overflow };

// A label. The renderer lays out and draws the glyphs; this holds what to draw.
// It catches pointer hits like any graphic unless raycastTarget is turned off.
class Text : public Graphic {
 public:
  Text() { color = Color(50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1); }

  std::string text;
  std::string font = "DejaVuSans";
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  float lineSpacing = 1.0f;
  bool supportRichText = true;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  // Glyphs are the renderer's business: a text adds no triangles of its own.
  void PopulateMesh(UIMesh&) const override {}
};

}  // namespace cf
