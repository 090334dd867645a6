#!/usr/bin/env python3
"""Builds the installation trees and requests of the whole-request benchmarks.

Usage: scenarios.py INSTALL_DIR OUT_DIR

INSTALL_DIR is the result of `cmake --install` (cgi-bin, html, msg, SysDef, krv).
For each scenario OUT_DIR/<name>/ receives:
  root/    the installation tree (given to the program as KROVANE_ROOT)
  passwd, group   the user database, bind-mounted over /etc/passwd and /etc/group
                  for the scenario's requests (glibc's files database)
  body     the POST body
  env      "export NAME='value'" lines for the request's CGI environment

S1      typical page: KR5250, administrator, scope USER; control file of 120
        resources, system and user files of 30 each, a 40 KB template, 20 colour
        maps, 20 keymaps and 10 playback files; 200 users.
S2      S1 with 50,000 users and 50,000 user directories.
S3_500, S3_5000   S1 with 500 respectively 5,000 keymap files.
S4      S1's tree, request without the hidden variable KRV_TAG_CLIENT (error page).
"""
import os
import shutil
import sys
import urllib.parse

ADMIN = "krvadmin"      # signed-on administrator (uid 0)
OBJECT = "user0001"     # user whose preferences are shown
CLIENT_USERS = "/krovane/userbase/users/"
CONTROL_RESOURCES = 120
LEVEL_RESOURCES = 30
TEMPLATE_CHARS = 40_000
USERS_S1 = 200


def write_ucs2(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\xfe\xff" + text.encode("utf-16-be"))


def read_ucs2(path):
    with open(path, "rb") as f:
        data = f.read()
    return data[2:].decode("utf-16-be")


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


def control_resources(shipped):
    """The shipped control file's resources, then generated ones up to 120."""
    res = []
    for line in shipped.splitlines():
        if ":" in line:
            name, value = line.split(":", 1)
            res.append((name.strip(), value.strip()))
    i = 1
    while len(res) < CONTROL_RESOURCES:
        res.append((f"KR5250*BenchOption{i:03d}", f"value {i}"))
        i += 1
    return res


def level_text(resources, special, tag):
    """30 resource lines: the special ones, then values for generated names."""
    lines = [f"{n}: {v}" for n, v in special]
    names = [n for n, _ in resources if "BenchOption" in n]
    for n in names:
        if len(lines) >= LEVEL_RESOURCES:
            break
        lines.append(f"{n}: {tag} {n[-3:]}")
    return "\n".join(lines) + "\n"


def template(shipped, resources):
    """The shipped user-level page with a row per generated resource, padded with
    help text to about 40,000 characters."""
    rows = []
    for k, (name, _) in enumerate(resources):
        if "BenchOption" not in name:
            continue
        rid = f"b{k}"
        rows.append(
            f'<tr><th scope="row"><label for="{rid}">Option {name[-3:]}</label></th>'
            f'<td><input type="text" id="{rid}" name="{name}" value="KRV_SUB_{name}" '
            f'list="krv-default"></td></tr>\n')
    page = shipped.replace("</tbody>", "".join(rows) + "</tbody>", 1)
    help_text = []
    n = 1
    while len(page) + sum(map(len, help_text)) < TEMPLATE_CHARS:
        help_text.append(
            f'<p class="krv-help" id="h{n}">Help {n}: a value typed here is stored at '
            "the level of this page only; an empty field keeps the value of the level "
            "above, and DEFAULT names no value of its own.</p>\n")
        n += 1
    return page.replace("</form>", "</form>\n" + "".join(help_text), 1)


def users_db(out, count):
    with open(os.path.join(out, "passwd"), "w") as f:
        f.write("root:x:0:0:root:/root:/bin/sh\n")
        f.write(f"{ADMIN}:x:0:0:administrator:/:/bin/sh\n")
        for i in range(1, count - 1):
            f.write(f"user{i:04d}:x:{10000 + i}:100:user {i}:/home/user{i:04d}:/bin/sh\n")
    with open(os.path.join(out, "group"), "w") as f:
        f.write("root:x:0:\nstaff:x:100:\n")
        for g in range(1, 21):
            f.write(f"group{g:02d}:x:{200 + g}:\n")


def user_dirs(root, count):
    """A directory per user; every second one holds a KR5250 preference file."""
    users = os.path.join(root, "krv/users")
    for i in range(1, count - 1):
        d = os.path.join(users, f"user{i:04d}")
        os.makedirs(d, exist_ok=True)
        if i % 2 == 0 and i != 1:
            p = os.path.join(d, "KR5250/pref")
            if not os.path.exists(p):
                os.makedirs(os.path.dirname(p), exist_ok=True)
                with open(p, "wb") as f:
                    f.write(b"\xfe\xff")


def files(directory, count, fmt):
    os.makedirs(directory, exist_ok=True)
    for i in range(1, count + 1):
        with open(os.path.join(directory, fmt.format(i)), "w") as f:
            f.write(f"# bench file {i}\n")


def request(omit=None):
    fields = [
        ("KRV_TAG_KRVUSER", ADMIN), ("KRV_TAG_KRVIPADDR", "10.1.2.3"),
        ("KRV_TAG_KRVTERM", "NO"), ("KRV_TAG_KRVADMIN", "YES"), ("KRV_TAG_KEY", "K42"),
        ("KRV_TAG_NLV", "/usr/krovane/html/EN_US"), ("KRV_TAG_LOCALE", "EN_US"),
        ("KRV_TAG_SERVER", "krv.example"), ("KRV_TAG_SCOPE", "USER"),
        ("KRV_TAG_CLIENT", "KR5250"), ("KRV_TAG_USER", OBJECT), ("KRV_TAG_VERIFY", "NO"),
        ("SUBMIT", "Continue"),
    ]
    return "&".join(urllib.parse.quote_plus(k) + "=" + urllib.parse.quote_plus(v)
                    for k, v in fields if k != omit)


def write_env(out, body):
    root = os.path.join(out, "root")
    # What a web server hands a CGI program, and nothing else: no preloaded library.
    env = {
        "GATEWAY_INTERFACE": "CGI/1.1", "SERVER_SOFTWARE": "lighttpd/1.4",
        "SERVER_PROTOCOL": "HTTP/1.1", "SCRIPT_NAME": "/cgi-bin/zrdkmpgt",
        "REQUEST_URI": "/cgi-bin/zrdkmpgt", "REMOTE_ADDR": "10.1.2.3", "REMOTE_PORT": "50312",
        "CONTENT_TYPE": "application/x-www-form-urlencoded",
        "HTTP_USER_AGENT": "Mozilla/5.0", "HTTP_ACCEPT": "text/html", "PATH": "/usr/bin:/bin",
        "REQUEST_METHOD": "POST", "CONTENT_LENGTH": str(len(body)), "AUTH_TYPE": "Basic",
        "REMOTE_USER": ADMIN, "SERVER_NAME": "krv.example", "SERVER_PORT": "80",
        "HTTP_HOST": "krv.example", "KROVANE_ROOT": root,
        "NLSPATH": os.path.join(root, "msg/EN_US/%N"), "LANG": "C",
    }
    write_text(os.path.join(out, "body"), body)
    write_text(os.path.join(out, "env"),
               "".join(f"export {k}='{v}'\n" for k, v in env.items()))


def build_s1(install, out):
    root = os.path.join(out, "root")
    shutil.copytree(install, root, symlinks=True)
    for d in ("krv/users", "krv/groups", "krv/StationConfig", "krv/SysDef", "SysDef"):
        os.makedirs(os.path.join(root, d), exist_ok=True)

    control = os.path.join(root, "SysDef/KR5250/pref")
    resources = control_resources(read_ucs2(control))
    write_ucs2(control, "".join(f"{n}: {v}\n" for n, v in resources))

    write_ucs2(os.path.join(root, "krv/SysDef/KR5250/pref"),
               level_text(resources, [("KR5250*HostName", "as400.example"),
                                      ("KR5250*FontSize", "14")], "system"))
    mine = CLIENT_USERS + ADMIN + "/KR5250/"
    write_ucs2(os.path.join(root, f"krv/users/{OBJECT}/KR5250/pref"),
               level_text(resources, [
                   ("KR5250*HostName", "host1.example"),
                   ("KR5250*ColorMapPath", mine + "C/map05.advanced"),
                   ("KR5250*DefaultColorMapPath", "0"),
                   ("KR5250*KeymapPath", "1"),
                   ("KR5250*Keymap1Path", mine + "K/keys003.kmp"),
                   ("KR5250*Keymap2Path", mine + "K/keys007.kmp"),
                   ("KR5250*PlayBackPath", mine + "P/play02.pbk")], "user"))

    tpl = os.path.join(root, "html/EN_US/kr5250u.htm")
    write_ucs2(tpl, template(read_ucs2(tpl), resources))

    base = os.path.join(root, f"krv/users/{ADMIN}/KR5250")
    files(os.path.join(base, "C"), 20, "map{:02d}.advanced")
    files(os.path.join(base, "K"), 20, "keys{:03d}.kmp")
    files(os.path.join(base, "P"), 10, "play{:02d}.pbk")

    users_db(out, USERS_S1)
    user_dirs(root, USERS_S1)
    write_env(out, request())


def derive(src, out, users=None, keymaps=None, omit=None):
    shutil.copytree(src, out, symlinks=True)
    root = os.path.join(out, "root")
    if users:
        users_db(out, users)
        user_dirs(root, users)
    if keymaps:
        files(os.path.join(root, f"krv/users/{ADMIN}/KR5250/K"), keymaps, "keys{:03d}.kmp")
    write_env(out, request(omit))


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    install, out = sys.argv[1], sys.argv[2]
    os.makedirs(out, exist_ok=True)
    s1 = os.path.join(out, "S1")
    if os.path.exists(s1):
        shutil.rmtree(s1)
    build_s1(install, s1)
    for name, kw in (("S2", {"users": 50_000}), ("S3_500", {"keymaps": 500}),
                     ("S3_5000", {"keymaps": 5_000}), ("S4", {"omit": "KRV_TAG_CLIENT"})):
        d = os.path.join(out, name)
        if os.path.exists(d):
            shutil.rmtree(d)
        derive(s1, d, **kw)


if __name__ == "__main__":
    main()
