// Baking a face's Latin letters into its distance-field atlas, as the first
// frame of a screen does for its texts, against stb_truetype's exact field.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/render/font.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace {

// Both benchmarks read this file, so they work on the same outlines.
const std::string kFace = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The font is loaded anew for each iteration while the clock is stopped, so the measured time is
// that of the Glyph calls, each on a font that has served no earlier pass.
void BM_BakeLatinLetters(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::string error;
    auto font = cf::Font::FromFile(kFace, &error);
    if (!font) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.ResumeTiming();
    for (char32_t c = 0x21; c <= 0x7E; ++c) benchmark::DoNotOptimize(font->Glyph(c).u1);
  }
  state.SetLabel("94 glyphs, outline cut into lines");
}
BENCHMARK(BM_BakeLatinLetters)->Unit(benchmark::kMillisecond);

void BM_BakeLatinLettersExact(benchmark::State& state) {
  std::ifstream in(kFace, std::ios::binary);
  std::vector<unsigned char> ttf{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  stbtt_fontinfo info;
  // The empty test comes first because an unreadable file leaves no bytes for stb_truetype to
  // parse. The font info keeps pointing into ttf, so the vector must outlive the loop.
  if (ttf.empty() || !stbtt_InitFont(&info, ttf.data(), 0)) {
    state.SkipWithError("no DejaVu Sans");
    return;
  }
  const float scale = stbtt_ScaleForMappingEmToPixels(&info, cf::Font::kBakeSize);
  for (auto _ : state) {
    for (int c = 0x21; c <= 0x7E; ++c) {
      int w = 0, h = 0, x = 0, y = 0;
      // An outline edge gets the value 128 and each pixel of distance changes it by 128 /
      // kPadding, so the field falls to 0 exactly kPadding pixels outside the letter.
      unsigned char* sdf =
          stbtt_GetCodepointSDF(&info, scale, c, cf::Font::kPadding, 128, 128.0f / cf::Font::kPadding, &w, &h, &x, &y);
      benchmark::DoNotOptimize(sdf);
      stbtt_FreeSDF(sdf, nullptr);
    }
  }
  state.SetLabel("94 glyphs, stb_truetype's exact field");
}
BENCHMARK(BM_BakeLatinLettersExact)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
