// The team menu with a big storage: one frame while the storage scrolls (the
// menu closed is the baseline), and opening the menu (building every slot).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "content/session.h"
#include "engine/core/log.h"
#include "engine/storage/memory_store.h"
#include "engine/ui/scroll_rect.h"
#include "game/flow/game.h"
#include "game/flow/menus.h"
#include "game/base/data_monster.h"
#include "game/ui/menu_inventory.h"
#include "game/world/player.h"

namespace {

using namespace cf;

std::unique_ptr<content::GameSession> Boot(int records) {
  Debug::SetMinLevel(LogLevel::Error);
  auto store = std::make_shared<MemoryStore>();
  std::vector<DataMonster> roster;
  for (int i = 0; i < records; ++i) roster.push_back({i % 16, 5 + i % 30});
  store->SetString("MONSTERS1", DumpJson(Json(roster)));
  store->SetInt("FIRSTLAUNCH1", 0);
  auto s = std::make_unique<content::GameSession>();
  content::SessionOptions o;
  o.store = store;
  o.render = true;  // the UI's draw list is part of what a phone pays each frame
  std::string err;
  if (!s->Boot(o, &err)) return nullptr;
  s->StepSeconds(3);
  NVBehaviour::GAME->SetState(Game::States::Playing);
  s->Step(2);
  return s;
}

MenuInventory* Menu() { return NVBehaviour::GAME->menuGame->menuInventory.get(); }

// Arg: storage size; 0 keeps the menu closed (the baseline frame).
void BM_FrameWhileScrolling(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  auto s = Boot(std::max(records, 1));
  if (!s) return state.SkipWithError("boot failed");
  if (records > 0) {
    NVBehaviour::PLAYER->SetCurrentGameMode(GameMode::Menu);
    Menu()->Display();
    s->StepSeconds(1);
  }
  ScrollRect* scroll = Menu()->_scrollBackpack.get();
  long frame = 0;
  for (auto _ : state) {
    if (records > 0) scroll->SetVerticalNormalizedPosition(0.5f + 0.5f * std::sin(0.05f * static_cast<float>(frame)));
    s->Tick();
    ++frame;
  }
  state.SetLabel(records > 0 ? std::to_string(records) + " records, menu open" : "menu closed");
}
BENCHMARK(BM_FrameWhileScrolling)->Arg(0)->Arg(50)->Arg(200)->Arg(1200)->Unit(benchmark::kMicrosecond);

void BM_OpenTeamMenu(benchmark::State& state) {
  const int records = static_cast<int>(state.range(0));
  auto s = Boot(records);
  if (!s) return state.SkipWithError("boot failed");
  for (auto _ : state) {
    Menu()->Display();
    s->Tick();
    state.PauseTiming();
    Menu()->ResetGroup();
    s->Tick();
    state.ResumeTiming();
  }
  state.SetLabel(std::to_string(records) + " records");
}
BENCHMARK(BM_OpenTeamMenu)->Arg(50)->Arg(200)->Arg(1200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
