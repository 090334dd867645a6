#!/usr/bin/python3
"""Debian's headless chromium, driven by Debian's chromium-driver and python3-selenium,
through the deployed pages: sign on, start page, preference pages; checks the
selection lists and keeps full-page screenshots.

Usage: browser_test.py BASE_URL SCREENSHOT_DIR [SCENARIO...]

A scenario is a function decorated with @scenario; it gets a Check (failures are
collected, the run goes on) and opens browsers with sign_on(). All scenarios run
unless some are named on the command line.
"""
import base64
import contextlib
import os
import shutil
import sys
import tempfile

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

USERS = "/krovane/userbase/users"
PASSWORDS = {"root": "krv-admin", "alice": "alice-demo", "bob": "bob-demo"}
FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
         "--disable-background-networking", "--disable-component-update", "--disable-sync",
         "--window-size=1280,900"]


class Check:
    def __init__(self, shots):
        self.shots = shots
        self.failures = []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)
        return ok


class Page:
    """One signed-on browser window with the helpers the scenarios share."""

    def __init__(self, driver, base, check):
        self.driver = driver
        self.base = base
        self.check = check

    def open(self, path):
        self.driver.get(self.base + path)

    def status(self):
        # Status of the last top-level navigation, from the Navigation Timing entry.
        return self.driver.execute_script(
            "const e = performance.getEntriesByType('navigation')[0];"
            "return e ? e.responseStatus : null;")

    def find(self, css):
        return self.driver.find_element(By.CSS_SELECTOR, css)

    def text(self, css):
        return self.find(css).text

    def value(self, name):
        return self.find(f'input[name="{name}"]').get_attribute("value")

    def type(self, name, text):
        """Replaces the text of an input field, as a user would by typing."""
        field = self.find(f'input[name="{name}"]')
        field.clear()
        field.send_keys(text)

    def choose(self, name, value):
        self.find(f'input[name="{name}"][value="{value}"]').click()

    def select(self, name, value):
        # Like a user: the option whose value or, without a value attribute, text matches.
        lst = Select(self.find(f'select[name="{name}"]'))
        for o in lst.options:
            if o.get_attribute("value") == value:
                lst.select_by_index(lst.options.index(o))
                return
        raise ValueError(f"{name}: no option {value}")

    def submit(self, css):
        """Presses a submit button and waits for the next page."""
        old = self.find("html")
        self.find(css).click()
        WebDriverWait(self.driver, 30).until(lambda d: _stale(old))
        WebDriverWait(self.driver, 30).until(
            lambda d: d.execute_script("return document.readyState") == "complete")

    def shows_whole_value(self, name):
        """The text field is wide enough for its value (nothing scrolled out of sight)."""
        return self.driver.execute_script(
            "const e = document.querySelector(arguments[0]); return e.scrollWidth <= e.clientWidth;",
            f'input[name="{name}"]')

    def charset(self):
        return self.driver.execute_script("return document.characterSet")

    def options(self, name):
        """(value, text, selected) of each option of a selection list, as the browser has them."""
        return [tuple(o) for o in self.driver.execute_script(
            "return Array.from(document.querySelector(arguments[0]).options)"
            ".map(o => [o.value, o.text, o.selected]);", f'select[name="{name}"]')]

    def check_list(self, name, files, current):
        """The files under USERS are listed, exactly those of `current` selected."""
        opts = self.options(name)
        for f in files:
            o = next((o for o in opts if o[0] == f"{USERS}/{f}"), None)
            if self.check.expect(o, f"{name}: {f} not listed"):
                self.check.expect(o[2] == (f in current), f"{name}: {f} selected={o[2]}")
        selected = [o[0] for o in opts if o[2]]
        self.check.expect(len(selected) == len(current), f"{name}: selected {selected}")

    def screenshot(self, name):
        """Writes the whole page, not only the window, to SCREENSHOT_DIR/name.png."""
        size = self.driver.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1}})
        with open(os.path.join(self.check.shots, name + ".png"), "wb") as f:
            f.write(base64.b64decode(shot["data"]))


def _stale(element):
    try:
        element.is_enabled()
        return False
    except Exception:  # StaleElementReferenceException: the page was replaced
        return True


@contextlib.contextmanager
def sign_on(base, check, user):
    """A fresh browser signed on as `user` (Basic authentication on every request)."""
    # Chromium keeps a socket in its profile and in TMPDIR; both must stay short
    # whatever the checkout's path, so they live in one short directory under /tmp.
    tmp = tempfile.mkdtemp(prefix="krv-", dir="/tmp")
    opts = webdriver.ChromeOptions()
    opts.binary_location = "/usr/bin/chromium"
    for f in FLAGS + [f"--user-data-dir={tmp}/profile"]:
        opts.add_argument(f)
    env = dict(os.environ, TMPDIR=tmp, HOME=tmp)
    driver = None
    try:
        driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver", env=env), options=opts)
        token = base64.b64encode(f"{user}:{PASSWORDS[user]}".encode()).decode()
        driver.execute_cdp_cmd("Network.enable", {})
        driver.execute_cdp_cmd("Network.setExtraHTTPHeaders",
                               {"headers": {"Authorization": "Basic " + token}})
        yield Page(driver, base, check)
    finally:
        if driver is not None:
            driver.quit()
        shutil.rmtree(tmp, ignore_errors=True)


SCENARIOS = {}


def scenario(fn):
    SCENARIOS[fn.__name__] = fn
    return fn


@scenario
def user_5250_both_languages(base, check):
    """alice: her own 5250 page in English and in Japanese, lists with her files selected."""
    with sign_on(base, check, "alice") as page:
        for start, title, charset, shot in [("/", "5250 Defaults", "windows-1252", "kr5250-alice"),
                                             ("/ja/", "5250 のデフォルト", "EUC-JP", "kr5250-alice-ja")]:
            page.open(start)
            check.expect(page.status() == 200, f"{start}: status {page.status()}")
            check.expect(page.text("#krv-user") == "alice", f"{start}: signed-on user not shown")
            page.choose("KRV_TAG_CLIENT", "KR5250")
            page.submit('#krv-start button[type="submit"]')
            check.expect(page.text("h1") == title, f"{start}: title {page.text('h1')}")
            check.expect(page.charset() == charset, f"{start}: character set {page.charset()}")
            check.expect(page.value("KR5250*FontSize") == "16", f"{start}: font size")
            check.expect(page.value("KR5250*HostName") == "DEFAULT", f"{start}: host name")
            check.expect(page.text("#krv-object") == "alice", f"{start}: edited user not shown")
            for name in ("KR5250*Keymap1Path", "KR5250*Keymap2Path"):
                check.expect(page.value(name).startswith(f"{USERS}/alice/KR5250/K/"), f"{start}: {name}")
                check.expect(page.shows_whole_value(name), f"{start}: {name} cuts its value off")
            page.check_list("KR5250*ColorMapPath",
                            ["alice/KR5250/C/ocean.advanced", "alice/KR5250/C/classic.advanced",
                             "alice/KR5250/C/green.advanced"], ["alice/KR5250/C/ocean.advanced"])
            page.check_list("KR5250*DefaultColorMapPath",
                            ["alice/KR5250/C/ocean.advanced", "alice/KR5250/C/classic.advanced"],
                            ["alice/KR5250/C/classic.advanced"])
            page.check_list("KR5250*KeymapPath",
                            ["alice/KR5250/K/us101.kmp", "alice/KR5250/K/editor.kmp",
                             "alice/KR5250/K/numpad.kmp"],
                            ["alice/KR5250/K/us101.kmp", "alice/KR5250/K/editor.kmp"])
            page.check_list("KR5250*PlayBackPath",
                            ["alice/KR5250/P/signon.pbk", "alice/KR5250/P/daily.pbk"],
                            ["alice/KR5250/P/signon.pbk"])
            text = next((o[1] for o in page.options("KR5250*ColorMapPath")
                         if o[0].endswith("ocean.advanced")), None)
            check.expect(text == "ocean.advanced (alice)", f"{start}: list text {text}")
            page.screenshot(shot)


@scenario
def user_without_files(base, check):
    """bob: the colour map set to no file shows NONE; a list with no value shows DEFAULT."""
    with sign_on(base, check, "bob") as page:
        page.open("/")
        page.submit('#krv-start button[type="submit"]')
        cm = [o for o in page.options("KR5250*ColorMapPath") if o[2]]
        check.expect(len(cm) == 1 and cm[0][0] == "0", f"bob colour map: {cm}")
        pb = [o for o in page.options("KR5250*PlayBackPath") if o[2]]
        check.expect(len(pb) == 1 and pb[0][0] == "DEFAULT", f"bob playback: {pb}")


@scenario
def admin_group_desktop(base, check):
    """root: the desktop defaults of a group."""
    with sign_on(base, check, "root") as page:
        page.open("/")
        page.choose("KRV_TAG_CLIENT", "VEZOR")
        page.choose("KRV_TAG_SCOPE", "GROUP")
        page.select("KRV_TAG_GROUP", "sales")
        page.submit('#krv-start button[type="submit"]')
        scope = page.text(".krv-scope")
        check.expect("Set Standard Desktop defaults for this group: sales" in scope,
                     f"root group page: {scope}")
        check.expect(page.value("VEZor*DesktopBackground") == "#603020", "root group page: background")
        page.screenshot("vezor-group-sales")


SAVE = 'button[formaction$="/zrdkmpst"]'
START = '#krv-start button[type="submit"]'


@scenario
def user_saves_own_page(base, check):
    """alice changes one field in each language, saves, sees the confirmation, and finds
    the new value when she opens the page again from the start page."""
    with sign_on(base, check, "alice") as page:
        for start, value in [("/", "75"), ("/ja/", "80")]:
            page.open(start)
            page.choose("KRV_TAG_CLIENT", "KR5250")
            page.submit(START)
            page.type("KR5250*AlarmVolume", value)
            page.submit(SAVE)
            status = page.text(".krv-status")
            check.expect(status.endswith(" 1") and status != "1",
                         f"{start}: confirmation {status!r}")
            if start == "/":
                check.expect(status.startswith("Preferences saved."), f"{start}: {status!r}")
            else:
                check.expect(status.isascii() is False, f"{start}: not Japanese: {status!r}")
            check.expect(page.value("KR5250*AlarmVolume") == value, f"{start}: saved page")
            page.screenshot("kr5250-alice-saved" + ("-ja" if start == "/ja/" else ""))
            page.open(start)
            page.choose("KRV_TAG_CLIENT", "KR5250")
            page.submit(START)
            check.expect(page.value("KR5250*AlarmVolume") == value, f"{start}: reopened page")
            check.expect(page.text(".krv-status") == "", f"{start}: status on a plain page")


@scenario
def admin_saves_system_default(base, check):
    """root saves a system default; a user who sets nothing there inherits it (his page
    shows DEFAULT, the level above applies), and the system page shows the value."""
    with sign_on(base, check, "root") as page:
        page.open("/")
        page.choose("KRV_TAG_CLIENT", "KR5250")
        page.choose("KRV_TAG_SCOPE", "SYSTEM")
        page.submit(START)
        check.expect(page.value("KR5250*PlayBackSpeed") == "DEFAULT", "system page before")
        page.type("KR5250*PlayBackSpeed", "fast")
        page.submit(SAVE)
        status = page.text(".krv-status")
        check.expect(status == "Preferences saved. Settings changed: 1", f"status {status!r}")
        page.open("/")
        page.choose("KRV_TAG_CLIENT", "KR5250")
        page.choose("KRV_TAG_SCOPE", "SYSTEM")
        page.submit(START)
        check.expect(page.value("KR5250*PlayBackSpeed") == "fast", "system page after")
        page.open("/")
        page.choose("KRV_TAG_CLIENT", "KR5250")
        page.choose("KRV_TAG_SCOPE", "USER")
        page.type("KRV_TAG_USER", "bob")
        page.submit(START)
        check.expect(page.text("#krv-object") == "bob", "user page of bob")
        check.expect(page.value("KR5250*PlayBackSpeed") == "DEFAULT", "bob inherits")
        page.screenshot("kr5250-bob-inherits")


def main(argv):
    if len(argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2
    base, shots, names = argv[1].rstrip("/"), argv[2], argv[3:] or list(SCENARIOS)
    os.makedirs(shots, exist_ok=True)
    check = Check(shots)
    for name in names:
        before = len(check.failures)
        try:
            SCENARIOS[name](base, check)
        except Exception as e:  # a broken scenario must not hide the others
            check.failures.append(f"{type(e).__name__}: {e}")
        print(f"{name}: {'ok' if len(check.failures) == before else 'FAILED'}")
        for f in check.failures[before:]:
            print(f"  FAIL: {f}", file=sys.stderr)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
