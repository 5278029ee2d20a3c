#!/usr/bin/env node
// The browser version's benchmark (not a test): what waiting costs the page and the browser,
// and how closely the page keeps a rhythm's time.
//
// bench/web_bench.mjs [SITE_DIR [KORVEX_BINARY [RUNS]]]
//
// Serves the built site (scripts/web.sh --build-only builds build-web/site, ctest -R web
// build/web/site; without SITE_DIR the first of the two that holds a site) to headless Chromium,
// then to headless Firefox ESR when it is there, as the browser tests do (tests/web's page
// driver, its npm packages installed by npm ci in tests/web); KORVEX_BINARY (build/korvex when
// not given) is the headless runner; RUNS (3) fresh browsers of each kind. Paths are taken from
// the folder the benchmark is started in. For each run: over 10 s at the title, at the menu
// and in the rhythm exercise waiting for the answer (the mascot blinks every 2 s), and over 4 s
// while a rhythm question plays, the page's wake-ups per second (the tasks in which the
// program's waits woke the page: a timer, a message, an event), the main thread's busy share
// (Chromium's own count of its tasks, scripts, layout and paint, through the DevTools
// protocol; Firefox has no such count), the program's waits and the pictures it showed, and
// the CPU of all the browser's processes (from /proc); then the largest error of the rhythm's
// onsets, as the page scheduled them and as its audio worklet played them, against the
// headless runner's spacing at the same seed; and the time from the page's navigation to its
// first picture. Each figure is printed as its median (min-max)
// over the runs.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { headless, missingFor, sleep, withSession } from "../tests/web/page_driver.mjs";

const SITES = ["build-web/site", "build/web/site"];
const TESTS = path.join(path.dirname(fileURLToPath(import.meta.url)), "..", "tests", "web");
const SPAN_S = 10, PLAYING_S = 4;
// The rhythm exercise at seed 9, as the browser test plays it: the menu, the rhythm, its START.
const RHYTHM = [["wait", 0.5], ["key", "Enter"], ["wait", 0.5], ["click", 430, 15], ["wait", 0.5]];
const START = ["click", 150, 314];
const LISTEN = [START, ["wait", 6.0]];
const BROWSERS = [["chromium", "Chromium"], ["firefox", "Firefox ESR"]];

function fail(message) {
  console.error("web_bench.mjs: " + message);
  process.exit(1);
}

// The site, the runner (both absolute: the runner is started from a scratch folder) and the
// number of runs; ends with a message when one of them is not there or not usable.
function startArguments(argv) {
  const site = path.resolve(argv[0] || SITES.find((s) => fs.existsSync(path.join(s, "index.html"))) || SITES[0]);
  const korvex = path.resolve(argv[1] || "build/korvex");
  const runs = argv[2] === undefined ? 3 : Number(argv[2]);
  if (!fs.existsSync(path.join(site, "index.html"))) fail(`no site in ${site} (scripts/web.sh --build-only builds one)`);
  try { fs.accessSync(korvex, fs.constants.X_OK); } catch { fail(`no headless runner at ${korvex} (a native build makes it)`); }
  if (!Number.isInteger(runs) || runs < 1) fail(`RUNS is a whole number of at least 1, not "${argv[2]}"`);
  if (!fs.existsSync(path.join(TESTS, "node_modules", "puppeteer-core"))) fail("puppeteer-core is not installed (npm ci in tests/web)");
  return { site, korvex, runs };
}

const CLOCK_TICKS = Number(spawnSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).stdout) || 100;

// The CPU time (user and system, in seconds) of the process pid and all its descendants.
function treeCpuSeconds(pid) {
  const parents = new Map(), ticks = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    let stat;
    try { stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8"); } catch { continue; }
    // The fields after the command's name (which may hold spaces and parentheses).
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    parents.set(Number(entry), Number(fields[1]));
    ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
  }
  let total = 0;
  for (const [p, t] of ticks) {
    let q = p;
    while (q && q !== pid) q = parents.get(q);
    if (q === pid) total += t;
  }
  return total / CLOCK_TICKS;
}

// Counts, from now on, the pictures the program shows (the page counts its waits and wake-ups).
function startCounting() {
  window.korvexBench = { waits: window.korvexWaits | 0, wakeups: window.korvexWakeups | 0, pictures: 0 };
  if (!Module.korvexShowPictureUncounted) {
    Module.korvexShowPictureUncounted = Module.korvexShowPicture;
    Module.korvexShowPicture = (rgba) => { window.korvexBench.pictures++; Module.korvexShowPictureUncounted(rgba); };
  }
}

function counted() {
  return [(window.korvexWaits | 0) - window.korvexBench.waits, (window.korvexWakeups | 0) - window.korvexBench.wakeups,
          window.korvexBench.pictures];
}

// The renderer's main thread's busy time so far (s), or null where the browser does not say.
async function mainThreadSeconds(cdp) {
  if (!cdp) return null;
  const { metrics } = await cdp.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "TaskDuration").value;
}

// Over the next span_s seconds: the page's wake-ups per second, the main thread's busy share,
// the program's waits and the pictures it showed, and the CPU share of all the browser's
// processes (its audio, compositing and the browser itself too).
async function measure(s, cdp, span_s) {
  const pid = s.browser.process().pid;
  await s.page.evaluate(startCounting);
  if (cdp) await cdp.send("Performance.enable");
  const busy0 = await mainThreadSeconds(cdp), cpu0 = treeCpuSeconds(pid), t0 = performance.now();
  await sleep(span_s * 1000);
  const busy1 = await mainThreadSeconds(cdp), cpu1 = treeCpuSeconds(pid), elapsed = (performance.now() - t0) / 1000;
  if (cdp) await cdp.send("Performance.disable");
  const [waits, wakeups, pictures] = await s.page.evaluate(counted);
  return { wakeups: wakeups / elapsed, busy: cdp ? (busy1 - busy0) / elapsed : null, waits, pictures,
           cpu: (cpu1 - cpu0) / elapsed };
}

// The title, the menu, the rhythm exercise waiting for the answer, and a rhythm playing.
async function waiting(s, cdp) {
  await s.open("lang=fr&seed=9");
  await sleep(1000);
  // From the page's navigation to its first picture drawn (performance.now()'s origin).
  const firstPicture = await s.page.evaluate(() => window.korvexFirstPicture ?? null);
  const title = await measure(s, cdp, SPAN_S);
  await s.play([["key", "Enter"], ["wait", 0.5], ["move", 600, 300], ["wait", 0.5]]);
  const menu = await measure(s, cdp, SPAN_S);
  await s.play([["click", 430, 15], ["wait", 0.5], ...LISTEN, ["move", 600, 300]]);
  const exercise = await measure(s, cdp, SPAN_S);
  await s.open("lang=fr&seed=9");
  await s.play([...RHYTHM, START]);
  const playing = await measure(s, cdp, PLAYING_S);
  return { spans: { title, menu, exercise, playing }, firstPicture };
}

// The largest distance (s) of onsets from the runner's spacing; NaN when their counts differ.
function largestError(onsets, log) {
  if (onsets.length !== log.length) return NaN;
  return Math.max(...onsets.map((t, i) => Math.abs(t - onsets[0] - (log[i][0] - log[0][0]))));
}

// The rhythm played once: its onsets as the page scheduled them and as the worklet played them,
// each against the runner's.
async function rhythmErrors(s, log) {
  await s.open("lang=fr&seed=9&trace=1");
  await s.play([...RHYTHM, ...LISTEN]);
  const scheduled = (await s.page.evaluate(() => window.korvexTones)).map((t) => t[0]);
  await s.waitFor(() => s.page.evaluate((n) => !!(window.korvexAudioStats && window.korvexAudioStats.played &&
                                                  window.korvexAudioStats.played.length >= n), log.length), 3000)
    .catch(() => {});
  const played = await s.page.evaluate(() => {
    const stats = window.korvexAudioStats;
    return stats && stats.played ? stats.played.map((p) => p[0] / Module.korvexAudio.context.sampleRate) : [];
  });
  return { scheduled: largestError(scheduled, log), played: largestError(played, log) };
}

async function oneRun(kind, site, korvex, log) {
  return withSession(kind, site, korvex, async (s) => {
    const cdp = kind === "chromium" ? await s.page.createCDPSession() : null;
    const { spans, firstPicture } = await waiting(s, cdp);
    return { version: await s.browser.version(), spans, firstPicture, errors: await rhythmErrors(s, log) };
  }, { onPageError: (err) => console.error(`${kind}: page error: ${err.message}`) });
}

// A figure over the runs: median (min-max); the runs without it are said.
function spread(values, digits, scale = 1) {
  const v = values.filter((x) => x !== null && !Number.isNaN(x)).map((x) => x * scale).sort((a, b) => a - b);
  if (!v.length) return "–";
  const median = v.length % 2 ? v[(v.length - 1) / 2] : (v[v.length / 2 - 1] + v[v.length / 2]) / 2;
  const f = (x) => x.toFixed(digits);
  const lost = values.length - v.length;
  return `${f(median)} (${f(v[0])}–${f(v[v.length - 1])})` + (lost ? ` [${lost} of ${values.length} runs lost a tone]` : "");
}

function table(label, runs) {
  const spans = ["title", "menu", "exercise", "playing"];
  const row = (name, cells) => console.log(`| ${name} | ${cells.join(" | ")} |`);
  const column = (key, digits, scale) => spans.map((span) => spread(runs.map((r) => r.spans[span][key]), digits, scale));
  console.log(`\n${label}, ${runs.length} runs (${runs[0].version}); medians (min–max)\n`);
  row("measure", ["title (10 s)", "menu (10 s)", "exercise, waiting (10 s)", "rhythm playing (4 s)"]);
  row("---", spans.map(() => "---"));
  row("page wake-ups per second", column("wakeups", 1, 1));
  if (runs[0].spans.title.busy !== null) row("main thread busy, %", column("busy", 3, 100));
  row("the program's waits / pictures shown", spans.map((span) =>
    `${spread(runs.map((r) => r.spans[span].waits), 0)} / ${spread(runs.map((r) => r.spans[span].pictures), 0)}`));
  row("CPU of all the browser's processes, %", column("cpu", 3, 100));
  for (const [key, what] of [["scheduled", "as scheduled"], ["played", "as the worklet played them"]])
    row(`rhythm: largest onset error against the runner's spacing, ${what}, ms`,
        ["–", "–", "–", spread(runs.map((r) => r.errors[key]), 3, 1000)]);
  console.log(`\nfrom the page's navigation to its first picture: ${spread(runs.map((r) => r.firstPicture), 1)} ms`);
}

const loadAverage = () => fs.readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

async function main() {
  const { site, korvex, runs } = startArguments(process.argv.slice(2));
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "korvex-web-bench-"));
  let log;
  try {
    ({ log } = headless(korvex, [...RHYTHM, ...LISTEN], 9, scratch, { tones: true }));
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
  console.log(`${new Date().toISOString().slice(0, 16).replace("T", " ")} UTC, ${os.cpus().length} cores, ` +
              `load average ${loadAverage()}; ${site}; the runner's rhythm: ${log.length} tones`);
  for (const [kind, label] of BROWSERS) {
    const missing = missingFor(kind);
    if (missing) { console.log(`\n${label}: not measured (${missing})`); continue; }
    const results = [];
    for (let i = 0; i < runs; ++i) results.push(await oneRun(kind, site, korvex, log));
    table("headless " + label, results);
  }
  console.log(`\nload average at the end ${loadAverage()}`);
}

await main();
