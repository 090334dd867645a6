#!/usr/bin/env python3
"""Bounded work of one request: CPU time and peak memory against input size.

Usage: bounded.py PROGRAM INSTALL_DIR OUT_DIR [RUNS]

INSTALL_DIR is the result of `cmake --install` (cgi-bin, html, msg, SysDef, krv).
Each case runs PROGRAM (the built zrdkmpgt) RUNS times as a process with a CGI
environment (users from nss_wrapper) under /usr/bin/time and takes the median
CPU time (user + system) and the largest peak RSS. Cases:
  P10k, P40k, P80k   a user preference file of 10,000 / 40,000 / 80,000 distinct
                     resource lines (about 28 bytes each in UCS-2)
  Plimit             a user preference file of long lines just under the 4 MiB
                     read limit
  Pover              one line more: refused with the user file's read error
  Rlimit             as many lines as a request may hold (85,000 records with the
                     control file's): the most memory an accepted input takes
  Rover              one line more: refused with the user file's read error
  Tlimit             a page template just under 4 MiB
  F10k, F100k        a form body with 10,000 / 100,000 fields beyond the page's own
Targets: instructions (callgrind) of the largest over the smallest at most 1.2 x
their size ratio (CPU time is shown beside them);
peak RSS at most 64 MiB for every accepted input. Exit status 1 when one is missed.
"""
import os
import shutil
import statistics
import subprocess
import sys
import urllib.parse

ADMIN = "krvadmin"
OBJECT = "user0001"
LIMIT = 4 * 1024 * 1024
RECORDS = 85_000
PAD = 60
RSS_LIMIT_KIB = 64 * 1024
PAIRS = (("P10k", "P80k"), ("P10k", "P40k"), ("F10k", "F100k"))
PAIRED = {name for pair in PAIRS for name in pair}


def write_ucs2(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\xfe\xff" + text.encode("utf-16-be"))


def pref_line(i, pad=0):
    return f"KR5250*R{i:06d}: v{i}{'x' * pad}\n"


def pref_lines(count, pad=0):
    return "".join(pref_line(i, pad) for i in range(count))


def lines_for_bytes(limit, pad=0):
    """Most lines of pref_lines whose UCS-2 text (without the mark) stays <= limit."""
    size, n = 0, 0
    while True:
        line = 2 * len(pref_line(n, pad))
        if size + line > limit:
            return n
        size += line
        n += 1


def body(extra_fields=0):
    fields = [
        ("KRV_TAG_KRVUSER", ADMIN), ("KRV_TAG_KRVIPADDR", "10.1.2.3"),
        ("KRV_TAG_KRVTERM", "NO"), ("KRV_TAG_KRVADMIN", "YES"), ("KRV_TAG_KEY", "K42"),
        ("KRV_TAG_NLV", "/usr/krovane/html/EN_US"), ("KRV_TAG_LOCALE", "EN_US"),
        ("KRV_TAG_SERVER", "krv.example"), ("KRV_TAG_SCOPE", "USER"),
        ("KRV_TAG_CLIENT", "KR5250"), ("KRV_TAG_USER", OBJECT), ("KRV_TAG_VERIFY", "NO"),
    ]
    text = "&".join(urllib.parse.quote_plus(k) + "=" + urllib.parse.quote_plus(v)
                    for k, v in fields)
    return (text + "".join(f"&f{i:06d}=v" for i in range(extra_fields))).encode()


def make_tree(install, case_dir):
    root = os.path.join(case_dir, "root")
    shutil.copytree(install, root, symlinks=True)
    for d in ("krv/users", "krv/groups", "krv/StationConfig", "krv/SysDef", "SysDef"):
        os.makedirs(os.path.join(root, d), exist_ok=True)
    with open(os.path.join(case_dir, "passwd"), "w") as f:
        f.write(f"root:x:0:0:root:/root:/bin/sh\n{ADMIN}:x:0:0:admin:/:/bin/sh\n"
                f"{OBJECT}:x:10001:100:user:/home/{OBJECT}:/bin/sh\n")
    with open(os.path.join(case_dir, "group"), "w") as f:
        f.write("root:x:0:\nstaff:x:100:\n")
    return root


def environment(case_dir, root, length):
    return {
        "PATH": "/usr/bin:/bin", "GATEWAY_INTERFACE": "CGI/1.1",
        "REQUEST_METHOD": "POST", "CONTENT_LENGTH": str(length),
        "CONTENT_TYPE": "application/x-www-form-urlencoded", "AUTH_TYPE": "Basic",
        "REMOTE_USER": ADMIN, "REMOTE_ADDR": "10.1.2.3", "SERVER_NAME": "krv.example",
        "SERVER_PORT": "80", "HTTP_HOST": "krv.example", "KROVANE_ROOT": root,
        "NLSPATH": os.path.join(root, "msg/EN_US/%N"), "LANG": "C",
        "NSS_WRAPPER_PASSWD": os.path.join(case_dir, "passwd"),
        "NSS_WRAPPER_GROUP": os.path.join(case_dir, "group"),
        "LD_PRELOAD": "/usr/lib/x86_64-linux-gnu/libnss_wrapper.so",
    }


def run_once(program, env, data, case_dir):
    """Exit status, CPU seconds and peak RSS (KiB) of one run. /usr/bin/time starts
    the program, so its peak is the program's own and not that of a Python fork;
    the CPU time comes from wait4 on it (its waited-for child included), finer
    than time's own 10 ms figures."""
    usage = os.path.join(case_dir, "usage")
    with open(os.path.join(case_dir, "page"), "wb") as out:
        p = subprocess.Popen(["/usr/bin/time", "-f", "%x %M", "-o", usage, program],
                             env=env, stdin=subprocess.PIPE, stdout=out,
                             stderr=subprocess.DEVNULL)
        p.stdin.write(data)
        p.stdin.close()
        _, _, rusage = os.wait4(p.pid, 0)
        p.returncode = 0  # reaped here
    with open(usage) as f:
        fields = f.read().split()[-2:]
    return int(fields[0]), rusage.ru_utime + rusage.ru_stime, int(fields[1])


def instructions(program, env, data, case_dir):
    """Instructions of one run under callgrind: the repeatable figure on a shared machine."""
    p = subprocess.run(["valgrind", "--tool=callgrind",
                        "--callgrind-out-file=" + os.path.join(case_dir, "callgrind.out"),
                        program], env=env, input=data, stdout=subprocess.DEVNULL,
                       stderr=subprocess.PIPE)
    for line in p.stderr.decode(errors="replace").splitlines():
        if "Collected :" in line:
            return int(line.split(":")[-1])
    return 0


def main():
    if len(sys.argv) not in (4, 5):
        sys.exit(__doc__)
    program, install, out = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) == 5 else 5
    os.makedirs(out, exist_ok=True)
    user_pref = f"krv/users/{OBJECT}/KR5250/pref"
    # Long lines reach the byte limit before the record limit.
    at_limit = lines_for_bytes(LIMIT, PAD)
    # The control file's names and the user file's newlines plus one count
    # against the records of a request.
    with open(os.path.join(install, "SysDef/KR5250/pref"), "rb") as f:
        control = f.read()[2:].decode("utf-16-be").count("\n")
    records_limit = RECORDS - control - 1
    # name, size (lines or fields), user file lines, template chars, extra fields, expected id
    cases = [
        ("P10k", 10_000, 10_000, 0, 0, None),
        ("P40k", 40_000, 40_000, 0, 0, None),
        ("P80k", 80_000, 80_000, 0, 0, None),
        ("Plimit", at_limit, (at_limit, PAD), 0, 0, None),
        ("Pover", at_limit + 1, (at_limit + 1, PAD), 0, 0, "KRV7008"),
        ("Tlimit", 0, 30, LIMIT // 2 - 1, 0, None),
        ("F10k", 10_000, 30, 0, 10_000, None),
        ("F100k", 100_000, 30, 0, 100_000, None),
        # Lines up to the records a request holds (the control file's names count
        # too), and one more: the most memory an accepted input can take.
        ("Rlimit", records_limit, records_limit, 0, 0, None),
        ("Rover", records_limit + 1, records_limit + 1, 0, 0, "KRV7008"),
    ]
    results = {}
    failed = False
    for name, size, lines, template_chars, fields, expect in cases:
        case_dir = os.path.join(out, name)
        shutil.rmtree(case_dir, ignore_errors=True)
        os.makedirs(case_dir)
        root = make_tree(install, case_dir)
        count, pad = lines if isinstance(lines, tuple) else (lines, 0)
        write_ucs2(os.path.join(root, user_pref), pref_lines(count, pad))
        if template_chars:
            tpl = os.path.join(root, "html/EN_US/kr5250u.htm")
            with open(tpl, "rb") as f:
                shipped = f.read()[2:].decode("utf-16-be")
            pad = "<p>" + "x" * 60 + "</p>\n"
            text = shipped.replace("</form>", "</form>\n" + pad * (
                (template_chars - len(shipped)) // len(pad)), 1)
            write_ucs2(tpl, text)
        data = body(fields)
        env = environment(case_dir, root, len(data))
        cpu, rss = [], 0
        for i in range(runs):
            rc, t, kib = run_once(program, env, data, case_dir)
            cpu.append(t)
            rss = max(rss, kib)
        with open(os.path.join(case_dir, "page"), "rb") as f:
            page = f.read().decode("latin-1")
        if expect:
            ok = rc == 255 and expect in page
        else:
            ok = rc == 0 and "KRV70" not in page
        if not ok:
            print(f"{name}: unexpected result (exit {rc}): {page[:300]!r}", file=sys.stderr)
            failed = True
        if not expect and rss > RSS_LIMIT_KIB:
            failed = True
        counted = instructions(program, env, data, case_dir) if name in PAIRED else 0
        results[name] = (size, statistics.median(cpu), rss, expect or "page", counted)

    print(f"| case | size | result | CPU ms (median of {runs}) | instructions | peak RSS KiB |")
    print("|---|---:|---|---:|---:|---:|")
    for name, (size, cpu, rss, what, counted) in results.items():
        shown = f"{counted:,}" if counted else "-"
        print(f"| {name} | {size:,} | {what} | {cpu * 1000:.1f} | {shown} | {rss:,} |")
    print()
    # Judged on instructions; CPU time on a shared 2-core machine also moves with
    # caches and neighbours, and is shown beside them.
    print("| pair | size ratio | instruction ratio | CPU ratio | limit (1.2 x size) | result |")
    print("|---|---:|---:|---:|---:|---|")
    for small, large in PAIRS:
        sr = results[large][0] / results[small][0]
        ir = results[large][4] / results[small][4] if results[small][4] else float("inf")
        cr = results[large][1] / results[small][1]
        met = ir <= 1.2 * sr
        failed |= not met
        print(f"| {large} / {small} | {sr:.1f} | {ir:.2f} | {cr:.2f} | {1.2 * sr:.1f} | "
              f"{'met' if met else 'MISSED'} |")
    top = max(r[2] for r in results.values() if r[3] == "page")
    print(f"\nLargest peak RSS of an accepted input: {top:,} KiB "
          f"(limit {RSS_LIMIT_KIB:,}): {'met' if top <= RSS_LIMIT_KIB else 'MISSED'}")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
