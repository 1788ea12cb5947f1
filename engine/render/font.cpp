/*
 * Loads TrueType fonts and turns glyphs into distance fields packed in one atlas texture per font.
 * Glyph() looks in the cache first and otherwise has Bake() compute the field, find room with
 * Place() and write it into the atlas alpha. Place() may call GrowAtlas(), which replaces the
 * texture and rewrites the cached coordinates, so atlas pointers and sizes must be read after it.
 * Fonts::Get shares loaded fonts across the process and remembers files it did not find.
 * DecodeUtf8 turns text into the code points that Glyph() takes.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <set>

#include "engine/core/log.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace cf {

// info keeps pointers into data, so the bytes must stay unchanged for as long as the font lives.
struct Font::Impl {
  std::vector<std::uint8_t> data;
  stbtt_fontinfo info{};
};

// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromFile(const std::string& path, std::string* error) {
  std::FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    if (error) *error = "cannot open " + path;
    return nullptr;
  }
  // One read of the whole file (a stream read byte by byte costs tens of ms in
  // the browser, and iostreams add their locale code to the download).
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[1 << 16];
  for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  // fread returns 0 both at the end and on an error; only ferror tells them apart, and it must be
  // asked before the file is closed.
  const bool readAll = !std::ferror(in);
  std::fclose(in);
  if (!readAll) {
    if (error) *error = "cannot read " + path;
    return nullptr;
  }
  std::string name = path;
  // The extension stays in the name: "/fonts/A.ttf" becomes "A.ttf".
  auto slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return FromMemory(std::move(bytes), name, error);
}

std::shared_ptr<Font> Font::FromMemory(std::vector<std::uint8_t> ttf, std::string name, std::string* error) {
  std::shared_ptr<Font> f(new Font());
  f->impl_ = std::make_unique<Impl>();
  // Moved into place before stbtt_InitFont, which stores the pointer it is given.
  f->impl_->data = std::move(ttf);
  f->name_ = std::move(name);
  const unsigned char* d = f->impl_->data.data();
  // Empty input is turned into a failed offset, so stb never reads from a buffer with no bytes.
  int offset = f->impl_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(d, 0);
  if (offset < 0 || !stbtt_InitFont(&f->impl_->info, d, offset)) {
    if (error) *error = f->name_ + " is not a TrueType font";
    return nullptr;
  }
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&f->impl_->info, &asc, &desc, &gap);
  float em = stbtt_ScaleForMappingEmToPixels(&f->impl_->info, 1.0f);
  f->ascent_ = static_cast<float>(asc) * em;
  // The font stores the descent as a negative number below the baseline; the sign is turned so
  // that lineHeight() can add it.
  f->descent_ = static_cast<float>(-desc) * em;
  f->lineGap_ = static_cast<float>(gap) * em;
  f->scale_ = stbtt_ScaleForMappingEmToPixels(&f->impl_->info, kBakeSize);
  // White with zero alpha reads as far outside any glyph. Bake() only writes alpha, so the colour
  // set here stays.
  f->atlas_ = std::make_shared<Texture2D>(512, 256, Color{1, 1, 1, 0});
  f->atlas_->name = f->name_ + " atlas";
  return f;
}

namespace {

struct Segment {
  float x0, y0, x1, y1;
};

// Curves are cut into lines that stray at most this far (pixels) from them.
constexpr float kFlatness = 0.03f;

// A chord over a parameter step h strays |p0 - 2 p1 + p2| h^2 / 4 from a
// quadratic curve (and 3/4 of the larger second difference times h^2 from a cubic).
int Pieces(float secondDifference) {
  // Solves the stray formula for the number of steps: a second difference of 2 gives sqrt(2 /
  // 0.12) = 4.08, so 5 pieces, which stray 0.02 pixels. The cap of 64 keeps the tolerance up to a
  // difference of about 491 pixels.
  float n = std::ceil(std::sqrt(secondDifference / (4 * kFlatness)));
  return std::clamp(static_cast<int>(n), 1, 64);
}

// The glyph's outline in field pixels (y down, from the pen), closed contours.
// Lines of no length are left out: fonts hold stray one-point contours
// (DejaVu's 'u' has one above it) that are no part of the letter.
std::vector<Segment> Outline(const stbtt_vertex* v, int count, float scale) {
  std::vector<Segment> out;
  auto add = [&out](Segment g) {
    if (g.x0 != g.x1 || g.y0 != g.y1) out.push_back(g);
  };
  float px = 0, py = 0, startX = 0, startY = 0;
  // Adds the line back to the contour's start when the font leaves it open. The winding count
  // needs closed contours, or the rest of a pixel row would count as inside.
  auto close = [&] {
    if (px != startX || py != startY) add({px, py, startX, startY});
  };
  for (int i = 0; i < count; ++i) {
    const float x = v[i].x * scale, y = -v[i].y * scale;
    if (v[i].type == STBTT_vmove) {
      close();
      startX = px = x;
      startY = py = y;
      continue;
    }
    if (v[i].type == STBTT_vcurve) {
      const float cx = v[i].cx * scale, cy = -v[i].cy * scale;
      // The curve's start is copied because px and py move along with each piece.
      const float x0 = px, y0 = py;
      const int n = Pieces(std::hypot(x0 - 2 * cx + x, y0 - 2 * cy + y));
      // Stops one short of n: the last piece is added after the branches with the exact end point,
      // so neighbouring pieces share their ends.
      for (int k = 1; k < n; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(n), u = 1 - t;
        const float qx = u * u * x0 + 2 * t * u * cx + t * t * x, qy = u * u * y0 + 2 * t * u * cy + t * t * y;
        add({px, py, qx, qy});
        px = qx;
        py = qy;
      }
    } else if (v[i].type == STBTT_vcubic) {
      const float ax = v[i].cx * scale, ay = -v[i].cy * scale, bx = v[i].cx1 * scale, by = -v[i].cy1 * scale;
      const float x0 = px, y0 = py;
      // Pieces() divides by 4 as for a quadratic, so the factor 3 makes that the 3/4 of the
      // cubic's bound.
      const int n = Pieces(
          3 * std::max(std::hypot(x0 - 2 * ax + bx, y0 - 2 * ay + by), std::hypot(ax - 2 * bx + x, ay - 2 * by + y)));
      for (int k = 1; k < n; ++k) {
        const float t = static_cast<float>(k) / static_cast<float>(n), u = 1 - t;
        const float qx = u * u * u * x0 + 3 * u * u * t * ax + 3 * u * t * t * bx + t * t * t * x;
        const float qy = u * u * u * y0 + 3 * u * u * t * ay + 3 * u * t * t * by + t * t * t * y;
        add({px, py, qx, qy});
        px = qx;
        py = qy;
      }
    }
    add({px, py, x, y});
    px = x;
    py = y;
  }
  // No move follows the last contour, so it is closed here.
  close();
  return out;
}

}  // namespace

// Works in two passes: the first finds each pixel's distance to the nearest outline line, the
// second decides its sign by winding. Nothing is stored in the font, so a call leaves the atlas
// and the cache alone.
bool Font::DistanceField(char32_t cp, GlyphField* out) const {
  *out = GlyphField{};
  const int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
  if (glyph == 0 && cp != U' ') return false;
  int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(&impl_->info, glyph, scale_, scale_, 0, 0, &ix0, &iy0, &ix1, &iy1);
  if (ix0 == ix1 || iy0 == iy1) return true;
  // The box grows by the padding on each side to hold the falloff: a 20 by 30 glyph gets a 30 by
  // 40 field.
  const int w = ix1 - ix0 + 2 * kPadding, h = iy1 - iy0 + 2 * kPadding;
  const float left = static_cast<float>(ix0 - kPadding), top = static_cast<float>(iy0 - kPadding);
  stbtt_vertex* verts = nullptr;
  const int count = stbtt_GetGlyphShape(&impl_->info, glyph, &verts);
  std::vector<Segment> lines = Outline(verts, count, scale_);
  stbtt_FreeShape(&impl_->info, verts);

  // Past kPadding pixels the value is 0 or 255 whatever the distance, so each
  // line only reaches the pixels within that of it.
  const float reach = static_cast<float>(kPadding);
  // Distances stay squared until the second pass, so the inner loop needs no square root. Starting
  // at reach squared also covers pixels that no line comes near.
  std::vector<float> d2(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), reach * reach);
  for (const Segment& g : lines) {
    const float dx = g.x1 - g.x0, dy = g.y1 - g.y0, len2 = dx * dx + dy * dy;
    // The square of a very short line can underflow to 0; inv is then 0 and the distance is taken
    // to its start point.
    const float inv = len2 > 0 ? 1 / len2 : 0;
    // Pixel i has its centre at left + i + 0.5, hence the half. With left = -5 and a line starting
    // at x = 3 this is 2.5, floored to 2, so rounding errs towards one pixel too many. The clamps
    // keep the indices inside the field.
    const int i0 = std::max(0, static_cast<int>(std::floor(std::min(g.x0, g.x1) - reach - left - 0.5f)));
    const int i1 = std::min(w - 1, static_cast<int>(std::ceil(std::max(g.x0, g.x1) + reach - left - 0.5f)));
    const int j0 = std::max(0, static_cast<int>(std::floor(std::min(g.y0, g.y1) - reach - top - 0.5f)));
    const int j1 = std::min(h - 1, static_cast<int>(std::ceil(std::max(g.y0, g.y1) + reach - top - 0.5f)));
    for (int j = j0; j <= j1; ++j) {
      const float sy = top + static_cast<float>(j) + 0.5f;
      float* row = &d2[static_cast<std::size_t>(j) * static_cast<std::size_t>(w)];
      for (int i = i0; i <= i1; ++i) {
        const float sx = left + static_cast<float>(i) + 0.5f;
        // The nearest point on the endless line, held to the segment's two ends by the clamp.
        const float t = std::clamp(((sx - g.x0) * dx + (sy - g.y0) * dy) * inv, 0.0f, 1.0f);
        const float ex = g.x0 + t * dx - sx, ey = g.y0 + t * dy - sy;
        row[i] = std::min(row[i], ex * ex + ey * ey);
      }
    }
  }

  // Inside or out by the non-zero winding rule, one scan line per pixel row.
  out->width = w;
  out->height = h;
  out->xoff = ix0 - kPadding;
  out->yoff = iy0 - kPadding;
  out->values.resize(d2.size());
  const float perPixel = 128.0f / reach;
  std::vector<std::pair<float, int>> crossings;
  for (int j = 0; j < h; ++j) {
    const float sy = top + static_cast<float>(j) + 0.5f;
    crossings.clear();
    for (const Segment& g : lines) {
      // An end exactly on the scan line counts as above it, so a corner shared by two lines is not
      // counted twice. Level lines are skipped as well, which keeps the division below from being
      // by zero.
      if ((g.y0 <= sy) == (g.y1 <= sy)) continue;
      crossings.emplace_back(g.x0 + (sy - g.y0) * (g.x1 - g.x0) / (g.y1 - g.y0), g.y1 > g.y0 ? 1 : -1);
    }
    // The sweep along the row takes crossings in order of x, adding those left of each pixel's
    // centre to the winding.
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    std::size_t next = 0;
    for (int i = 0; i < w; ++i) {
      const float sx = left + static_cast<float>(i) + 0.5f;
      while (next < crossings.size() && crossings[next].first < sx) winding += crossings[next++].second;
      const std::size_t at = static_cast<std::size_t>(j) * static_cast<std::size_t>(w) + static_cast<std::size_t>(i);
      const float dist = std::sqrt(d2[at]);
      // With 25.6 steps a pixel, 2 pixels inside gives 179 and 2 pixels outside gives 76. At the
      // full reach of 5 the sum is 256 inside, which the clamp brings to 255, and 0 outside.
      const float v = 128.0f + perPixel * (winding != 0 ? dist : -dist);
      out->values[at] = static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
    }
  }
  return true;
}

bool Font::HasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0; }

// Returned in em units like FontGlyph::advance: -128 units in a font of 2048 units per em is
// -0.0625.
float Font::Kerning(char32_t a, char32_t b) const {
  int k = stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b));
  return static_cast<float>(k) * scale_ / kBakeSize;
}

void Font::GrowAtlas() {
  // Double the height, keeping what is baked (rows are bottom first, so uv v shrinks by half).
  const Texture2D& old = *atlas_;
  auto bigger = std::make_shared<Texture2D>(old.width(), old.height() * 2, Color{1, 1, 1, 0});
  bigger->name = old.name;
  // A single copy is enough because the width is unchanged, so every old row keeps its offset.
  std::memcpy(bigger->mutableRgba().data(), old.rgba().data(), old.rgba().size());
  // A glyph at v = 0.5 in a 256 high atlas sits at row 128, which is 0.25 of 512. Coordinates a
  // caller copied earlier are not updated.
  for (auto& [cp, g] : glyphs_) {
    g.v0 *= 0.5f;
    g.v1 *= 0.5f;
  }
  // Anyone still holding the old texture keeps it alive, but it gets no new glyphs.
  atlas_ = std::move(bigger);
}

// Fills the atlas in shelves from left to right, each as tall as its tallest glyph, with a pixel
// between neighbours. Space is never given back. Returns false for a glyph wider than the atlas,
// or when it does not fit at the height limit.
bool Font::Place(int w, int h, int* x, int* y) {
  const int W = atlas_->width();
  if (w > W) return false;
  // With shelfX_ at 490 and a width of 30, 520 passes 512 and a new shelf starts.
  if (shelfX_ + w > W) {
    shelfY_ += shelfH_ + 1;
    shelfX_ = 0;
    shelfH_ = 0;
  }
  while (shelfY_ + h > atlas_->height()) {
    if (atlas_->height() >= 4096) return false;
    GrowAtlas();
  }
  *x = shelfX_;
  *y = shelfY_;
  shelfX_ += w + 1;
  shelfH_ = std::max(shelfH_, h);
  return true;
}

// False means only that the font lacks the glyph. An empty glyph, or one with no room in the
// atlas, returns true but invisible, with its advance already set so that the text keeps its
// spacing.
bool Font::Bake(char32_t cp, FontGlyph& g) {
  GlyphField field;
  if (!DistanceField(cp, &field)) return false;
  int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, glyph, &adv, &lsb);
  g.advance = static_cast<float>(adv) * scale_ / kBakeSize;
  const int w = field.width, h = field.height, xoff = field.xoff, yoff = field.yoff;
  const std::uint8_t* sdf = field.values.data();
  if (field.values.empty()) {
    g.visible = false;
    return true;
  }
  int ax = 0, ay = 0;
  if (!Place(w, h, &ax, &ay)) {
    g.visible = false;
    return true;
  }
  // The bitmap's row 0 is its top; the atlas stores rows bottom first.
  auto& px = atlas_->mutableRgba();
  const int W = atlas_->width();
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      // With h = 40, field row 0 goes to atlas row ay + 39. Four bytes make a pixel, and alpha is
      // the last.
      std::size_t dst = (static_cast<std::size_t>(ay + (h - 1 - row)) * W + static_cast<std::size_t>(ax + col)) * 4;
      px[dst + 3] = sdf[row * w + col];
    }
  atlas_->Apply();
  const float inv = 1.0f / kBakeSize;
  g.x0 = static_cast<float>(xoff) * inv;
  g.x1 = static_cast<float>(xoff + w) * inv;
  // The quad includes the padding, so it is larger than the visible letter. A yoff of -35 and h =
  // 40 give y1 = 0.875 and y0 = -0.125.
  g.y1 = static_cast<float>(-yoff) * inv;  // stb's y grows downwards
  g.y0 = static_cast<float>(-yoff - h) * inv;
  const float AW = static_cast<float>(W), AH = static_cast<float>(atlas_->height());
  g.u0 = static_cast<float>(ax) / AW;
  g.u1 = static_cast<float>(ax + w) / AW;
  g.v0 = static_cast<float>(ay) / AH;
  g.v1 = static_cast<float>(ay + h) / AH;
  g.visible = true;
  return true;
}

// The returned reference outlasts later insertions, since unordered_map does not move its
// elements, but GrowAtlas() can change the v values behind it.
const FontGlyph& Font::Glyph(char32_t cp) {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  FontGlyph g;
  if (!Bake(cp, g)) {
    // A font without '?' gets an invisible entry here, which also ends the recursion from the
    // fallback below.
    if (cp == U'?') {
      return glyphs_.emplace(cp, g).first->second;
    }
    // The fallback is stored under the missing code point too, so it is looked up once and its
    // copy is adjusted when the atlas grows.
    const FontGlyph& q = Glyph(U'?');
    return glyphs_.emplace(cp, q).first->second;
  }
  return glyphs_.emplace(cp, g).first->second;
}

// ---- Family lookup -----------------------------------------------------------------

namespace {
// Process-wide on purpose: font files and the glyphs baked from them are the
// same for every run, and their atlases live in the one GL context. Main
// thread only, like drawing.
struct FontRegistry {
  std::vector<std::string> dirs;
  std::map<std::string, std::shared_ptr<Font>> loaded;
  std::set<std::string> missing;
};
FontRegistry& Registry() {
  static FontRegistry r;
  return r;
}
}  // namespace

namespace Fonts {

// Does not clear the list of missing files: a family already looked up in vain stays missing until
// Clear().
void AddSearchPath(const std::string& dir) { Registry().dirs.push_back(dir); }

// The first folder with a loadable file wins, so a broken file falls through to the next folder.
// Both outcomes are remembered by file name, which keeps a missing font from searching the disk
// and logging on each call.
std::shared_ptr<Font> Get(const std::string& family, bool bold) {
  FontRegistry& r = Registry();
  std::string file = family + (bold ? "-Bold" : "") + ".ttf";
  auto it = r.loaded.find(file);
  if (it != r.loaded.end()) return it->second;
  if (r.missing.count(file)) return nullptr;
  std::vector<std::string> dirs = {"/fonts"};
  dirs.insert(dirs.end(), r.dirs.begin(), r.dirs.end());
  dirs.push_back("/usr/share/fonts/truetype/dejavu");
  for (const std::string& d : dirs) {
    std::string error;
    if (auto f = Font::FromFile(d + "/" + file, &error)) {
      r.loaded.emplace(file, f);
      return f;
    }
  }
  r.missing.insert(file);
  Debug::LogWarning("Font " + file + " not found: its texts are not drawn");
  return nullptr;
}

// The added folders stay. Fonts still held elsewhere live on, and the next Get() loads a separate
// copy with its own atlas.
void Clear() {
  Registry().loaded.clear();
  Registry().missing.clear();
}

}  // namespace Fonts

// The lead byte gives the number of continuation bytes n and the top bits; each continuation adds
// six more. C3 A9 starts with 3, and 3 * 64 + 0x29 makes U+00E9.
std::u32string DecodeUtf8(const std::string& s) {
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    std::size_t n;
    char32_t cp;
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      n = 1;
      cp = c & 0x1Fu;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2;
      cp = c & 0x0Fu;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3;
      cp = c & 0x07u;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    bool ok = i + n < s.size();  // every continuation byte is there
    for (std::size_t k = 1; ok && k <= n; ++k) {
      unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (cc & 0x3Fu);
    }
    // Only the lead byte is skipped, so the bytes after it are decoded afresh: E2 followed by 41
    // gives U+FFFD and then 'A'.
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += n + 1;
  }
  return out;
}

}  // namespace cf
