/*
 * Turns a UTF-8 string and a style into positioned glyph quads, or only into a size. Parse
 * resolves tags into a flat list of styled characters, BreakLines cuts that list into index
 * ranges, and Layout stacks the lines in the rectangle and emits quads. LayoutText parses once and
 * may run Layout several times without quads to find a best-fit size before the final pass.
 * MeasureText takes the same path with wrapping and truncation off.
 */
#include "engine/render/text_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace cf {

namespace {

struct Char {
  char32_t cp;
  Color color;
  float sizeAbs;  // a <size=n> in force, else 0 (the style's size)
  bool bold;
};

bool ParseColor(const std::string& v, Color* out) {
  static const struct {
    const char* name;
    Color c;
  } names[] = {{"black", {0, 0, 0, 1}},         {"white", {1, 1, 1, 1}},
               {"red", {1, 0, 0, 1}},           {"green", {0, 0.5f, 0, 1}},
               {"lime", {0, 1, 0, 1}},          {"blue", {0, 0, 1, 1}},
               {"yellow", {1, 1, 0, 1}},        {"orange", {1, 0.65f, 0, 1}},
               {"grey", {0.5f, 0.5f, 0.5f, 1}}, {"gray", {0.5f, 0.5f, 0.5f, 1}},
               {"purple", {0.5f, 0, 0.5f, 1}},  {"cyan", {0, 1, 1, 1}},
               {"magenta", {1, 0, 1, 1}},       {"brown", {0.65f, 0.16f, 0.16f, 1}}};
  if (!v.empty() && v[0] == '#') {
    std::string h = v.substr(1);
    if (h.size() != 6 && h.size() != 8) return false;
    for (char ch : h)
      if (!std::isxdigit(static_cast<unsigned char>(ch))) return false;
    // Eight digits carry alpha in the last byte: ff000080 splits into ff0000 and 0x80 / 255, about
    // 0.5. The digit checks above also keep stoul from throwing.
    unsigned long x = std::stoul(h, nullptr, 16);
    if (h.size() == 6) {
      *out = Color::FromHex(static_cast<std::uint32_t>(x));
    } else {
      *out = Color::FromHex(static_cast<std::uint32_t>(x >> 8), static_cast<float>(x & 0xff) / 255.0f);
    }
    return true;
  }
  for (const auto& n : names)
    if (v == n.name) {
      *out = n.c;
      return true;
    }
  return false;
}

// Turns text into styled characters, reading tags when asked.
std::vector<Char> Parse(const std::string& utf8, const TextStyle& st) {
  std::u32string s = DecodeUtf8(utf8);
  std::vector<Char> out;
  out.reserve(s.size());
  // The bottom entries stand for the style itself and are never popped, so back() is valid even
  // after unmatched closing tags. The 0 means no absolute size is in force.
  std::vector<Color> colors{st.color};
  std::vector<float> sizes{0};
  int bold = st.bold ? 1 : 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (st.richText && s[i] == U'<') {
      std::size_t close = s.find(U'>', i);
      // A '<' with no '>' within the next 39 characters is ordinary text, as is a tag that ends up
      // not handled.
      if (close != std::u32string::npos && close - i < 40) {
        std::string tag;
        for (std::size_t k = i + 1; k < close; ++k) tag.push_back(s[k] < 128 ? static_cast<char>(s[k]) : '?');
        bool handled = true;
        if (tag == "b") {
          ++bold;
        } else if (tag == "/b") {
          // A stray closing tag cannot take the count below the style's own bold.
          bold = std::max(bold - 1, st.bold ? 1 : 0);
        } else if (tag == "i" || tag == "/i") {
          // Italics are drawn upright: the tag is accepted and dropped.
        } else if (tag.rfind("color=", 0) == 0) {
          Color c;
          std::string v = tag.substr(6);
          if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
          if (ParseColor(v, &c)) {
            // Alpha is scaled by the style's, so faded text fades its tagged parts too: 0.5 in the
            // tag and 0.5 in the style give 0.25. Nested color tags don't multiply with each
            // other.
            colors.push_back(Color{c.r, c.g, c.b, c.a * st.color.a});
          } else {
            handled = false;
          }
        } else if (tag == "/color") {
          if (colors.size() > 1) colors.pop_back();
        } else if (tag.rfind("size=", 0) == 0) {
          // atof gives 0 for text that is not a number, so such a tag fails the check and is shown
          // literally.
          float v = static_cast<float>(std::atof(tag.c_str() + 5));
          if (v > 0)
            sizes.push_back(v);
          else
            handled = false;
        } else if (tag == "/size") {
          if (sizes.size() > 1) sizes.pop_back();
        } else {
          handled = false;
        }
        if (handled) {
          // Lands on the '>', which the loop's increment then steps over.
          i = close;
          continue;
        }
      }
    }
    out.push_back({s[i], colors.back(), sizes.back(), bold > 0});
  }
  return out;
}

struct Line {
  std::size_t begin = 0, end = 0;  // characters [begin, end)
  float width = 0;
  float height = 0;  // em height times size times spacing
  float ascent = 0;
};

struct Fonts2 {
  std::shared_ptr<Font> regular, bold;
  Font* For(bool b) const { return b && bold ? bold.get() : regular.get(); }
  std::shared_ptr<Font> Shared(bool b) const { return b && bold ? bold : regular; }
};

float SizeOf(const Char& c, float base) { return c.sizeAbs > 0 ? c.sizeAbs : base; }

float Advance(const Fonts2& f, const std::vector<Char>& cs, std::size_t i, float base) {
  Font* font = f.For(cs[i].bold);
  float size = SizeOf(cs[i], base);
  float a = font->Glyph(cs[i].cp).advance * size;
  // Kerning applies only between neighbours of the same weight, since a pair across weights may
  // come from two fonts. It is scaled by the left character's size.
  if (i + 1 < cs.size() && cs[i + 1].bold == cs[i].bold) a += font->Kerning(cs[i].cp, cs[i + 1].cp) * size;
  return a;
}

std::vector<Line> BreakLines(const Fonts2& f, const std::vector<Char>& cs, float base, float maxWidth, bool wrap,
                             float spacing, bool* brokeWord = nullptr) {
  std::vector<Line> lines;
  Line cur;
  std::size_t lastSpace = std::string::npos;
  float widthAtSpace = 0;
  // Closes the current line at end and starts a fresh one; callers then set its begin. The tallest
  // character sets the height, and a line without characters takes the base size, so blank lines
  // keep their room. Metrics come from the regular font even for bold text, which keeps line
  // spacing even.
  auto finish = [&](std::size_t end, float width) {
    cur.end = end;
    cur.width = width;
    float maxSize = 0;
    for (std::size_t k = cur.begin; k < cur.end; ++k) maxSize = std::max(maxSize, SizeOf(cs[k], base));
    if (maxSize == 0) maxSize = base;
    Font* font = f.For(false);
    cur.height = font->lineHeight() * maxSize * spacing;
    cur.ascent = font->ascent() * maxSize;
    lines.push_back(cur);
    cur = Line{};
  };
  float x = 0;
  for (std::size_t i = 0; i < cs.size(); ++i) {
    if (cs[i].cp == U'\n') {
      finish(i, x);
      cur.begin = i + 1;
      x = 0;
      lastSpace = std::string::npos;
      continue;
    }
    float a = Advance(f, cs, i, base);
    bool space = cs[i].cp == U' ';
    // Spaces never cause a break themselves; they may hang past the edge. Requiring i > cur.begin
    // leaves at least one character on each wrapped line, so a width narrower than a glyph still
    // makes progress.
    if (wrap && !space && x + a > maxWidth + 1e-3f && i > cur.begin) {
      if (lastSpace != std::string::npos && lastSpace >= cur.begin) {
        // Break at the last space: it is dropped, the word moves down.
        finish(lastSpace, widthAtSpace);
        cur.begin = lastSpace + 1;
        x = 0;
        // The characters after the space were already measured on the old line, so their advances
        // are summed again to find where character i starts on the new one.
        for (std::size_t k = cur.begin; k < i; ++k) x += Advance(f, cs, k, base);
      } else {
        if (brokeWord) *brokeWord = true;
        finish(i, x);
        cur.begin = i;
        x = 0;
      }
      lastSpace = std::string::npos;
    }
    if (space) {
      lastSpace = i;
      // Taken before the space's own advance is added, so a line broken here ends at the last
      // word's edge.
      widthAtSpace = x;
    }
    x += a;
  }
  // Runs even for empty text, so there is at least one line and its height is that of the base
  // size.
  finish(cs.size(), x);
  // Trailing spaces take no room when aligning.
  for (Line& l : lines) {
    std::size_t e = l.end;
    float w = l.width;
    while (e > l.begin && cs[e - 1].cp == U' ') {
      w -= Advance(f, cs, e - 1, base);
      --e;
    }
    l.width = std::max(w, 0.0f);
  }
  return lines;
}

TextLayoutResult Layout(const std::vector<Char>& cs, const Fonts2& f, const TextStyle& st, Rect rect, float size,
                        bool emit) {
  TextLayoutResult r;
  r.fontSize = size;
  std::vector<Line> lines = BreakLines(f, cs, size, rect.width, st.wrap, st.lineSpacing, &r.brokeWord);
  float total = 0;
  std::size_t keep = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // The first line that doesn't fit drops all later ones too, and a rectangle lower than the
    // first line keeps none. The reported size covers only the kept lines.
    if (st.truncate && total + lines[i].height > rect.height + 1e-3f) {
      keep = i;
      r.truncated = true;
      break;
    }
    total += lines[i].height;
  }
  lines.resize(keep);
  r.lineCount = static_cast<int>(lines.size());
  float widest = 0;
  for (const Line& l : lines) widest = std::max(widest, l.width);
  r.size = {widest, total};
  if (!emit) return r;
  // y grows upward. With rect.y 0, height 100 and total 40, alignY 0 puts the top at 100, 0.5 at
  // 70 and 1 at 40.
  float top = rect.y + rect.height - (rect.height - total) * st.alignY;
  float y = top;
  for (const Line& l : lines) {
    float baseline = y - l.ascent;
    float x = rect.x + (rect.width - l.width) * st.alignX;
    for (std::size_t i = l.begin; i < l.end; ++i) {
      const Char& c = cs[i];
      Font* font = f.For(c.bold);
      float s = SizeOf(c, size);
      const FontGlyph& g = font->Glyph(c.cp);
      // A glyph with nothing to draw, such as a space, adds no quad but still moves x on.
      if (g.visible) {
        GlyphQuad q;
        q.min = {x + g.x0 * s, baseline + g.y0 * s};
        q.max = {x + g.x1 * s, baseline + g.y1 * s};
        q.uvMin = {g.u0, g.v0};
        q.uvMax = {g.u1, g.v1};
        q.color = c.color;
        q.font = f.Shared(c.bold);
        r.quads.push_back(q);
      }
      x += Advance(f, cs, i, size);
    }
    y -= l.height;
  }
  return r;
}

}  // namespace

TextLayoutResult LayoutText(const std::string& utf8, const TextStyle& st, Rect rect) {
  Fonts2 f{Fonts::Get(st.family, false), Fonts::Get(st.family, true)};
  // The regular font is required because Fonts2 falls back to it when there is no bold one.
  if (!f.regular) return {};
  std::vector<Char> cs = Parse(utf8, st);
  float size = st.fontSize;
  if (st.bestFit) {
    // Largest whole size that fits both ways without cutting a word, if any
    // size in the range can; otherwise the largest that fits at all.
    const int minSize = std::max(st.minSize, 1), maxSize = std::max(st.maxSize, minSize);
    // Truncation is forced on for the trials because that is how Layout reports that the text is
    // too tall.
    TextStyle strict = st;
    strict.truncate = true;
    // Binary search, relying on smaller sizes fitting whenever a larger one does. For sizes 10 to
    // 20 where 16 is the largest that fits, it tries 15 (fits), 18 (fails), 16 (fits), 17 (fails)
    // and returns 16. A result of 0 means none fitted, which is unambiguous because sizes start at
    // 1.
    auto largest = [&](bool keepWords) {
      int lo = minSize, hi = maxSize, best = 0;
      while (lo <= hi) {
        int mid = (lo + hi) / 2;
        TextLayoutResult t = Layout(cs, f, strict, rect, static_cast<float>(mid), false);
        if (!t.truncated && t.size.x <= rect.width + 1e-3f && !(keepWords && t.brokeWord)) {
          best = mid;
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      return best;
    };
    int best = largest(true);
    if (best == 0) best = largest(false);
    // When nothing fits, the smallest size is used and the caller's own truncate setting decides
    // whether lines are dropped.
    size = static_cast<float>(best == 0 ? minSize : best);
  }
  return Layout(cs, f, st, rect, size, true);
}

Vector2 MeasureText(const std::string& utf8, const TextStyle& st) {
  Fonts2 f{Fonts::Get(st.family, false), Fonts::Get(st.family, true)};
  if (!f.regular) return {};
  // Only explicit newlines split the text here, and the size is always st.fontSize, even when the
  // style asks for best fit.
  TextStyle loose = st;
  loose.wrap = false;
  loose.truncate = false;
  std::vector<Char> cs = Parse(utf8, st);
  return Layout(cs, f, loose, Rect{0, 0, 1e9f, 1e9f}, st.fontSize, false).size;
}

}  // namespace cf
