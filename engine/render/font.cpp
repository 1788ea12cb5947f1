#include "engine/render/font.h"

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

struct Font::Impl {
  std::vector<std::uint8_t> data;
  stbtt_fontinfo info{};
};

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
  const bool readAll = !std::ferror(in);
  std::fclose(in);
  if (!readAll) {
    if (error) *error = "cannot read " + path;
    return nullptr;
  }
  std::string name = path;
  auto slash = name.find_last_of('/');
  if (slash != std::string::npos) name = name.substr(slash + 1);
  return FromMemory(std::move(bytes), name, error);
}

std::shared_ptr<Font> Font::FromMemory(std::vector<std::uint8_t> ttf, std::string name, std::string* error) {
  std::shared_ptr<Font> f(new Font());
  f->impl_ = std::make_unique<Impl>();
  f->impl_->data = std::move(ttf);
  f->name_ = std::move(name);
  const unsigned char* d = f->impl_->data.data();
  int offset = f->impl_->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(d, 0);
  if (offset < 0 || !stbtt_InitFont(&f->impl_->info, d, offset)) {
    if (error) *error = f->name_ + " is not a TrueType font";
    return nullptr;
  }
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&f->impl_->info, &asc, &desc, &gap);
  float em = stbtt_ScaleForMappingEmToPixels(&f->impl_->info, 1.0f);
  f->ascent_ = static_cast<float>(asc) * em;
  f->descent_ = static_cast<float>(-desc) * em;
  f->lineGap_ = static_cast<float>(gap) * em;
  f->scale_ = stbtt_ScaleForMappingEmToPixels(&f->impl_->info, kBakeSize);
  f->atlas_ = std::make_shared<Texture2D>(512, 256, Color{1, 1, 1, 0});
  f->atlas_->name = f->name_ + " atlas";
  return f;
}

bool Font::HasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0; }

float Font::Kerning(char32_t a, char32_t b) const {
  int k = stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b));
  return static_cast<float>(k) * scale_ / kBakeSize;
}

void Font::GrowAtlas() {
  // Double the height, keeping what is baked (rows are bottom first, so uv v shrinks by half).
  const Texture2D& old = *atlas_;
  auto bigger = std::make_shared<Texture2D>(old.width(), old.height() * 2, Color{1, 1, 1, 0});
  bigger->name = old.name;
  std::memcpy(bigger->mutableRgba().data(), old.rgba().data(), old.rgba().size());
  for (auto& [cp, g] : glyphs_) {
    g.v0 *= 0.5f;
    g.v1 *= 0.5f;
  }
  atlas_ = std::move(bigger);
}

bool Font::Place(int w, int h, int* x, int* y) {
  const int W = atlas_->width();
  if (w > W) return false;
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

bool Font::Bake(char32_t cp, FontGlyph& g) {
  int glyph = stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp));
  if (glyph == 0 && cp != U' ') return false;
  int adv = 0, lsb = 0;
  stbtt_GetGlyphHMetrics(&impl_->info, glyph, &adv, &lsb);
  g.advance = static_cast<float>(adv) * scale_ / kBakeSize;
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* sdf =
      stbtt_GetGlyphSDF(&impl_->info, scale_, glyph, kPadding, 128, 128.0f / kPadding, &w, &h, &xoff, &yoff);
  if (!sdf || w <= 0 || h <= 0) {
    if (sdf) stbtt_FreeSDF(sdf, nullptr);
    g.visible = false;
    return true;
  }
  int ax = 0, ay = 0;
  if (!Place(w, h, &ax, &ay)) {
    stbtt_FreeSDF(sdf, nullptr);
    g.visible = false;
    return true;
  }
  // The bitmap's row 0 is its top; the atlas stores rows bottom first.
  auto& px = atlas_->mutableRgba();
  const int W = atlas_->width();
  for (int row = 0; row < h; ++row)
    for (int col = 0; col < w; ++col) {
      std::size_t dst = (static_cast<std::size_t>(ay + (h - 1 - row)) * W + static_cast<std::size_t>(ax + col)) * 4;
      px[dst + 3] = sdf[row * w + col];
    }
  stbtt_FreeSDF(sdf, nullptr);
  atlas_->Apply();
  const float inv = 1.0f / kBakeSize;
  g.x0 = static_cast<float>(xoff) * inv;
  g.x1 = static_cast<float>(xoff + w) * inv;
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

const FontGlyph& Font::Glyph(char32_t cp) {
  auto it = glyphs_.find(cp);
  if (it != glyphs_.end()) return it->second;
  FontGlyph g;
  if (!Bake(cp, g)) {
    if (cp == U'?') {
      return glyphs_.emplace(cp, g).first->second;
    }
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

void AddSearchPath(const std::string& dir) { Registry().dirs.push_back(dir); }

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

void Clear() {
  Registry().loaded.clear();
  Registry().missing.clear();
}

}  // namespace Fonts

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
