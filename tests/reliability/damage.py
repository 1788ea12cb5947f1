#!/usr/bin/env python3
"""Damaged values and files that are not ours, through the game binary.

Part one: a real save (made by the bot), then for every key and every kind of
damage a copy with that one row damaged, and a headless run on it. It must not
crash or hang, the damaged row must still be there as it was or be kept aside
exactly under KEY.damaged, and every other key must end as in a run on the
undamaged save.

Part two: store paths that are not a save of ours, or that the machine will
not let the game write: each gets the exit code and outcome the game promises.
"""
import argparse, hashlib, json, os, shutil, sqlite3, subprocess, sys

# (type, ival, fval, sval) rows as SQL expressions; "{json}" stands for the key's own text.
NUL_TEXT = "CAST(x'5b5d006a756e6b' AS TEXT)"  # "[]\0junk"
BAD_UTF8 = "CAST(x'5bff22fe5d' AS TEXT)"
DAMAGE = [
    ("truncated", "3, NULL, NULL, substr({sval}, 1, length({sval}) / 2)"),
    ("bit flip", "3, NULL, NULL, char((unicode({sval}) | 1) - (unicode({sval}) & 1)) || substr({sval}, 2)"),
    ("wrong type int", "1, 5, NULL, NULL"),
    ("wrong type text", "3, NULL, NULL, 'five'"),
    ("unknown type tag", "9, 5, NULL, 'x'"),
    ("type tag as text", "'int', 5, NULL, NULL"),
    ("text without text", "3, NULL, NULL, NULL"),
    ("int out of range", "1, 4294967296, NULL, NULL"),
    ("1E1000", "3, NULL, NULL, '1E1000'"),
    ("float NaN", "2, 2143289344, NULL, NULL"),
    ("text NaN", "3, NULL, NULL, 'NaN'"),
    ("NUL and a tail", "3, NULL, NULL, " + NUL_TEXT),
    ("deep nesting", "3, NULL, NULL, printf('%.*c', 100000, '[') || printf('%.*c', 100000, ']')"),
    ("10 MB string", "3, NULL, NULL, '\"' || printf('%.*c', 10000000, 'a') || '\"'"),
    ("invalid UTF-8", "3, NULL, NULL, " + BAD_UTF8),
    ("blob", "3, NULL, NULL, x'00ff00ff'"),
]
# An ordinary value for a key the bot's save lacks, by what the key holds.
ORDINARY = {"number": (1, 1), "text": (3, "en")}


def saved_keys(game):
    """Every key the game keeps, from the game's own table: {key: (type, value)}."""
    out = subprocess.run([game, "--list-save-keys"], capture_output=True, check=True).stdout.decode()
    return {key: ORDINARY[kind] for key, kind in (line.split("\t") for line in out.splitlines() if line)}


def rows(db):
    con = sqlite3.connect(db)
    try:
        return {k: (t, i, f, s) for k, t, i, f, s in
                con.execute("SELECT key, quote(type), quote(ival), quote(fval), typeof(sval) || hex(sval) FROM prefs")}
    finally:
        con.close()


def run(game, db, frames, timeout):
    try:
        r = subprocess.run([game, "--headless", "--frames", str(frames), "--store", db, "--summary"],
                           capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None, {}
    summary = {}
    for line in r.stdout.decode(errors="replace").splitlines():
        if line.startswith("{"):
            summary = json.loads(line)
    return r.returncode, summary


def damaged_values(a, out):
    base = os.path.join(a.dir, "base.db")
    for s in ("", "-wal", "-shm"):
        if os.path.exists(base + s):
            os.remove(base + s)
    subprocess.run([a.game, "--headless", "--autoplay", "--seconds", "240", "--store", base],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    con = sqlite3.connect(base)
    for k, (t, v) in saved_keys(a.game).items():
        if t == 1:
            con.execute("INSERT OR IGNORE INTO prefs VALUES(?, 1, ?, NULL, NULL)", (k, v))
        else:
            con.execute("INSERT OR IGNORE INTO prefs VALUES(?, 3, NULL, NULL, ?)", (k, v))
    con.commit()
    con.execute("PRAGMA wal_checkpoint(TRUNCATE)")
    con.close()
    ref = os.path.join(a.dir, "ref.db")
    shutil.copy(base, ref)
    rc, _ = run(a.game, ref, a.frames, a.timeout)
    if rc != 0:
        print("the undamaged save does not run (exit %s)" % rc, file=sys.stderr)
        return False
    after_ref = rows(ref)
    keys = sorted(rows(base))
    failures = 0
    for key in keys:
        for name, values in DAMAGE:
            case = os.path.join(a.dir, "case.db")
            shutil.copy(base, case)
            con = sqlite3.connect(case)
            sval = "(SELECT coalesce(sval, CAST(ival AS TEXT)) FROM prefs WHERE key = '%s')" % key
            con.execute("INSERT OR REPLACE INTO prefs VALUES('%s', %s)" % (key, values.replace("{sval}", sval)))
            con.commit()
            before = rows(case)[key]
            con.close()
            rc, summary = run(a.game, case, a.frames, a.timeout)
            out["cases"] += 1
            what = "%s / %s" % (key, name)
            if rc is None:
                out["hangs"] += 1
                print("hang: " + what, file=sys.stderr)
                failures += 1
                continue
            if rc < 0 or rc not in (0,):
                out["crashes" if rc < 0 else "bad_exits"] += 1
                print("exit %d: %s" % (rc, what), file=sys.stderr)
                failures += 1
                continue
            after = rows(case)
            kept = after.get(key) == before or after.get(key + ".damaged") == before
            if not kept:
                out["lost"] += 1
                print("damaged value neither in place nor kept aside: " + what, file=sys.stderr)
                failures += 1
            if after.get(key) != before:
                out["kept_aside"] += 1  # the game wrote over it, after the copy
            elif key + ".damaged" in after:
                out["copied_in_place"] += 1  # copied aside and still there
            else:
                out["untouched"] += 1  # read as a value, or never read
            changed = [k for k in after_ref if k != key and ".damaged" not in k and after.get(k) != after_ref[k]]
            if changed:
                out["other_keys_changed"] += 1
                print("%s changed %s" % (what, ", ".join(changed)), file=sys.stderr)
                failures += 1
    return failures == 0


def sha(path):
    return hashlib.sha256(open(path, "rb").read()).hexdigest() if os.path.isfile(path) else None


def not_ours(a, out):
    d = os.path.join(a.dir, "notours")
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    good = os.path.join(d, "good.db")
    run(a.game, good, 60, a.timeout)
    cases = []

    def case(name, path, expect, check=None):
        cases.append((name, path, expect, check))

    p = os.path.join(d, "text.db"); open(p, "w").write("my notes\n"); case("a text file", p, 1)
    p = os.path.join(d, "folder.db"); os.makedirs(p); case("a directory", p, 1)
    p = os.path.join(d, "empty.db"); open(p, "w").close(); case("zero bytes", p, 0)
    p = os.path.join(d, "foreign.db")
    con = sqlite3.connect(p); con.execute("CREATE TABLE notes(body TEXT)"); con.execute("INSERT INTO notes VALUES('x')"); con.commit(); con.close()
    case("another program's SQLite file", p, 1)
    p = os.path.join(d, "corrupt.db"); shutil.copy(good, p)
    with open(p, "r+b") as f:  # the prefs table's root page, past its header
        f.seek(4096 + 8); f.write(b"\xff" * 64)
    case("a corrupt b-tree page", p, 1)
    p = os.path.join(d, "header.db"); shutil.copy(good, p)
    with open(p, "r+b") as f:
        f.seek(100); f.write(b"\xff" * 32)
    case("a corrupt first page", p, 1)
    for name, path, expect, _ in cases:
        digest = sha(path)
        rc, summary = run(a.game, path, 60, a.timeout)
        ok = rc in (expect if isinstance(expect, tuple) else (expect,))
        if rc == 0 and summary.get("errors", 0) == 0 and expect != 0:
            ok = False
        if expect == 1 and rc == 1 and sha(path) != digest:
            ok = False
            print("%s was changed" % name, file=sys.stderr)
        if rc == 4 and summary.get("store_errors", 0) == 0:
            ok = False
        out["files"] += 1
        if not ok:
            out["file_failures"] += 1
            print("%s: exit %s, summary %s" % (name, rc, {k: summary.get(k) for k in ("errors", "store_errors")}), file=sys.stderr)

    # Places the machine will not let us write. Root ignores file modes, so run as nobody then.
    as_user = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"] if os.geteuid() == 0 else []
    locked = os.path.join(d, "locked"); os.makedirs(locked); os.chmod(d, 0o777)
    ro = os.path.join(locked, "ro.db"); shutil.copy(good, ro); os.chmod(ro, 0o444)
    rodir = os.path.join(d, "rodir"); os.makedirs(rodir); shutil.copy(good, os.path.join(rodir, "s.db"))
    os.chmod(locked, 0o777); os.chmod(rodir, 0o555)
    for name, path in (("a read-only file", ro), ("a read-only folder", os.path.join(rodir, "s.db"))):
        digest = sha(path)
        try:
            r = subprocess.run(as_user + [a.game, "--headless", "--autoplay", "--seconds", "30", "--store", path, "--summary"],
                               capture_output=True, timeout=a.timeout)
            rc = r.returncode
            summary = json.loads([l for l in r.stdout.decode().splitlines() if l.startswith("{")][-1])
        except Exception as e:  # noqa: BLE001
            rc, summary = None, {}
        ok = rc == 4 and summary.get("store_errors", 0) > 0 and summary.get("monsters_owned", 0) > 0 and sha(path) == digest
        out["files"] += 1
        if not ok:
            out["file_failures"] += 1
            print("%s: exit %s, summary %s" % (name, rc, summary), file=sys.stderr)
    os.chmod(rodir, 0o755)

    # A disk that fills during play, on a small tmpfs (skipped where mounting is not allowed).
    mnt = os.path.join(d, "small")
    os.makedirs(mnt)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=400k", "tmpfs", mnt], capture_output=True).returncode != 0:
        out["skipped"].append("full disk (cannot mount a tmpfs here)")
        return
    try:
        path = os.path.join(mnt, "s.db")
        run(a.game, path, 60, a.timeout)
        filler = os.path.join(mnt, "fill")
        subprocess.run(["dd", "if=/dev/zero", "of=" + filler, "bs=4k"], capture_output=True)
        r = subprocess.run([a.game, "--headless", "--autoplay", "--seconds", "120", "--store", path, "--summary"],
                           capture_output=True, timeout=a.timeout)
        summary = json.loads([l for l in r.stdout.decode().splitlines() if l.startswith("{")][-1])
        os.remove(filler)
        con = sqlite3.connect(path); integrity = con.execute("PRAGMA integrity_check").fetchone()[0]; con.close()
        ok = r.returncode == 4 and summary.get("store_errors", 0) > 0 and integrity == "ok"
        out["files"] += 1
        if not ok:
            out["file_failures"] += 1
            print("full disk: exit %s, integrity %s, summary %s" % (r.returncode, integrity, summary), file=sys.stderr)
    finally:
        subprocess.run(["umount", mnt])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True)
    ap.add_argument("--dir", required=True)
    ap.add_argument("--frames", type=int, default=90)
    ap.add_argument("--timeout", type=int, default=120)
    a = ap.parse_args()
    os.makedirs(a.dir, exist_ok=True)
    out = {"cases": 0, "crashes": 0, "hangs": 0, "bad_exits": 0, "lost": 0, "kept_aside": 0, "copied_in_place": 0, "untouched": 0, "other_keys_changed": 0,
           "files": 0, "file_failures": 0, "skipped": []}
    ok = damaged_values(a, out)
    not_ours(a, out)
    print(json.dumps(out))
    return 0 if ok and out["file_failures"] == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
