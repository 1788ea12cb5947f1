#!/usr/bin/env python3
"""kill -9 at random moments during store writes.

store_writer acknowledges every write that returned, in a log; after each kill
every acknowledged write must be in the file (the key holds that write or a
later one), the file must pass SQLite's integrity check, and now and then the
game must boot on it.
"""
import argparse, json, os, random, signal, sqlite3, struct, subprocess, sys, time


def stored_seq(row):
    kind, ival, _fval, sval = row
    if kind == 1:
        return ival
    if kind == 2:
        return int(struct.unpack("<f", struct.pack("<I", ival))[0])
    return json.loads(sval)["seq"]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--writer", required=True)
    ap.add_argument("--game", required=True)
    ap.add_argument("--dir", required=True)
    ap.add_argument("--kills", type=int, default=100)
    ap.add_argument("--boot-every", type=int, default=50)
    ap.add_argument("--seed", type=int, default=1)
    a = ap.parse_args()
    rnd = random.Random(a.seed)
    os.makedirs(a.dir, exist_ok=True)
    db = os.path.join(a.dir, "kill9.db")
    for suffix in ("", "-wal", "-shm"):
        if os.path.exists(db + suffix):
            os.remove(db + suffix)
    acked = {}  # key -> last acknowledged sequence number
    next_seq, lost, broken, boots_failed, writes = 0, 0, 0, 0, 0
    for kill in range(1, a.kills + 1):
        ack = os.path.join(a.dir, "ack.log")
        open(ack, "w").close()
        p = subprocess.Popen([a.writer, db, ack, str(next_seq)], stderr=subprocess.PIPE)
        time.sleep(rnd.uniform(0.002, 0.06))
        p.send_signal(signal.SIGKILL)
        p.wait()
        lines = open(ack).read().split("\n")
        seqs = [int(x) for x in lines[:-1] if x]  # the last line may be cut short
        writes += len(seqs)
        for n in seqs:
            acked["K%d" % (n % 16)] = n
        if seqs:
            next_seq = seqs[-1] + 2  # one more may have been written, unacknowledged
        con = sqlite3.connect(db)
        try:
            ok = con.execute("PRAGMA integrity_check").fetchone()[0]
            if ok != "ok":
                broken += 1
                print("kill %d: integrity check: %s" % (kill, ok), file=sys.stderr)
            has_table = con.execute("SELECT count(*) FROM sqlite_master WHERE name = 'prefs'").fetchone()[0]
            # Killed before the writer made its table: nothing can have been acknowledged.
            rows = {k: (t, i, f, s) for k, t, i, f, s in
                    con.execute("SELECT key, type, ival, fval, sval FROM prefs")} if has_table else {}
        finally:
            con.close()
        for key, n in acked.items():
            if key not in rows or stored_seq(rows[key]) < n:
                lost += 1
                print("kill %d: %s acknowledged write %d is missing" % (kill, key, n), file=sys.stderr)
        if kill % a.boot_every == 0 or kill == a.kills:
            r = subprocess.run([a.game, "--headless", "--frames", "30", "--store", db],
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)
            if r.returncode != 0:
                boots_failed += 1
                print("kill %d: the game did not boot on the file (exit %d)" % (kill, r.returncode), file=sys.stderr)
    print(json.dumps({"kills": a.kills, "acknowledged_writes": writes, "lost_acknowledged_writes": lost,
                      "integrity_failures": broken, "boot_failures": boots_failed}))
    return 1 if lost or broken or boots_failed else 0


if __name__ == "__main__":
    sys.exit(main())
