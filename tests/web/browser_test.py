#!/usr/bin/python3
"""The browser build in real headless Chromium, driven by Selenium: what the page shows is what
the headless runner shows after the same input, real clicks and keys reach the program, the
scheduled tones are the runner's, the audio rests in silence, SAVE survives a reload, a plan
link opens its plan, and a pupil's pass of a test is stored in its results file, which
survives a reload and downloads.

browser_test.py SITE_DIR KORVEX_BINARY"""
import http.server
import os
import shutil
import socketserver
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib
from urllib.parse import quote

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.actions.action_builder import ActionBuilder
from selenium.webdriver.common.keys import Keys

SITE, KORVEX = sys.argv[1], sys.argv[2]
PALETTE = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
           (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
           (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
           (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]
W, H = 640, 350

# The page's pixels as palette indices, one hex digit each ("?" for a colour not in the palette).
PAGE_INDICES_JS = """
const p = window.korvexPagePixels(), palette = %s;
const index = new Map(palette.map((c, i) => [(c[0] << 16) | (c[1] << 8) | c[2], i.toString(16)]));
let out = "";
for (let i = 0; i < p.length; i += 4) out += index.get((p[i] << 16) | (p[i + 1] << 8) | p[i + 2]) || "?";
return out;
""" % [list(c) for c in PALETTE]


def png_indices(path):
    """The palette indices of the runner's 8-bit indexed PNG (unfiltered rows), as hex digits."""
    with open(path, "rb") as f:
        data = f.read()
    at, idat = 8, b""
    while at < len(data):
        length = int.from_bytes(data[at:at + 4], "big")
        kind = data[at + 4:at + 8]
        if kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    raw = zlib.decompress(idat)
    rows = [raw[y * (W + 1) + 1:(y + 1) * (W + 1)] for y in range(H)]
    return "".join("%x" % v for row in rows for v in row)


def headless(steps, seed, directory, tail=None, tones=False, options=()):
    """Runs the headless runner (with the further options) on the steps from directory; the
    final shot's indices, and the tone log's rows when asked for."""
    script = "".join(headless_line(s) for s in steps) + "shot final.png\n"
    with open(os.path.join(directory, "steps.script"), "w") as f:
        f.write(script)
    args = [KORVEX, "--headless", "--seed", str(seed), "--script", "steps.script", "--shots", directory]
    if tones:
        args += ["--tones", "tones.csv"]
    args += list(options)
    if tail:
        args.append(tail)
    subprocess.run(args, cwd=directory, check=True, timeout=120)
    log = []
    if tones:
        with open(os.path.join(directory, "tones.csv")) as f:
            for line in f:
                log.append(tuple(float(v) for v in line.split(",")))
    return png_indices(os.path.join(directory, "final.png")), log


def without_dates(csv):
    """The lines of a results file, each without its first field (the date and time)."""
    return [line.split(b",", 1)[1] for line in csv.split(b"\r\n") if line]


def headless_line(step):
    kind = step[0]
    if kind == "wait":
        return "wait %g\n" % step[1]
    if kind == "click":
        return "click %d %d\n" % (step[1], step[2])
    if kind == "move":
        return "move %d %d\n" % (step[1], step[2])
    if kind == "key":
        return "key %s\n" % step[1]
    raise ValueError(kind)


class Site:
    """The site served from a local server of its own."""

    def __init__(self, root):
        handler = lambda *a, **k: http.server.SimpleHTTPRequestHandler(*a, directory=root, **k)
        http.server.SimpleHTTPRequestHandler.log_message = lambda *a: None
        self.server = socketserver.ThreadingTCPServer(("127.0.0.1", 0), handler)
        self.server.daemon_threads = True
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def start_browser(profile):
    options = webdriver.ChromeOptions()
    options.binary_location = "/usr/bin/chromium"
    flags = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--user-data-dir=" + profile, "--window-size=1100,800",
             "--autoplay-policy=no-user-gesture-required"]
    if os.geteuid() == 0:
        flags.append("--no-sandbox")
    for flag in flags:
        options.add_argument(flag)
    return webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)


class BrowserTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = Site(SITE)
        cls.profile = tempfile.mkdtemp(prefix="korvex-chromium-")
        cls.browser = start_browser(cls.profile)

    @classmethod
    def tearDownClass(cls):
        cls.browser.quit()
        cls.site.close()
        shutil.rmtree(cls.profile, ignore_errors=True)

    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="korvex-web-test-")
        # Each test starts with empty storage.
        # Each test starts with the browser's storage empty (a page of the site that opens none).
        self.browser.get(self.site.url + "audio-worklet.js")
        self.browser.execute_async_script("""
            const done = arguments[0], r = indexedDB.deleteDatabase('/korvex');
            r.onsuccess = r.onerror = r.onblocked = () => done();""")

    def tearDown(self):
        shutil.rmtree(self.scratch, ignore_errors=True)

    # --- The page --------------------------------------------------------------------------

    def open(self, query):
        self.browser.get(self.site.url + "index.html?" + query)
        self.wait_for(lambda: self.browser.execute_script("return window.korvexFirstPicture !== undefined"))

    def wait_for(self, condition, timeout=10):
        end = time.time() + timeout
        while time.time() < end:
            if condition():
                return
            time.sleep(0.05)
        self.fail("timed out")

    def page(self):
        return self.browser.execute_script(PAGE_INDICES_JS)

    def settled_page(self):
        """The page once it has stopped changing for a while."""
        last = self.page()
        for _ in range(40):
            time.sleep(0.25)
            now = self.page()
            if now == last:
                return now
            last = now
        return last

    def viewport_point(self, x, y):
        """The point of the viewport at the centre of page pixel (x, y)."""
        r = self.browser.execute_script(
            "const r = document.getElementById('screen').getBoundingClientRect(); return [r.left, r.top, r.width, r.height];")
        left, top, width, height = r
        if width >= height * 4 / 3:
            h = height
            w = round(height * 4 / 3)
        else:
            w = width
            h = round(width * 3 / 4)
        ox, oy = left + (width - w) // 2, top + (height - h) // 2
        return ox + (x + 0.5) * w / W, oy + (y + 0.5) * h / H

    def pointer_to(self, x, y):
        vx, vy = self.viewport_point(x, y)
        actions = ActionBuilder(self.browser)
        actions.pointer_action.move_to_location(int(vx), int(vy))
        return actions

    def play(self, steps):
        for step in steps:
            kind = step[0]
            if kind == "wait":
                time.sleep(step[1])
            elif kind == "move":
                self.pointer_to(step[1], step[2]).perform()
            elif kind == "click":
                actions = self.pointer_to(step[1], step[2])
                actions.pointer_action.click()
                actions.perform()
            elif kind == "key":
                keys = {"Enter": Keys.ENTER, "Escape": Keys.ESCAPE}
                ActionChains(self.browser).send_keys(keys[step[1]]).perform()

    def assertSamePage(self, shown, expected):
        differing = sum(1 for a, b in zip(shown, expected) if a != b)
        self.assertEqual(len(shown), W * H)
        self.assertEqual(differing, 0, "%d pixels differ" % differing)

    def compare(self, query, steps, seed, english=False, files=None, tail=None):
        if english:
            open(os.path.join(self.scratch, "config.KVX"), "w").close()
        for name, text in (files or {}).items():
            with open(os.path.join(self.scratch, name), "w", newline="") as f:
                f.write(text)
        expected, _ = headless(steps, seed, self.scratch, tail)
        self.open(query)
        self.play(steps)
        self.assertSamePage(self.settled_page(), expected)

    # --- The tests ---------------------------------------------------------------------------

    def test_title_screen(self):
        self.compare("lang=fr&seed=3", [("wait", 0.5)], 3)

    def test_title_screen_in_english(self):
        self.compare("lang=en&seed=3", [("wait", 0.5)], 3, english=True)

    def test_a_real_click_leaves_the_title_for_the_menu(self):
        self.compare("lang=en&seed=1", [("wait", 0.5), ("click", 320, 200), ("wait", 0.5), ("move", 600, 300),
                                         ("wait", 0.3)], 1, english=True)

    def test_enter_leaves_the_title_and_a_help_screen_opens(self):
        self.compare("lang=en&seed=1", [("wait", 0.5), ("key", "Enter"), ("wait", 0.5), ("click", 495, 15),
                                         ("wait", 0.8)], 1, english=True)

    def test_an_exercise_at_a_fixed_seed(self):
        self.compare("lang=fr&seed=5", [("wait", 0.5), ("key", "Enter"), ("wait", 0.5), ("click", 207, 38),
                                         ("wait", 1.0), ("move", 300, 250), ("wait", 0.3)], 5)

    def test_the_rhythm_tones_are_the_headless_runners(self):
        steps = [("wait", 0.5), ("key", "Enter"), ("wait", 0.5), ("click", 430, 15), ("wait", 0.5),
                 ("click", 150, 314), ("wait", 6.0)]
        _, log = headless(steps, 9, self.scratch, tones=True)
        self.assertGreater(len(log), 5)
        # A browser's timers can be held up by its own work (a collection, a paint) now and then;
        # the page's tones must keep their spacing within 2 ms in one of three playings.
        strays = []
        for _ in range(3):
            stray = self.play_rhythm_and_compare(steps, log)
            if stray is None:
                return
            strays.append(stray)
        self.fail("three playings out of time: " + "; ".join(strays))

    # Plays the rhythm on the page and checks what it sounded; returns None when every tone kept
    # its spacing within 2 ms, or which tone strayed.
    def play_rhythm_and_compare(self, steps, log):
        self.open("lang=fr&seed=9&trace=1")
        self.play(steps)
        traced = self.browser.execute_script("return window.korvexTones")
        # The tones sounded through the worklet, every sample in time for its frame.
        stats = self.browser.execute_script("return window.korvexAudioStats")
        self.assertIsNotNone(stats, "the page's audio did not start")
        self.assertEqual(stats["late"], 0)
        rate = self.browser.execute_script("return Module.korvexAudio.context.sampleRate")
        self.assertGreater(stats["sounded"], 0.9 * rate * sum(t[2] for t in log))
        self.assertEqual(len(traced), len(log))
        for (start, frequency, length), (s0, f0, l0) in zip(traced, log):
            self.assertEqual(frequency, f0)
            self.assertAlmostEqual(length, l0, delta=1e-6)
        onsets = "page %s, runner %s" % ([round(t[0] - traced[0][0], 5) for t in traced],
                                         [round(t[0] - log[0][0], 5) for t in log])
        for i in range(1, len(log)):
            spacing = traced[i][0] - traced[0][0]
            expected = log[i][0] - log[0][0]
            if abs(spacing - expected) >= 0.002:
                return "tone %d off by %.2f ms: %s" % (i, 1e3 * abs(spacing - expected), onsets)
        return None

    def test_the_audio_rests_in_silence_and_a_rhythm_after_it_sounds_whole(self):
        # The first key starts the audio; 3 s at the menu with nothing to sound let it rest; the
        # clicks on the rhythm and its START wake it, and the rhythm sounds as the runner's.
        menu = [("wait", 0.5), ("key", "Enter"), ("wait", 3.0)]
        rhythm = [("click", 430, 15), ("wait", 0.5), ("click", 150, 314), ("wait", 6.0)]
        _, log = headless(menu + rhythm, 9, self.scratch, tones=True)
        self.open("lang=fr&seed=9&trace=1")
        self.play(menu)
        self.assertEqual(self.browser.execute_script("return Module.korvexAudio.context.state"), "suspended")
        self.play(rhythm)
        traced = self.browser.execute_script("return window.korvexTones")
        self.assertEqual(len(traced), len(log))
        for (_, frequency, length), (_, f0, l0) in zip(traced, log):
            self.assertEqual(frequency, f0)
            self.assertAlmostEqual(length, l0, delta=1e-6)
        stats = self.browser.execute_script("return window.korvexAudioStats")
        self.assertEqual(stats["late"], 0)
        rate = self.browser.execute_script("return Module.korvexAudio.context.sampleRate")
        self.assertGreater(stats["sounded"], 0.9 * rate * sum(t[2] for t in log))

    def test_save_survives_a_reload(self):
        # In the editor of T1.MAS: exercise B for row 1, then SAVE.
        self.open("lang=en&test=T1&seed=1")
        self.play([("wait", 0.5), ("key", "Enter"), ("wait", 0.5)])
        syncs = self.browser.execute_script("return window.korvexSyncs")
        self.play([("click", 50, 76), ("wait", 0.3), ("click", 320, 328), ("wait", 0.3)])
        self.wait_for(lambda: self.browser.execute_script("return window.korvexSyncs") > syncs)
        saved = self.browser.execute_script("return Array.from(FS.readFile('/korvex/T1.MAS'))")
        self.browser.refresh()
        self.wait_for(lambda: self.browser.execute_script("return window.korvexFirstPicture !== undefined"))
        self.assertEqual(self.browser.execute_script("return Array.from(FS.readFile('/korvex/T1.MAS'))"), saved)
        steps = [("wait", 0.5), ("key", "Enter"), ("wait", 0.8)]
        self.play(steps)
        shown = self.settled_page()
        # The editor after the reload is the runner's editor on the saved file.
        with open(os.path.join(self.scratch, "T1.MAS"), "wb") as f:
            f.write(bytes(saved))
        open(os.path.join(self.scratch, "config.KVX"), "w").close()
        expected, _ = headless(steps, 1, self.scratch, "T1")
        self.assertSamePage(shown, expected)
        self.assertIn(b"\r\n 2 ", bytes(saved))  # row 1 holds exercise 2

    def test_a_plan_link_opens_that_plan_unsaved(self):
        numbers = "2.3.4.1.0.1.1.3.7.10.12.2"
        steps = [("wait", 0.5), ("key", "Enter"), ("wait", 0.8)]
        plan = "KVX\r\n2 3 4 1\r\n0 1 1 3\r\n7 10 12 2\r\n"
        self.compare("lang=en&seed=1&plan=" + numbers, steps, 1, english=True, files={"PLAN.MAS": plan}, tail="PLAN")
        # Not saved: the storage holds no PLAN.MAS, and QUIT warns of unsaved changes.
        self.assertFalse(self.browser.execute_script("try { FS.stat('/korvex/PLAN.MAS'); return true } catch (e) { return false }"))
        self.play([("click", 570, 328), ("wait", 0.5)])
        quit_page = self.settled_page()
        with_changes, _ = headless(steps + [("click", 82, 76), ("wait", 0.2), ("click", 50, 76), ("wait", 0.2),
                                            ("click", 570, 328), ("wait", 0.5)], 1, self.scratch, "PLAN")
        self.assertSamePage(quit_page, with_changes)

    def test_a_pupils_pass_of_a_linked_test_is_stored_and_downloads(self):
        # A one-question test (intervals, level 0, coefficient 1) sent as a link; the pupil starts
        # it, begins its row, answers right (A to B flat, a minor second, at seed 4), and reaches
        # the final screen, which records the pass.
        steps = [("wait", 0.5), ("click", 320, 200), ("wait", 0.5), ("click", 60, 328), ("wait", 0.5),
                 ("click", 300, 200), ("wait", 0.8), ("click", 60, 34), ("wait", 6.0)]
        plan = "KVX\r\n7 1 1 1\r\n"
        with open(os.path.join(self.scratch, "ONE.MAS"), "w", newline="") as f:
            f.write(plan)
        open(os.path.join(self.scratch, "config.KVX"), "w").close()
        final, _ = headless(steps, 4, self.scratch, "ONE", options=["--pupil", "Zoé Martin, 4B"])
        self.open("lang=en&seed=4&test=ONE&plan=7.1.1.1&pupil=" + quote("Zoé Martin, 4B"))
        syncs = self.browser.execute_script("return window.korvexSyncs")
        self.play(steps)
        self.assertSamePage(self.settled_page(), final)
        self.wait_for(lambda: self.browser.execute_script("return window.korvexSyncs") > syncs)
        stored = bytes(self.browser.execute_script("return Array.from(FS.readFile('/korvex/ONE.CSV'))"))
        with open(os.path.join(self.scratch, "ONE.CSV"), "rb") as f:
            expected = f.read()
        # The runner's file and the page's hold the same header and record but for the date.
        self.assertEqual(without_dates(stored), without_dates(expected))
        self.assertEqual(stored.count(b"\r\n"), 2)
        self.assertIn(b',"Zo\xc3\xa9 Martin, 4B",ONE.MAS,G,0,1,1,', stored)
        self.assertRegex(stored.split(b"\r\n")[1].decode(), r"^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d,")
        # The record survives a reload, and the button downloads the very file.
        self.browser.refresh()
        self.wait_for(lambda: self.browser.execute_script("return window.korvexFirstPicture !== undefined"))
        self.assertEqual(bytes(self.browser.execute_script("return Array.from(FS.readFile('/korvex/ONE.CSV'))")), stored)
        downloads = os.path.join(self.scratch, "downloads")
        os.mkdir(downloads)
        self.browser.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        self.browser.find_element("id", "download-results").click()
        self.wait_for(lambda: os.path.exists(os.path.join(downloads, "ONE.CSV")))
        time.sleep(0.3)
        with open(os.path.join(downloads, "ONE.CSV"), "rb") as f:
            self.assertEqual(f.read(), stored)

    def test_an_imported_plan_opens_in_the_editor_and_downloads_back(self):
        plan = "KVX\r\n3 5 2 1\r\n0 1 1 3\r\n6 2 7 2\r\n"
        path = os.path.join(self.scratch, "Dictée.mas")
        with open(path, "w", newline="") as f:
            f.write(plan)
        self.open("lang=en&seed=1")
        chooser = self.browser.find_element("id", "import")
        self.browser.execute_script("arguments[0].hidden = false", chooser)
        chooser.send_keys(path)
        self.wait_for(lambda: "test=DICT" in self.browser.current_url)
        self.wait_for(lambda: self.browser.execute_script("return window.korvexFirstPicture !== undefined"))
        steps = [("wait", 0.5), ("key", "Enter"), ("wait", 0.8)]
        self.play(steps)
        shown = self.settled_page()
        # The name is made as the program makes names: capitals, cut before the dot.
        name = self.browser.execute_script("return FS.readdir('/korvex').filter((n) => n.endsWith('.MAS'))")
        self.assertEqual(len(name), 1)
        with open(os.path.join(self.scratch, name[0]), "w", newline="") as f:
            f.write(plan)
        open(os.path.join(self.scratch, "config.KVX"), "w").close()
        expected, _ = headless(steps, 1, self.scratch, name[0][:-4])
        self.assertSamePage(shown, expected)
        # Download the plan: the browser saves the file's very bytes.
        self.browser.execute_cdp_cmd("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": self.scratch})
        os.remove(os.path.join(self.scratch, name[0]))
        self.browser.find_element("id", "download-plan").click()
        self.wait_for(lambda: os.path.exists(os.path.join(self.scratch, name[0])))
        time.sleep(0.3)
        with open(os.path.join(self.scratch, name[0]), newline="") as f:
            self.assertEqual(f.read(), plan)

    def test_the_page_loads_fast_and_the_folder_is_small(self):
        self.open("lang=fr")
        self.assertLess(self.browser.execute_script("return window.korvexFirstPicture"), 300)
        total = gzipped = 0
        for folder, _, names in os.walk(SITE):
            for name in names:
                with open(os.path.join(folder, name), "rb") as f:
                    data = f.read()
                total += len(data)
                gzipped += len(zlib.compress(data, 9))
        self.assertLessEqual(total, 1536 * 1024)
        self.assertLessEqual(gzipped, 600 * 1024)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1] + sys.argv[3:], verbosity=2)
