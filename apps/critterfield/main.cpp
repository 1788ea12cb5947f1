// critterfield: the game. Headless for tests and the bot; the window and the
// browser shells drive the same session.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <string>

#include <algorithm>
#include <vector>
#if !defined(__EMSCRIPTEN__)
#include <sys/resource.h>
#endif

#include "content/bot/autoplay_bot.h"
#include "content/bot/invariants.h"
#include "content/command_line.h"
#include "content/screenshot_visit.h"
#include "content/session.h"
#include "content/store_warning.h"
#include "game/base/save_keys.h"
#include "game/services/setting_manager.h"
#include "game/services/vibration_manager.h"
#include "content/visuals/map_dressing.h"
#include "engine/core/log.h"
#include "engine/app/app_loop.h"
#include "engine/app/debug_query.h"
#include "engine/platform/open_url.h"
#include "engine/platform/quality_settings.h"
#include "engine/render/mesh_builder.h"
#include "engine/storage/store_path.h"
#if defined(CF_HAVE_LOCAL_STORAGE)
#include "engine/storage/backends/web/local_storage_store.h"
#endif
#include "engine/audio/audio_engine.h"
#include "engine/audio/null_audio_backend.h"
#if defined(CF_HAVE_OPENAL)
#include "engine/audio/backends/openal/openal_backend.h"
#endif

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
// The browser's vibration, where it has one (phones' Chrome; not Safari or desktops).
// clang-format off
EM_JS(int, cf_js_can_vibrate, (), { return (typeof navigator !== 'undefined' && typeof navigator.vibrate === 'function') ? 1 : 0; });
EM_JS(void, cf_js_vibrate, (int ms), { try { navigator.vibrate(ms); } catch (e) {} });
// clang-format on
#endif

namespace {

using Args = cf::content::CommandLine;

// Outlives main: the browser's loop keeps calling it after main returns.
cf::content::GameSession* g_session = nullptr;
// The bot driving the window session (--autoplay), or none.
cf::content::AutoplayBot* g_bot = nullptr;
// Where the window session's recording goes at quit (--record), or empty.
std::string g_recordPath;
std::uint64_t g_recordSeed = 1;
// The window session's summary, taken at quit before the world is torn down.
bool g_wantSummary = false;
std::string g_windowSummary;
// The run's ads mode, stamped on its tapes.
std::string g_adsMode = "house";

// The tape so far stamped with the run; a copy, so recording can go on.
cf::content::InputTape StampedTape(const cf::content::GameSession& session, std::uint64_t seed, bool autoplay) {
  cf::content::InputTape tape = session.tape();
  tape.seed = seed;
  tape.settings["frames"] = session.frames();
  tape.settings["autoplay"] = autoplay;
  tape.settings["ads"] = g_adsMode;
  // A fixed-step run needs no frame times: the replay steps the same way.
  bool fixed = true;
  for (float d : tape.deltas) fixed = fixed && d == session.fixedStep();
  if (fixed) tape.deltas.clear();
  return tape;
}

// Each frame's update time in ms, for the summary's frame figures.
std::vector<double> g_frameMs;

double MsSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The main thread's CPU time in ms. A frame's wall time on a shared machine
// includes time the thread sat preempted; its CPU time is the game's own work.
double ThreadCpuMs() {
#if !defined(__EMSCRIPTEN__)
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0) return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
#endif
  return 0;
}
// The most CPU one headless frame took (asked only of frames slow on the wall
// clock). The thread clock is a system call, a few per cent of a bot run, so it
// is read only when CF_FRAME_CPU=1 asks for the figure.
double g_frameCpuMaxMs = 0;
bool FrameCpuWanted() {
  const char* v = std::getenv("CF_FRAME_CPU");
  return v && std::strcmp(v, "1") == 0;
}

// Frames of a map change: while a scene loads or its build work is pending,
// and a few after, when the new map's meshes are first drawn.
struct MapChangeFrames {
  double maxMs = 0;
  long frames = 0;
  int after = 0;
  void Count(cf::content::GameSession& session, double ms) {
    // The first frame is the boot's (shaders, the home screen), not a map's.
    if (session.frames() <= 1) return;
    auto& scenes = session.world().scenes();
    if (scenes.busy() || scenes.deferredWorkCount() > 0) after = 30;
    if (after <= 0) return;
    --after;
    ++frames;
    maxMs = std::max(maxMs, ms);
  }
};
MapChangeFrames g_mapChange;

// The median, 99th and 99.9th percentile and the slowest frame of a run.
void AddFrameFigures(std::vector<double> frameMs, cf::Json& summary) {
  if (frameMs.empty()) return;
  std::sort(frameMs.begin(), frameMs.end());
  summary["frame_ms_p50"] = static_cast<float>(frameMs[frameMs.size() / 2]);
  summary["frame_ms_p99"] = static_cast<float>(frameMs[std::min(frameMs.size() - 1, frameMs.size() * 99 / 100)]);
  summary["frame_ms_p999"] = static_cast<float>(frameMs[std::min(frameMs.size() - 1, frameMs.size() * 999 / 1000)]);
  summary["frame_ms_max"] = static_cast<float>(frameMs.back());
  if (g_frameCpuMaxMs > 0) summary["frame_cpu_ms_max"] = static_cast<float>(g_frameCpuMaxMs);
  summary["map_change_frames"] = g_mapChange.frames;
  summary["map_change_frame_ms_max"] = static_cast<float>(g_mapChange.maxMs);
}

// Writes the stamped tape; false with a message on failure.
bool SaveRecording(const cf::content::GameSession& session, const std::string& path, std::uint64_t seed,
                   bool autoplay) {
  std::string err;
  if (!StampedTape(session, seed, autoplay).Save(path, &err)) {
    std::fprintf(stderr, "critterfield: %s\n", err.c_str());
    return false;
  }
  return true;
}

// The browser opens its sound device once the first frame has been shown
// (this is the next frame's start); elsewhere the device opened at boot.
void OpenAudioLater([[maybe_unused]] cf::content::GameSession& session) {
#if defined(CF_HAVE_OPENAL) && defined(__EMSCRIPTEN__)
  if (session.frames() != 1) return;
  cf::InstallOpenALBackend();
  session.world().Module<cf::AudioEngine>().UseBackend(std::make_unique<cf::OpenALBackend>());
#endif
}

void Usage() {
  std::puts(
      "usage: critterfield [--headless] [--frames N | --seconds S] [--summary] [--store PATH|:memory:] [--seed N]\n"
      "  --headless   run without a window at a fixed 60 Hz step\n"
      "  --frames N   stop after N frames (headless)\n"
      "  --seconds S  stop after S simulated seconds (headless)\n"
      "  --summary    print one JSON line with the run's figures at exit\n"
      "  --store PATH the save file (default: the user's data folder); :memory: keeps nothing\n"
      "  --seed N     seed of the game's random generator\n"
      "  --autoplay   the bot plays (through touches only), headless or in the window\n"
      "  --dev        developer mode: quality and scene overlays\n"
      "  --visit M:X:Z (window) go straight to map M at (X, Z), for screenshots of the world\n"
      "  --bot STYLE  the bot plays in that style: expert (the default) or novice (slow, imprecise, no ads)\n"
      "  --check      (headless) check the game's invariants; stop at the first failure with exit code 3\n"
      "  --record F   write the seed, settings, screen, frame times and every input event to F\n"
      "  --replay F   play F back headless and print the summary\n"
      "  --ads MODE   house (our own ads, the default), none, nofill (nothing loads) or fail (ads fail to show)\n"
      "  --memory MB  pretend to be a device with MB of memory: the quality level is picked as it would be\n"
      "  --screenshot F  (window) save frame --screenshot-frame N (default 60) as a PNG\n"
      "  --list-save-keys  print every key the game keeps in its store and whether it holds a number or text\n"
      "Valued options also take --option=VALUE. Exit codes: 1 a file that cannot be used (a tape, a save\n"
      "file that is not the game's), 2 a bad command line, 3 a failed --check, 4 progress not saved.");
}

// Reads the command line and, for a replay, its tape. An exit code when the
// run stops here (help, a bad line, a tape that cannot be read).
std::optional<int> ReadCommandLine(int argc, char** argv, Args& args, cf::content::InputTape& replayTape) {
  std::string err;
  if (!cf::content::ParseCommandLine(argc, argv, args, &err)) {
    std::fprintf(stderr, "critterfield: %s\n", err.c_str());
    Usage();
    return cf::content::kExitBadCommandLine;
  }
  if (args.help) {
    Usage();
    return 0;
  }
  if (args.listSaveKeys) {
    std::fputs(cf::content::SaveKeyList().c_str(), stdout);
    return 0;
  }
  if (!args.replay.empty()) {
    if (!cf::content::InputTape::Load(args.replay, replayTape, &err)) {
      std::fprintf(stderr, "critterfield: %s\n", err.c_str());
      return cf::content::kExitBadFile;
    }
    // A replay runs as recorded: same seed, same length, a fresh memory store.
    args.seed = replayTape.seed;
    args.frames = replayTape.settings.value("frames", args.frames);
    args.store = ":memory:";
    args.autoplay = false;
    args.ads = replayTape.settings.value("ads", std::string("none"));
    // Overlays take touches, so a replay shows them exactly when the recording did.
    args.dev = replayTape.settings.value("developer", false);
    if (!replayTape.settings.value("fresh_store", true))
      std::fprintf(stderr,
                   "critterfield: %s was recorded on an existing save; replayed from an empty one it may part\n",
                   args.replay.c_str());
  }
  return std::nullopt;
}

cf::content::SessionOptions SessionOptionsFor(const Args& args) {
  cf::content::SessionOptions opts;
  opts.storePath = args.store.empty() ? cf::DefaultStorePath() : args.store;
  opts.seed = args.seed;
  opts.ads = args.ads;
  opts.developer = args.dev;
  return opts;
}

// The platform's own pieces: vibration and localStorage in the browser, sound in a window.
void InstallPlatformBackends([[maybe_unused]] const Args& args, [[maybe_unused]] cf::content::SessionOptions& opts) {
#if defined(__EMSCRIPTEN__)
  opts.setUpWorld = [] {
    cf::SettingManager::SetVibrationAvailable(cf_js_can_vibrate() != 0);
    cf::VibrationManager::SetBackend([](int ms) { cf_js_vibrate(ms); });
  };
#endif
#if defined(CF_HAVE_LOCAL_STORAGE)
  if (args.store.empty()) opts.store = std::make_shared<cf::LocalStorageStore>();
#endif
  // Nobody hears a headless run: its voices keep time without their samples being made.
  if (args.headless || !args.replay.empty())
    cf::AudioEngine::SetBackendFactory([] { return cf::NullAudioBackend::StandIn(); });
#if defined(CF_HAVE_OPENAL)
  bool windowed = !args.headless && args.replay.empty();
#if defined(__EMSCRIPTEN__)
  // Making the browser's audio context takes about 0.1 s: the first frame goes
  // out first, over a silent stand-in that keeps the voices' time (OpenAudioLater).
  if (windowed) cf::AudioEngine::SetBackendFactory([] { return cf::NullAudioBackend::StandIn(); });
#else
  if (windowed) cf::InstallOpenALBackend();
#endif
#endif
}

// --memory: the run's world takes the pretend device's memory before the
// quality manager reads it.
void PretendDevice(const Args& args, cf::content::SessionOptions& opts) {
  if (args.memoryMb <= 0) return;
  opts.setUpWorld = [mb = args.memoryMb, before = std::move(opts.setUpWorld)] {
    if (before) before();
    cf::SystemInfo::SetMemoryOverride(mb, mb);
  };
}

bool IsInteractive([[maybe_unused]] const Args& args) {
#if defined(__EMSCRIPTEN__)
  return true;
#else
  return !args.headless && args.replay.empty() && cf::HasWindowSupport();
#endif
}

// Headless runs draw nothing: the frame is for the game alone, and no mesh is built.
void SetUpDrawing(cf::content::SessionOptions& opts, bool interactive) {
  opts.render = interactive;
  cf::MeshBuilder::SetGeometryWanted(interactive);
#if !defined(__EMSCRIPTEN__)
  cf::content::visuals::SetDressingThreaded(interactive);
#endif
}

bool BootSession(cf::content::GameSession& session, const cf::content::SessionOptions& opts, const Args& args) {
  std::string err;
  if (!session.Boot(opts, &err)) {
    std::fprintf(stderr, "critterfield: %s\n", err.c_str());
    return false;
  }
  // A replay starts from an empty store; say in the tape when this run did not.
  session.tape().settings["developer"] = args.dev;
  session.tape().settings["fresh_store"] = !session.store().HasKey(cf::StoredKey(cf::SaveKey::MONSTERS)) &&
                                           !session.store().HasKey(cf::StoredKey(cf::SaveKey::GAMESAVE));
  return true;
}

// ---- The window (native or browser) -----------------------------------------

cf::AppConfig WindowConfig(const Args& args) {
  cf::AppConfig cfg;
  cfg.screenshotPath = args.screenshot;
  cfg.screenshotFrame = args.screenshotFrame;
  cfg.run.frames = args.frames > 0 ? args.frames : 0;
  cfg.run.seconds = args.seconds > 0 ? args.seconds : 0;
  cfg.onPause = [](bool p) { g_session->Pause(p); };
  cfg.onQuit = [] {
    if (g_wantSummary && g_windowSummary.empty()) {
      auto summary = g_session->Summary();
      AddFrameFigures(g_frameMs, summary);
      g_windowSummary = cf::DumpJson(summary);
    }
    g_session->Quit();
    // Written once, when the window closes or the page goes.
    if (!g_recordPath.empty()) SaveRecording(*g_session, g_recordPath, g_recordSeed, g_bot != nullptr);
    g_recordPath.clear();
  };
  return cfg;
}

void StartWindowRecording(cf::content::GameSession& session, const Args& args) {
  if (args.record.empty()) return;
  g_recordPath = args.record;
  g_recordSeed = args.seed;
  session.StartRecording();
  // The page offers the tape for download while the game runs.
  cf::DebugQuery::SetTapeProvider(
      [] { return cf::DumpJson(StampedTape(*g_session, g_recordSeed, g_bot != nullptr).ToJson()); });
}

void RouteWindowInput(cf::AppConfig& cfg) {
  cfg.input.touch = [](int id, cf::TouchPhase ph, cf::Vector2 p) { g_session->InjectTouch(id, ph, p); };
  cfg.input.mouse = [](bool down, cf::Vector2 p) { g_session->InjectMouse(down, p); };
  cfg.input.mouseMove = [](cf::Vector2 p) { g_session->InjectMouseMove(p); };
  cfg.input.key = [](cf::KeyCode k, bool down) { g_session->InjectKey(k, down); };
}

int RunWindow(cf::content::GameSession& session, const Args& args) {
  cf::InstallUrlOpener();
  cf::AppConfig cfg = WindowConfig(args);
  g_wantSummary = args.summary;
  StartWindowRecording(session, args);
  // The bot can drive the window too (demos, screenshots).
  static cf::content::AutoplayBot windowBot(args.seed, args.botStyle);
  if (args.autoplay) g_bot = &windowBot;
  static std::optional<cf::content::ScreenshotVisit> visit = args.visit;
  // Screenshots and the bot step at 60 Hz whatever the display does, so a
  // frame number names the same moment of the same run every time.
  if (args.autoplay || !args.screenshot.empty()) cfg.fixedStep = true;
  RouteWindowInput(cfg);
  cf::DebugQuery::SetProvider([] { return cf::DumpJson(g_session->Summary()); });
  int rc = cf::RunApp(cfg, [](float dt) {
    OpenAudioLater(*g_session);
    if (g_bot) g_bot->Step(*g_session);
    if (visit) visit->Step(*g_session);
    // The frame as the game and the renderer make it, before the swap waits.
    auto t0 = std::chrono::steady_clock::now();
    g_session->Tick(dt);
    if (g_wantSummary) {
      g_frameMs.push_back(MsSince(t0));
      g_mapChange.Count(*g_session, g_frameMs.back());
    }
    return !g_session->world().quitRequested();
  });
  // A loop that ended without the quit call (no display) still keeps its tape.
  if (!g_recordPath.empty() && !SaveRecording(session, g_recordPath, g_recordSeed, g_bot != nullptr)) rc = rc ? rc : 1;
  if (!g_windowSummary.empty()) std::printf("%s\n", g_windowSummary.c_str());
  return rc;
}

// ---- Headless ---------------------------------------------------------------

long HeadlessFrames(const Args& args) {
  long frames = args.frames;
  if (frames < 0 && args.seconds >= 0) frames = static_cast<long>(args.seconds * 60.0 + 0.5);
  if (frames < 0) frames = 600;
  return frames;
}

// Steps the run, timing every frame; 3 when a check fails, else 0.
int StepHeadless(cf::content::GameSession& session, const Args& args, long frames, cf::content::AutoplayBot& bot,
                 cf::content::InvariantChecker& checker, std::vector<double>& frameMs) {
  // Grows as it goes: a long run asked for need not be paid for up front.
  frameMs.reserve(static_cast<std::size_t>(std::min(frames, 1L << 16)));
  const bool frameCpu = FrameCpuWanted();
  for (long f = 0; f < frames && !session.world().quitRequested(); ++f) {
    if (args.autoplay) bot.Step(session);
    const double cpu0 = frameCpu ? ThreadCpuMs() : 0;
    auto t0 = std::chrono::steady_clock::now();
    session.Tick();
    frameMs.push_back(MsSince(t0));
    // A frame cannot use more CPU than wall time, so only slow ones are asked.
    if (frameCpu && frameMs.back() > 1.0) g_frameCpuMaxMs = std::max(g_frameCpuMaxMs, ThreadCpuMs() - cpu0);
    g_mapChange.Count(session, frameMs.back());
    if (args.check) {
      std::string failure = checker.AfterFrame(session);
      if (failure.empty() && f % 30 == 29) failure = checker.Check(session);
      if (!failure.empty()) {
        std::fprintf(stderr, "critterfield: invariant failed at frame %ld: %s\n", session.frames(), failure.c_str());
        return 3;
      }
    }
  }
  return 0;
}

void AddTimings(cf::Json& summary, const cf::content::GameSession& session, std::chrono::steady_clock::time_point wall0,
                std::vector<double>& frameMs) {
  summary["wall_seconds"] =
      static_cast<float>(std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count());
  summary["boot_seconds"] = static_cast<float>(session.bootSeconds());
  AddFrameFigures(std::move(frameMs), summary);
}

void AddResourceUse([[maybe_unused]] cf::Json& summary) {
#if !defined(__EMSCRIPTEN__)
  rusage usage{};
  if (getrusage(RUSAGE_SELF, &usage) == 0) {
    summary["peak_rss_mb"] = static_cast<float>(usage.ru_maxrss / 1024.0);
    auto seconds = [](timeval t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    summary["cpu_seconds"] = static_cast<float>(seconds(usage.ru_utime) + seconds(usage.ru_stime));
  }
#endif
}

void AddCheckFigures(cf::Json& summary, const cf::content::InvariantChecker& checker) {
  summary["checks"] = checker.checks();
  summary["saves_checked"] = checker.saves();
  summary["objects_peak"] = checker.peakObjects();
}

void AddBotFigures(cf::Json& summary, const cf::content::AutoplayBot& bot) {
  summary["bot"] = cf::Json{{"taps", bot.taps()},
                            {"drags", bot.drags()},
                            {"potions", bot.potionsThrown()},
                            {"map_changes", bot.mapChanges()},
                            {"retreats", bot.retreats()},
                            {"style", bot.style().name},
                            {"collection_visits", bot.collection().visits()},
                            {"capture_taps", bot.captureTaps()},
                            {"ads_watched", bot.adsWatched()}};
}

int RunHeadless(cf::content::GameSession& session, const Args& args, const cf::content::InputTape& replayTape,
                std::chrono::steady_clock::time_point wall0) {
  const long frames = HeadlessFrames(args);
  if (!args.record.empty()) session.StartRecording();
  if (!args.replay.empty()) session.SetReplay(replayTape);
  cf::content::AutoplayBot bot(args.seed, args.botStyle);
  cf::content::InvariantChecker checker;
  std::vector<double> frameMs;
  int exitCode = StepHeadless(session, args, frames, bot, checker, frameMs);
  auto summary = session.Summary();
  session.Quit();
  AddTimings(summary, session, wall0, frameMs);
  AddResourceUse(summary);
  if (args.check) AddCheckFigures(summary, checker);
  if (args.autoplay) AddBotFigures(summary, bot);
  if (!args.record.empty() && !SaveRecording(session, args.record, args.seed, args.autoplay))
    exitCode = exitCode ? exitCode : 1;
  // Quit saved too: progress that never reached the store fails the run.
  if (int lost = cf::content::AddStoreFigures(session.store(), summary); lost > 0) {
    std::fprintf(stderr, "critterfield: %d writes to the store were lost\n", lost);
    exitCode = exitCode ? exitCode : cf::content::kExitWritesLost;
  }
  if (args.summary) std::printf("%s\n", cf::DumpJson(summary).c_str());
  return exitCode;
}

}  // namespace

int main(int argc, char** argv) {
  Args args;
  cf::content::InputTape replayTape;
  if (std::optional<int> stop = ReadCommandLine(argc, argv, args, replayTape)) return *stop;
  g_adsMode = args.ads;
  cf::content::SessionOptions opts = SessionOptionsFor(args);
  InstallPlatformBackends(args, opts);
  PretendDevice(args, opts);
  const bool interactive = IsInteractive(args);
  SetUpDrawing(opts, interactive);
  auto wall0 = std::chrono::steady_clock::now();
  static cf::content::GameSession session;
  g_session = &session;
  if (!BootSession(session, opts, args)) return cf::content::kExitBadFile;
  if (interactive) return RunWindow(session, args);
  return RunHeadless(session, args, replayTape, wall0);
}
