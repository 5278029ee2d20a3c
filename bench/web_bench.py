#!/usr/bin/python3
"""The browser version's benchmark (not a test; see README.md): what waiting costs the page's
main thread, and how closely the page keeps a rhythm's time.

web_bench.py [SITE_DIR [KORVEX_BINARY [RUNS]]]

Serves the built site (scripts/web.sh --build-only builds build-web/site, ctest -R web
build/web/site; without SITE_DIR the first of the two that holds a site) to headless Chromium
as the browser tests do; KORVEX_BINARY (build/korvex when not given) is the headless runner.
Paths are taken from the folder the benchmark is started in. For each run: the page's wake-ups
per second (the tasks in which the program's waits woke the page: a timer, a message, an
event) and the main thread's busy time (the browser's own count of its tasks, scripts, layout
and paint, through the DevTools protocol) over 10 s at the title, at the menu and in the rhythm
exercise waiting for the answer (the mascot blinks every 2 s), and while a rhythm question
plays, with the program's waits and pictures and the CPU of all the browser's processes (from
/proc); then the largest error of the rhythm's onsets against the headless runner's spacing at
the same seed. Each figure is printed as its median, min and max over the runs."""
import os
import shutil
import statistics
import sys
import tempfile
import time

SITES = ("build-web/site", "build/web/site")


def arguments(argv):
    """The site, the runner (both absolute: the runner is started from a scratch folder) and
    the number of runs; exits with a message when the site or the runner is not there."""
    if len(argv) > 1:
        site = argv[1]
    else:
        site = next((s for s in SITES if os.path.isfile(os.path.join(s, "index.html"))), SITES[0])
    korvex = argv[2] if len(argv) > 2 else "build/korvex"
    runs = int(argv[3]) if len(argv) > 3 else 3
    site, korvex = os.path.abspath(site), os.path.abspath(korvex)
    if not os.path.isfile(os.path.join(site, "index.html")):
        sys.exit("web_bench.py: no site in %s (scripts/web.sh --build-only builds one)" % site)
    if not os.access(korvex, os.X_OK):
        sys.exit("web_bench.py: no headless runner at %s (a native build makes it)" % korvex)
    return site, korvex, runs


SITE, KORVEX, RUNS = arguments(sys.argv)
sys.argv[1:] = [SITE, KORVEX]  # what the page driver reads
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import browser_test  # noqa: E402 (the browser tests' page driver, given the site and the runner)

SPAN_S = 10.0
# The rhythm exercise at seed 9, as the browser test plays it: the menu, the rhythm, its START.
RHYTHM = [("wait", 0.5), ("key", "Enter"), ("wait", 0.5), ("click", 430, 15), ("wait", 0.5)]
START = ("click", 150, 314)
# Counts the pictures the program shows (the page counts its waits in window.korvexWaits).
COUNT_JS = """
window.korvexBench = { waits: window.korvexWaits | 0, wakeups: window.korvexWakeups | 0, pictures: 0 };
if (!Module.korvexShowPictureUncounted) Module.korvexShowPictureUncounted = Module.korvexShowPicture;
Module.korvexShowPicture = (rgba) => { window.korvexBench.pictures++; Module.korvexShowPictureUncounted(rgba); };
"""


def browser_cpu_s(driver_pid):
    """The CPU time (user and system) of every process of the browser the driver started."""
    parents, times = {}, {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        parents[int(entry)] = int(fields[1])
        times[int(entry)] = (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
    total = 0.0
    for pid, cpu in times.items():
        p = parents.get(pid)
        while p and p != driver_pid:
            p = parents.get(p)
        if p == driver_pid:
            total += cpu
    return total


class Bench(browser_test.BrowserTest):
    """The tests' page driver, for measuring."""

    def runTest(self):
        pass

    def busy_s(self):
        metrics = self.browser.execute_cdp_cmd("Performance.getMetrics", {})["metrics"]
        return next(m["value"] for m in metrics if m["name"] == "TaskDuration")

    def busy_fraction(self, span_s):
        """The main thread's busy share of the next span_s seconds, the program's waits and the
        pictures it showed in them, the CPU share of all the browser's processes (its audio,
        compositing and the browser itself too) and the page's wake-ups per second."""
        self.browser.execute_script(COUNT_JS)
        self.browser.execute_cdp_cmd("Performance.enable", {})
        driver = self.browser.service.process.pid
        before, cpu_before, t0 = self.busy_s(), browser_cpu_s(driver), time.monotonic()
        time.sleep(span_s)
        busy, cpu, elapsed = self.busy_s() - before, browser_cpu_s(driver) - cpu_before, time.monotonic() - t0
        self.browser.execute_cdp_cmd("Performance.disable", {})
        waits, wakeups, pictures = self.browser.execute_script(
            "return [(window.korvexWaits | 0) - window.korvexBench.waits,"
            " (window.korvexWakeups | 0) - window.korvexBench.wakeups, window.korvexBench.pictures]")
        return busy / elapsed, waits, pictures, cpu / elapsed, wakeups / elapsed

    def waiting(self):
        """The main thread's busy share at the title, the menu, the exercise and during a rhythm."""
        self.open("lang=fr&seed=9")
        time.sleep(1.0)
        title = self.busy_fraction(SPAN_S)
        self.play([("key", "Enter"), ("wait", 0.5), ("move", 600, 300), ("wait", 0.5)])
        menu = self.busy_fraction(SPAN_S)
        self.play([("click", 430, 15), ("wait", 0.5), START, ("wait", 6.0), ("move", 600, 300)])
        exercise = self.busy_fraction(SPAN_S)
        self.open("lang=fr&seed=9")
        self.play(RHYTHM + [START])
        playing = self.busy_fraction(4.0)
        return title, menu, exercise, playing

    def rhythm_error_s(self, log):
        """The largest distance of the page's onsets from the runner's spacing, for one playing."""
        self.open("lang=fr&seed=9&trace=1")
        self.play(RHYTHM + [START, ("wait", 6.0)])
        traced = self.browser.execute_script("return window.korvexTones")
        if len(traced) != len(log):
            return float("nan")
        return max(abs((t[0] - traced[0][0]) - (r[0] - log[0][0])) for t, r in zip(traced, log))


def spread(values, scale=1.0, form="%.3f"):
    """A figure over the runs: median (min-max)."""
    v = [scale * x for x in values]
    return (form + " (" + form + "-" + form + ")") % (statistics.median(v), min(v), max(v))


def main():
    Bench.setUpClass()
    bench = Bench()
    scratch = tempfile.mkdtemp(prefix="korvex-web-bench-")
    try:
        _, log = browser_test.headless(RHYTHM + [START, ("wait", 6.0)], 9, scratch, tones=True)
        rows = {"title": [], "menu": [], "exercise": [], "playing": [], "error": []}
        for _ in range(RUNS):
            bench.setUp()
            title, menu, exercise, playing = bench.waiting()
            rows["title"].append(title)
            rows["menu"].append(menu)
            rows["exercise"].append(exercise)
            rows["playing"].append(playing)
            rows["error"].append(bench.rhythm_error_s(log))
            bench.tearDown()
        print("%d runs in headless Chromium; medians (min-max)" % RUNS)
        for key, label in (("title", "at the title (10 s)"),
                           ("menu", "at the menu (10 s)"),
                           ("exercise", "in the rhythm exercise waiting, blinking (10 s)"),
                           ("playing", "while the rhythm question plays (4 s)")):
            print("%-66s %s" % ("page wake-ups per second " + label, spread([r[4] for r in rows[key]], 1, "%.1f")))
            print("%-66s %s %%" % ("  main thread busy", spread([r[0] for r in rows[key]], 100)))
            print("%-66s %s / %s" % ("  the program's waits / pictures shown", spread([r[1] for r in rows[key]], 1, "%d"),
                                     spread([r[2] for r in rows[key]], 1, "%d")))
            print("%-66s %s %%" % ("  CPU of all the browser's processes", spread([r[3] for r in rows[key]], 100)))
        print("%-66s %s ms" % ("rhythm: largest onset error against the runner's spacing", spread(rows["error"], 1e3)))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
        Bench.tearDownClass()


if __name__ == "__main__":
    main()
