/*
 * Compares the current backend and its write counters with a remembered snapshot, and replaces the
 * snapshot on a mismatch; the first call has none and answers false.
 */
#include "engine/storage/store_reads.h"

#include "engine/storage/player_prefs.h"

namespace cf {

bool StoreReads::Kept() {
  const std::shared_ptr<PrefStore> now = PlayerPrefs::Backend();
  const bool same = known_ && store_.lock() == now && writes_ == now->writeCount() &&
                    failed_ == now->failedWriteCount() && pending_ == now->pendingWriteCount();
  if (same) return true;
  store_ = now;
  writes_ = now->writeCount();
  failed_ = now->failedWriteCount();
  pending_ = now->pendingWriteCount();
  known_ = true;
  return false;
}

}  // namespace cf
