#!/usr/bin/env python3
"""Bounded load on a deployed tree through lighttpd on loopback.

Usage: load.py URL ROOT REQUESTS CONCURRENCY [--kill N]
Mixes valid pages, error pages, forged users and bad passwords; checks every
response for its request (unless --kill, which SIGKILLs up to N CGI processes
at random moments), then that no preference file changed and, without
--kill, that no new file was left behind. Prints one summary line.
"""
import base64, concurrent.futures, hashlib, os, random, re, signal, sys, threading, time
import urllib.error, urllib.parse, urllib.request

url, root, total, conc = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
kills = int(sys.argv[6]) if len(sys.argv) > 6 and sys.argv[5] == "--kill" else 0
port = url.rsplit(":", 1)[1]
pw = {"root": "krv-admin", "alice": "alice-demo", "bob": "bob-demo"}
NEW = re.compile(r"[0-9]+\.[0-9]+\.[0-9]+$")

def form(user, admin, client, scope, obj=""):
    f = [("KRV_TAG_KRVUSER", user), ("KRV_TAG_KRVIPADDR", "127.0.0.1"), ("KRV_TAG_KRVTERM", "NO"),
         ("KRV_TAG_KEY", "WEB"), ("KRV_TAG_NLV", "/usr/krovane/html/EN_US"),
         ("KRV_TAG_LOCALE", "EN_US"), ("KRV_TAG_SERVER", "127.0.0.1:" + port),
         ("KRV_TAG_VERIFY", "YES"), ("KRV_TAG_KRVADMIN", admin), ("KRV_TAG_CLIENT", client),
         ("KRV_TAG_SCOPE", scope)]
    key = {"USER": "KRV_TAG_USER", "GROUP": "KRV_TAG_GROUP", "TERM": "KRV_TAG_TERM"}.get(scope)
    if key:
        f.append((key, obj))
    return f

def forged(f, who):
    return [(k, who if k == "KRV_TAG_KRVUSER" else v) for k, v in f]

# (label, sign-on user, password, form, status, texts the page must hold)
KINDS = [
    ("alice 5250", "alice", None, form("alice", "NO", "KR5250", "USER", "alice"), 200,
     ["Set your own 5250 preferences:", 'name="KR5250*HostName" value="DEFAULT"',
      'NAME="KRV_TAG_KRVUSER" VALUE="alice"']),
    ("root sales desktop", "root", None, form("root", "YES", "VEZOR", "GROUP", "sales"), 200,
     ["Set Standard Desktop defaults for this group:", 'name="VEZor*DesktopBackground" value="#603020"']),
    ("bob desktop", "bob", None, form("bob", "NO", "VEZOR", "USER", "bob"), 200,
     ["Set your own Standard Desktop preferences:", 'name="VEZor*FocusPolicy" value="pointer"']),
    ("root 3270 system", "root", None, form("root", "YES", "KR3270", "SYSTEM"), 200,
     ['name="KR3270*ScreenModel" value="4"']),
    ("bob not administrator", "bob", None, form("bob", "YES", "KR5250", "USER", "bob"), 200,
     ["KRV7020", "does not have the proper permissions"]),
    ("alice forges root", "alice", None, forged(form("alice", "NO", "KR5250", "USER", "alice"), "root"),
     200, ["KRV7005", "Error during authentication for user root"]),
    ("bob forges alice", "bob", None, forged(form("bob", "NO", "ROZ", "USER", "bob"), "alice"),
     200, ["KRV7005", "Error during authentication for user alice"]),
    ("unknown user", "root", None, form("root", "YES", "KR5250", "USER", "nosuchuser"), 200,
     ["KRV7034", "User nosuchuser not found"]),
    ("bad password", "alice", "wrong", form("alice", "NO", "KR5250", "USER", "alice"), 401, []),
]

def snapshot():
    files, litter = {}, []
    for top in ("krv", "SysDef"):
        for d, _, names in os.walk(os.path.join(root, top)):
            for n in names:
                p = os.path.join(d, n)
                if NEW.search(n):
                    litter.append(p)
                    continue
                with open(p, "rb") as fh:
                    files[p] = hashlib.sha256(fh.read()).hexdigest()
    return files, litter

def one(i):
    label, user, pwd, f, status, texts = KINDS[i % len(KINDS)]
    req = urllib.request.Request(url + "/cgi-bin/zrdkmpgt", data=urllib.parse.urlencode(f).encode())
    auth = base64.b64encode(("%s:%s" % (user, pwd or pw[user])).encode()).decode()
    req.add_header("Authorization", "Basic " + auth)
    try:
        with urllib.request.urlopen(req, timeout=120) as r:
            code, body = r.status, r.read().decode("latin-1")
    except urllib.error.HTTPError as e:
        code, body = e.code, e.read().decode("latin-1")
    except Exception as e:  # connection reset by a killed CGI
        return label, "error: %r" % e
    if kills:
        return label, None
    if code != status:
        return label, "status %d, want %d" % (code, status)
    if status == 200:
        for t in texts:
            if t not in body:
                return label, "missing %r" % t
        if not body.rstrip().endswith("</html>"):
            return label, "page incomplete: ...%r" % body[-80:]
    return label, None

def exe_pids():
    """The server's CGI children: found by parent and name, since the path the
    kernel shows for a program started in the server's mount namespace depends on
    who asks (a chroot, another namespace)."""
    try:
        with open(os.path.join(root, "var/run/lighttpd.pid")) as f:
            server = f.read().strip()
    except OSError:
        return []
    out = []
    for p in os.listdir("/proc"):
        if p.isdigit():
            try:
                with open("/proc/%s/stat" % p) as f:
                    stat = f.read()
                # pid (comm) state ppid ...: comm may hold blanks, so split after ')'
                comm = stat[stat.index("(") + 1:stat.rindex(")")]
                ppid = stat[stat.rindex(")") + 2:].split()[1]
                if ppid == server and comm == "zrdkmpgt":
                    out.append(int(p))
            except (OSError, ValueError, IndexError):
                pass
    return out

before, litter0 = snapshot()
done = threading.Event()
killed = [0]

def killer():
    rnd = random.Random(9)
    deadline = time.time() + 150
    while not done.is_set() and killed[0] < kills and time.time() < deadline:
        pids = exe_pids()
        if not pids:
            time.sleep(0.002)
            continue
        time.sleep(rnd.random() * 0.02)  # a random point in the request
        try:
            os.kill(rnd.choice(pids), signal.SIGKILL)
            killed[0] += 1
        except ProcessLookupError:
            pass

kt = threading.Thread(target=killer)
if kills:
    kt.start()
start = time.time()
failures = []
with concurrent.futures.ThreadPoolExecutor(conc) as ex:
    for label, err in ex.map(one, range(total)):
        if err:
            failures.append("%s: %s" % (label, err))
done.set()
if kills:
    kt.join()
elapsed = time.time() - start
time.sleep(0.5)  # let the last CGI processes finish their exit handlers
after, litter = snapshot()
damaged = sorted(p for p in before if after.get(p) != before[p])
print("requests=%d concurrency=%d seconds=%.1f failures=%d killed=%d litter=%d damaged=%d"
      % (total, conc, elapsed, len(failures), killed[0], len(litter), len(damaged)))
for f in failures[:20]:
    print("FAIL:", f)
for p in damaged[:20]:
    print("DAMAGED:", p)
for p in litter[:20]:
    print("LITTER:", p)
if kills:
    sys.exit(1 if damaged or killed[0] == 0 else 0)
sys.exit(1 if failures or damaged or litter or litter0 else 0)
