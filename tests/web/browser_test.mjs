// The browser build in real headless browsers (Chromium over CDP, Firefox ESR over WebDriver
// BiDi), driven by puppeteer-core, one case a run: what the page shows is what the headless
// runner shows after the same input, real clicks and keys reach the program, the tones of a
// rhythm sound whole and in time in what the worklet played (also when START comes after the
// audio rested 2 s, 5 s or 30 s), SAVE survives a reload, a plan link opens its plan, a pupil's
// pass is stored and downloads, an imported plan opens, QUIT ends the program with an offer to
// start again, and the site is small and complete.
//
// node browser_test.mjs SITE_DIR KORVEX_BINARY BROWSER CASE   (BROWSER: chromium or firefox)
// node browser_test.mjs --cases                                (the cases' names, one a line)
// The browsers are found on PATH (chromium; firefox-esr or firefox), or named by
// KORVEX_CHROMIUM and KORVEX_FIREFOX. Exits 77 (skipped) when the browser is missing. The
// browser's sound goes to a null sink of a PulseAudio daemon of the run's own.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { Failure, check, checkEqual, missingFor, samePage, sleep, withSession } from "./page_driver.mjs";

const cases = new Map();
function testCase(name, run) { cases.set(name, run); }

function withoutDates(csv) {
  return csv.toString("utf8").split("\r\n").filter((l) => l).map((l) => l.slice(l.indexOf(",") + 1));
}

// --- The cases ---------------------------------------------------------------------------------

testCase("title_screen", (s) => s.compare("lang=fr&seed=3", [["wait", 0.5]], 3));

testCase("title_screen_in_english", (s) => s.compare("lang=en&seed=3", [["wait", 0.5]], 3, { english: true }));

// German's own pictures 28 and 29 come with the page.
testCase("title_screen_in_german", (s) => s.compare("lang=de&seed=3", [["wait", 0.5]], 3, { files: { "config.KVX": "de\n" } }));

testCase("a_real_click_leaves_the_title_for_the_menu", (s) => s.compare("lang=en&seed=1",
  [["wait", 0.5], ["click", 320, 200], ["wait", 0.5], ["move", 600, 300], ["wait", 0.3]], 1, { english: true }));

testCase("enter_leaves_the_title_and_a_help_screen_opens", (s) => s.compare("lang=en&seed=1",
  [["wait", 0.5], ["key", "Enter"], ["wait", 0.5], ["click", 495, 15], ["wait", 0.8]], 1, { english: true }));

testCase("an_exercise_at_a_fixed_seed", (s) => s.compare("lang=fr&seed=5",
  [["wait", 0.5], ["key", "Enter"], ["wait", 0.5], ["click", 207, 38], ["wait", 1.0], ["move", 300, 250], ["wait", 0.3]], 5));

// The rhythm at seed 9 (level 1, from the menu): START, then the playing.
const kToRhythm = [["wait", 0.5], ["key", "Enter"], ["wait", 0.5], ["click", 430, 15]];
const kStartAndListen = [["click", 150, 314], ["wait", 6.0]];

// What the page played of the rhythm against the runner's tone log: every tone scheduled as the
// runner's, every one sounded by the worklet in time for its frames, and the sounds' onsets
// spaced as the runner's within 2 ms. Returns why not, or null.
async function rhythmPlayed(s, log) {
  const traced = await s.page.evaluate(() => window.korvexTones);
  checkEqual(traced.length, log.length, "the tones scheduled");
  traced.forEach((t, i) => {
    checkEqual(t[1], log[i][1], `tone ${i}'s frequency`);
    check(Math.abs(t[2] - log[i][2]) < 1e-6, `tone ${i} lasts ${t[2]} s, not ${log[i][2]} s`);
  });
  await s.waitFor(() => s.page.evaluate((n) => !!(window.korvexAudioStats && window.korvexAudioStats.played &&
                                                  window.korvexAudioStats.played.length >= n), log.length), 3000)
    .catch(() => {});
  const stats = await s.page.evaluate(() => window.korvexAudioStats);
  check(stats, "the page's audio did not start");
  const rate = await s.page.evaluate(() => Module.korvexAudio.context.sampleRate);
  const played = stats.played.map(([first, last]) => [first / rate, (last + 1 - first) / rate]);
  const onsets = `played ${JSON.stringify(played.map((p) => +(p[0] - played[0][0]).toFixed(4)))}, ` +
                 `runner ${JSON.stringify(log.map((t) => +(t[0] - log[0][0]).toFixed(4)))}, ` +
                 `asked ${JSON.stringify(traced.map((t) => +(t[0] - traced[0][0]).toFixed(4)))}`;
  checkEqual(stats.late, 0, "samples too late for their frames");
  check(played.length === log.length, `${played.length} sounds played for ${log.length} tones: ${onsets}`);
  for (let i = 0; i < log.length; ++i) {
    // A sound lasts its tone, give or take its fades (a millisecond each) and a sample.
    check(Math.abs(played[i][1] - log[i][2]) < 0.003, `sound ${i} lasted ${played[i][1]} s for a tone of ${log[i][2]} s`);
    const off = Math.abs(played[i][0] - played[0][0] - (log[i][0] - log[0][0]));
    if (off >= 0.002) return `sound ${i} off by ${(off * 1000).toFixed(2)} ms: ${onsets}`;
  }
  return null;
}

// A browser's timers can be held up by its own work (a collection, a paint) or by a busy
// machine now and then: every playing must sound every tone, and one of three must keep the
// spacing. before: what leads to START on the page.
async function rhythmInOneOfThree(s, before, seed, { checkBeforeStart = null } = {}) {
  // (The runner plays the same question at once.)
  const { log } = s.headless([...kToRhythm, ["wait", 0.5], ...kStartAndListen], seed, { tones: true });
  check(log.length > 5, "the runner's rhythm has " + log.length + " tones");
  const strays = [];
  for (let i = 0; i < 3; ++i) {
    await s.open(`lang=fr&seed=${seed}&trace=1`);
    await s.play(before);
    if (checkBeforeStart) await checkBeforeStart();
    await s.play(kStartAndListen);
    const stray = await rhythmPlayed(s, log);
    if (stray === null) return;
    strays.push(stray);
  }
  throw new Failure("three playings out of time: " + strays.join("; "));
}

testCase("the_rhythm_sounds_as_the_runners", (s) => rhythmInOneOfThree(s, [...kToRhythm, ["wait", 0.5]], 9));

// START 2 s, 5 s or 30 s after the last input: the page's audio rested meanwhile (or is just
// going to rest), and the rhythm sounds whole all the same, however long the audio takes to run
// again.
function rhythmAfterRest(s, rest) {
  const suspended = async () => checkEqual(await s.page.evaluate(() => Module.korvexAudio.context.state), "suspended",
                                           "the audio's state before START");
  return rhythmInOneOfThree(s, [...kToRhythm, ["wait", rest]], 9, { checkBeforeStart: rest > 2 ? suspended : null });
}

testCase("the_rhythm_sounds_whole_after_2_s_of_rest", (s) => rhythmAfterRest(s, 2));
testCase("the_rhythm_sounds_whole_after_5_s_of_rest", (s) => rhythmAfterRest(s, 5));
testCase("the_rhythm_sounds_whole_after_30_s_of_rest", (s) => rhythmAfterRest(s, 30));

testCase("save_survives_a_reload", async (s) => {
  // In the editor of T1.MAS: exercise B for row 1, then SAVE.
  await s.open("lang=en&test=T1&seed=1");
  await s.play([["wait", 0.5], ["key", "Enter"], ["wait", 0.5]]);
  const syncs = await s.syncs();
  await s.play([["click", 50, 76], ["wait", 0.3], ["click", 320, 328], ["wait", 0.3]]);
  await s.waitFor(async () => (await s.syncs()) > syncs);
  const saved = await s.file("T1.MAS");
  check(saved, "T1.MAS is not in the storage");
  await s.reload();
  checkEqual(await s.file("T1.MAS"), saved, "T1.MAS after the reload");
  const steps = [["wait", 0.5], ["key", "Enter"], ["wait", 0.8]];
  await s.play(steps);
  const shown = await s.settledPage();
  // The editor after the reload is the runner's editor on the saved file.
  fs.writeFileSync(path.join(s.scratch, "T1.MAS"), Buffer.from(saved));
  s.english();
  samePage(shown, s.headless(steps, 1, { tail: "T1" }).page);
  check(Buffer.from(saved).includes("\r\n 2 "), "row 1 holds exercise 2");
});

testCase("a_plan_link_opens_that_plan_unsaved", async (s) => {
  const steps = [["wait", 0.5], ["key", "Enter"], ["wait", 0.8]];
  await s.compare("lang=en&seed=1&plan=2.3.4.1.0.1.1.3.7.10.12.2", steps, 1,
                  { english: true, files: { "PLAN.MAS": "KVX\r\n2 3 4 1\r\n0 1 1 3\r\n7 10 12 2\r\n" }, tail: "PLAN" });
  // Not saved: the storage holds no PLAN.MAS, and QUIT warns of unsaved changes.
  checkEqual(await s.file("PLAN.MAS"), null, "PLAN.MAS in the storage");
  await s.play([["click", 570, 328], ["wait", 0.5]]);
  const quitPage = await s.settledPage();
  const withChanges = s.headless([...steps, ["click", 82, 76], ["wait", 0.2], ["click", 50, 76], ["wait", 0.2],
                                  ["click", 570, 328], ["wait", 0.5]], 1, { tail: "PLAN" }).page;
  samePage(quitPage, withChanges);
});

testCase("a_pupils_pass_of_a_linked_test_is_stored_and_downloads", async (s) => {
  // A one-question test (intervals, level 0, coefficient 1) sent as a link; the pupil starts
  // it, begins its row, answers right (A to B flat, a minor second, at seed 4), and reaches
  // the final screen, which records the pass.
  const steps = [["wait", 0.5], ["click", 320, 200], ["wait", 0.5], ["click", 60, 328], ["wait", 0.5],
                 ["click", 300, 200], ["wait", 0.8], ["click", 60, 34], ["wait", 6.0]];
  s.write("ONE.MAS", "KVX\r\n7 1 1 1\r\n");
  s.english();
  const pupil = "Zoé Martin, 4B";
  const final = s.headless(steps, 4, { tail: "ONE", options: ["--pupil", pupil] }).page;
  await s.open("lang=en&seed=4&test=ONE&plan=7.1.1.1&pupil=" + encodeURIComponent(pupil));
  const syncs = await s.syncs();
  await s.play(steps);
  samePage(await s.settledPage(), final);
  await s.waitFor(async () => (await s.syncs()) > syncs);
  const stored = Buffer.from(await s.file("ONE.CSV"));
  const expected = fs.readFileSync(path.join(s.scratch, "ONE.CSV"));
  // The runner's file and the page's hold the same header and record but for the date.
  checkEqual(withoutDates(stored), withoutDates(expected), "the results file without its dates");
  checkEqual(stored.toString("latin1").split("\r\n").length - 1, 2, "the results file's lines");
  check(stored.includes(Buffer.from(',"Zoé Martin, 4B",ONE.MAS,G,0,1,1,', "utf8")), "the record names the pupil and the row");
  check(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d,/.test(stored.toString("utf8").split("\r\n")[1]), "the record's date");
  // The record survives a reload, and the button downloads the very file.
  await s.reload();
  checkEqual(await s.file("ONE.CSV"), Array.from(stored), "ONE.CSV after the reload");
  await s.page.click("#download-results");
  check((await s.downloaded("ONE.CSV")).equals(stored), "the downloaded results are not the stored file");
});

testCase("an_imported_plan_opens_in_the_editor_and_downloads_back", async (s) => {
  const plan = "KVX\r\n3 5 2 1\r\n0 1 1 3\r\n6 2 7 2\r\n";
  const source = path.join(s.scratch, "Dictée.mas");
  fs.writeFileSync(source, plan);
  await s.open("lang=en&seed=1");
  const chooser = await s.page.$("#import");
  await chooser.uploadFile(source);
  await s.waitFor(() => s.page.url().includes("test=DICT"));
  await s.waitFor(() => s.page.evaluate(() => window.korvexFirstPicture !== undefined));
  const steps = [["wait", 0.5], ["key", "Enter"], ["wait", 0.8]];
  await s.play(steps);
  const shown = await s.settledPage();
  // The name is made as the program makes names: capitals, cut before the dot.
  const names = await s.page.evaluate(() => FS.readdir("/korvex").filter((n) => n.endsWith(".MAS")));
  checkEqual(names.length, 1, "the plans in the storage");
  s.write(names[0], plan);
  s.english();
  samePage(shown, s.headless(steps, 1, { tail: names[0].slice(0, -4) }).page);
  // Download the plan: the browser saves the file's very bytes.
  await s.page.click("#download-plan");
  checkEqual((await s.downloaded(names[0])).toString("latin1"), plan, "the downloaded plan");
});

// QUIT at the menu ends the program: the page says so and offers to start it again, which
// shows the title screen anew.
testCase("quit_ends_the_program_and_it_starts_again", async (s) => {
  const steps = [["wait", 0.5], ["key", "Enter"], ["wait", 0.5]];
  s.english();
  const title = s.headless([["wait", 0.5]], 1).page;
  await s.open("lang=en&seed=1");
  await s.play([...steps, ["click", 619, 97], ["wait", 0.5]]);
  await s.waitFor(() => s.page.evaluate(() => window.korvexEnded !== undefined));
  const ended = await s.page.evaluate(() => {
    const box = document.getElementById("ended"), r = box.getBoundingClientRect();
    return { shown: !box.hidden && r.width > 0 && r.height > 0, text: box.innerText,
             screen: getComputedStyle(document.getElementById("screen")).visibility };
  });
  check(ended.shown, "the page does not show that the program ended");
  check(ended.text.includes("korvex has ended"), "the notice says: " + ended.text);
  checkEqual(ended.screen, "hidden", "the frozen picture's visibility");
  await s.page.click("#restart");
  await s.waitFor(() => s.page.evaluate(() => window.korvexFirstPicture !== undefined && window.korvexEnded === undefined));
  await s.play([["wait", 0.5]]);
  samePage(await s.settledPage(), title);
  checkEqual(await s.page.evaluate(() => document.getElementById("ended").hidden), true, "the notice after the restart");
});

testCase("the_page_loads_fast_is_whole_and_small", async (s) => {
  await s.open("lang=fr");
  await sleep(500);
  const firstPicture = await s.page.evaluate(() => window.korvexFirstPicture);
  check(firstPicture < (s.kind === "firefox" ? 600 : 300), `the first picture came after ${firstPicture} ms`);
  // Every file the page asked for was there, its icon too.
  checkEqual(s.site.missing, [], "the paths not found");
  const icon = await s.page.evaluate(() => fetch("favicon.ico").then((r) => r.status));
  checkEqual(icon, 200, "favicon.ico");
  let total = 0, gzipped = 0;
  for (const entry of fs.readdirSync(s.site.root, { recursive: true, withFileTypes: true })) {
    if (!entry.isFile()) continue;
    const data = fs.readFileSync(path.join(entry.parentPath || entry.path, entry.name));
    total += data.length;
    gzipped += zlib.deflateSync(data, { level: 9 }).length;
  }
  check(total <= 1536 * 1024, `the site holds ${total} bytes`);
  check(gzipped <= 600 * 1024, `the site holds ${gzipped} bytes compressed`);
});

// --- The run ------------------------------------------------------------------------------------

async function main() {
  const argv = process.argv.slice(2);
  if (argv[0] === "--cases") { for (const name of cases.keys()) console.log(name); return 0; }
  if (argv.length !== 4) { console.error("usage: browser_test.mjs SITE_DIR KORVEX_BINARY chromium|firefox CASE"); return 2; }
  const [siteDir, korvex, kind, name] = argv;
  const run = cases.get(name);
  if (!run) { console.error("no case " + name); return 2; }
  const missing = missingFor(kind);
  if (missing) { console.log("skipped: " + missing); return 77; }
  try {
    const seconds = await withSession(kind, siteDir, korvex, async (s) => {
      const started = Date.now();
      await run(s);
      return (Date.now() - started) / 1000;
    }, { onPageError: (err) => console.log("page error: " + err.message) });
    console.log(`${kind} ${name}: passed (${seconds.toFixed(1)} s)`);
    return 0;
  } catch (err) {
    console.log(`${kind} ${name}: FAILED: ${err instanceof Failure ? err.message : err.stack}`);
    return 1;
  }
}

process.exitCode = await main();
