// The browser build in real headless browsers (Chromium over CDP, Firefox ESR over WebDriver
// BiDi), driven by puppeteer-core, one case a run: what the page shows is what the headless
// runner shows after the same input, real clicks and keys reach the program, the tones of a
// rhythm sound whole and in time in what the worklet played (also when START comes after the
// audio rested 2 s, 5 s or 30 s), SAVE survives a reload, a plan link opens its plan, a pupil's
// pass is stored and downloads, an imported plan opens, the voice button chooses a voice that
// the page remembers, QUIT ends the program with an offer to start again, and the site is small
// and complete; without a class server the page is the program alone, and with korvex-server
// (beside the korvex binary, else the cases are skipped) a teacher's class gets its pupils'
// passes, also those finished while the server was down.
//
// node browser_test.mjs SITE_DIR KORVEX_BINARY BROWSER CASE   (BROWSER: chromium or firefox)
// node browser_test.mjs --cases                                (the cases' names, one a line)
// The browsers are found on PATH (chromium; firefox-esr or firefox), or named by
// KORVEX_CHROMIUM and KORVEX_FIREFOX. Exits 77 (skipped) when the browser is missing. The
// browser's sound goes to a null sink of a PulseAudio daemon of the run's own.
import fs from "node:fs";
import { spawn, spawnSync } from "node:child_process";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { Failure, Skipped, check, checkEqual, missingFor, samePage, sleep, withSession } from "./page_driver.mjs";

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

// Spanish's, Italian's and Dutch's own pictures 30 to 35 come with the page too, and the page's
// own buttons speak the language.
async function titleIn(s, code, downloadPlan) {
  await s.compare(`lang=${code}&seed=3`, [["wait", 0.5]], 3, { files: { "config.KVX": `${code}\n` } });
  const page = await s.page.evaluate(() => [document.documentElement.lang, document.getElementById("download-plan").textContent]);
  checkEqual(page.join(" / "), `${code} / ${downloadPlan}`, "the page's language and its plan button");
}
testCase("title_screen_in_spanish", (s) => titleIn(s, "es", "Descargar la prueba"));
testCase("title_screen_in_italian", (s) => titleIn(s, "it", "Scarica la prova"));
testCase("title_screen_in_dutch", (s) => titleIn(s, "nl", "Toets downloaden"));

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

// The voice button: the program tells the page its voice at the start (the square), a press
// makes it choose the soft one, which the button shows and the page remembers, so that after
// a reload the program starts in it; a second press goes back to the square. What the worklet
// is sent for the rhythm tells the voices apart by their shape: the square stands above three
// quarters of its crest (its overshoot) for most of its sounding samples, the triangle for a
// quarter of them.
async function voiceShown(s) {
  return s.page.evaluate(() => [document.getElementById("voice").getAttribute("aria-pressed"), localStorage.getItem("korvex-voice")]);
}
async function rhythmAtTheCrest(s) {
  await s.page.evaluate(() => {
    const audio = Module.korvexAudio, post = audio.post;
    window.heardSamples = [];
    audio.post = (start, samples) => { window.heardSamples.push(Array.from(samples)); post(start, samples); };
  });
  await s.play([...kToRhythm, ["wait", 0.5], ["click", 150, 314], ["wait", 3.0]]);
  return s.page.evaluate(() => {
    const sounding = window.heardSamples.flat().filter((v) => v !== 0);
    const crest = Math.max(...sounding.map(Math.abs));
    return { count: sounding.length, atCrest: sounding.filter((v) => Math.abs(v) >= 0.75 * crest).length / sounding.length };
  });
}
testCase("the_voice_button_chooses_a_voice_that_the_page_remembers", async (s) => {
  await s.open("lang=en&seed=9");
  await s.waitFor(async () => (await voiceShown(s))[1] !== null);
  checkEqual((await voiceShown(s)).join(" "), "false square", "the button and the remembered voice at the start");
  const square = await rhythmAtTheCrest(s);
  check(square.count > 1000 && square.atCrest > 0.7, `the square voice: ${JSON.stringify(square)}`);
  await s.page.click("#voice");
  await s.waitFor(async () => (await voiceShown(s))[0] === "true");
  checkEqual((await voiceShown(s)).join(" "), "true soft", "the button and the remembered voice after a press");
  await s.reload();
  await s.waitFor(async () => (await voiceShown(s))[0] === "true", 5000);
  checkEqual((await voiceShown(s)).join(" "), "true soft", "the button and the remembered voice after a reload");
  const soft = await rhythmAtTheCrest(s);
  check(soft.count > 1000 && soft.atCrest < 0.35, `the soft voice after the reload: ${JSON.stringify(soft)}`);
  await s.page.click("#voice");
  await s.waitFor(async () => (await voiceShown(s))[0] === "false");
  checkEqual((await voiceShown(s)).join(" "), "false square", "the button and the remembered voice after a second press");
});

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

testCase("the_page_loads_whole_and_small", async (s) => {
  await s.open("lang=fr");
  await sleep(500);
  // The first picture came (how soon is bench/web_bench.mjs's to say, not a test's).
  const firstPicture = await s.page.evaluate(() => window.korvexFirstPicture);
  check(Number.isFinite(firstPicture) && firstPicture > 0, `the first picture: ${firstPicture}`);
  // Every file the page asked for was there, its icon too; beside them, it asked whether a class
  // server serves it.
  checkEqual(s.site.missing.filter((p) => p !== "/api/v1/"), [], "the paths not found");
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


// Served by a static web server, the page asks once whether a class server serves it, and on
// the answer (none) shows no class code field: the program alone, as its address says.
testCase("without_a_class_server_the_page_is_the_program_alone", async (s) => {
  await s.open("lang=en&seed=1");
  await sleep(1000);
  checkEqual(s.site.missing, ["/api/v1/"], "the paths not found");
  const shown = await s.page.evaluate(() => ["class-code-form", "join", "waiting"].map((id) => {
    const e = document.getElementById(id);
    return !e.hidden && e.getBoundingClientRect().width > 0;
  }));
  checkEqual(shown, [false, false, false], "the class code field, the name panel and the waiting line shown");
});

// --- The class server ------------------------------------------------------------------------

// korvex-server (beside the korvex binary) on a loopback port with a data folder of its own,
// serving the site; stopped with SIGTERM and started again on the same port and data.
class ClassServer {
  constructor(binary, site, data, port) { Object.assign(this, { binary, site, data, port, process: null, log: "" }); }
  get url() { return `http://127.0.0.1:${this.port}`; }
  command(...args) {
    return spawnSync(this.binary, ["--data", this.data, ...args], { input: "", encoding: "utf8", timeout: 30000 });
  }
  async start() {
    this.process = spawn(this.binary, ["--data", this.data, "--listen", `127.0.0.1:${this.port}`, "--site", this.site],
                         { stdio: ["ignore", "ignore", "pipe"] });
    this.process.stderr.on("data", (d) => { this.log += d; });
    const end = Date.now() + 10000;
    while (Date.now() < end) {
      const answered = await new Promise((resolve) => {
        http.get(this.url + "/api/v1/", (r) => { r.resume(); resolve(true); }).on("error", () => resolve(false));
      });
      if (answered) return;
      await sleep(50);
    }
    throw new Failure("korvex-server did not start: " + this.log);
  }
  async stop() {
    if (!this.process) return;
    const ended = new Promise((resolve) => this.process.on("exit", resolve));
    this.process.kill("SIGTERM");
    checkEqual(await ended, 0, "korvex-server's exit status after SIGTERM");
    this.process = null;
  }
}

function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.listen(0, "127.0.0.1", () => { const port = probe.address().port; probe.close(() => resolve(port)); });
  });
}

// The steps that take the one-question test ONE.MAS (intervals, level 0, coefficient 1) to its
// final screen at seed 4: the title, START, the announcement, the right answer (A to B flat, a
// minor second), then the final screen's sweep.
const kOneQuestionSteps = [["wait", 0.5], ["click", 320, 200], ["wait", 0.5], ["click", 60, 328], ["wait", 0.5],
                           ["click", 300, 200], ["wait", 0.8], ["click", 60, 34], ["wait", 6.0]];
// From the final screen, a click beside QUIT runs the test again, to its next final screen.
const kAnotherPass = [["click", 300, 200], ["wait", 0.5], ["click", 300, 200], ["wait", 0.8], ["click", 60, 34], ["wait", 6.0]];

// A class server with a teacher (made by its command line) who, in a browser of their own, signs
// in, makes the class 4B and the one-question test ONE with the form, and reads the class's code
// and the test's link; then body(server, teacher, class) runs, and the server stops.
async function withAClass(s, body) {
  const binary = path.join(path.dirname(s.korvex), "korvex-server");
  if (!fs.existsSync(binary)) throw new Skipped("korvex-server is not built beside " + s.korvex);
  const server = new ClassServer(binary, s.site.root, path.join(s.scratch, "server-data"), await freePort());
  const made = spawnSync(binary, ["--data", server.data, "add-teacher", "anna"], { input: "Chopin-1849\n", encoding: "utf8" });
  checkEqual(made.status, 0, "add-teacher's exit status " + made.stderr);
  await server.start();
  try {
    const teacher = await s.launchAnother("teacher");
    const t = (await teacher.browser.pages())[0] || (await teacher.browser.newPage());
    teacher.page = t;
    await t.goto(server.url + "/teacher?lang=en");
    await t.type("input[name=login]", "anna");
    await t.type("input[name=password]", "Chopin-1849");
    // (A form's answer is a redirect: the next page is known by what it shows.)
    await t.click("form[action^='/teacher/sign-in'] button");
    await t.waitForSelector("form[action^='/teacher/classes'] input[name=name]");
    await t.type("form[action^='/teacher/classes'] input[name=name]", "4B");
    await t.click("form[action^='/teacher/classes'] button");
    await t.waitForSelector("strong.code");
    const form = "form[action$='/assignments?lang=en']";
    await t.type(`${form} input[name=name]`, "ONE");
    await t.select(`${form} select[name=exercise1]`, "7");
    for (const [field, value] of [["level1", "0"], ["questions1", "1"], ["coefficient1", "1"]]) {
      await t.click(`${form} input[name=${field}]`);
      await t.keyboard.down("Control");
      await t.keyboard.press("a");
      await t.keyboard.up("Control");
      await t.keyboard.type(value);
    }
    await t.click(`${form} button`);
    await t.waitForSelector("a[href^='/a/']");
    const code = await t.$eval("strong.code", (e) => e.textContent.trim());
    check(/^[A-Z0-9]{3}-[A-Z0-9]{3}$/.test(code), "the class's code: " + code);
    const link = await t.$eval("a[href^='/a/']", (a) => a.href);
    check(link.startsWith(server.url + "/a/"), "the assignment's link: " + link);
    await body(server, teacher, { code, link, id: link.slice(link.lastIndexOf("/") + 1) });
  } finally {
    await server.stop().catch(() => {});
  }
}

// Waits until the page has sent what it could: the passes it keeps counted after the last try.
async function passesWaiting(s, count, timeout_ms = 20000) {
  await s.waitFor(() => s.page.evaluate((n) => window.korvexWaitingPasses === n, count), timeout_ms);
  return s.page.$eval("#waiting", (e) => (!e.hidden && e.getBoundingClientRect().width > 0 ? e.textContent : null));
}

function keptPasses(s) {
  return s.page.evaluate(() => new Promise((resolve) => {
    indexedDB.open("korvex-class").onsuccess = (e) => {
      e.target.result.transaction("passes").objectStore("passes").getAll().onsuccess = (r) => resolve(r.target.result);
    };
  }));
}

// The teacher's results page: its passes' rows.
async function passesShown(teacher, server, id) {
  await teacher.page.goto(`${server.url}/teacher/assignments/${id}?lang=en`);
  return teacher.page.$$eval("table.passes tbody tr", (trs) => trs.map((tr) => tr.innerText));
}

// A pupil, in a browser of their own, opens the link that the teacher copied (the program's seed
// fixed, so that the right answer is known), writes a name and answers the test right; the teacher's results page shows
// the pass with its grade and the plots, and its CSV is the desktop's for the same pass but for
// the date. With the server stopped a second pass waits in the pupil's browser, said so by the
// bar, and arrives once when the server is back and the page is loaded again, also when the page
// sends it twice.
testCase("a_class_gets_its_pupils_passes_from_the_server", (s) => withAClass(s, async (server, teacher, theClass) => {
  s.write("ONE.MAS", "KVX\r\n7 1 1 1\r\n");
  s.english();
  const pupil = "Zoé Martin, 4B";
  const final = s.headless(kOneQuestionSteps, 4, { tail: "ONE", options: ["--pupil", pupil] }).page;
  const desktop = fs.readFileSync(path.join(s.scratch, "ONE.CSV"));
  await s.page.goto(theClass.link + "?lang=en&seed=4");
  await s.page.waitForSelector("#pupil-name", { visible: true });
  await s.page.type("#pupil-name", pupil);
  await s.page.click("#join-start");
  await s.waitFor(() => s.page.evaluate(() => window.korvexFirstPicture !== undefined));
  await s.play(kOneQuestionSteps);
  samePage(await s.settledPage(), final);  // no "Result not recorded" on it
  checkEqual(await passesWaiting(s, 0), null, "the waiting line once the pass was sent");

  // The teacher's results page: the pass with its grade, the plots; the CSV download.
  const rows = await passesShown(teacher, server, theClass.id);
  checkEqual(rows.length, 1, "the passes on the results page");
  check(rows[0].includes(pupil), "the pass names the pupil: " + rows[0]);
  checkEqual(await teacher.page.$eval("table.passes tbody tr td.grade", (td) => td.textContent.trim()), "20", "the grade");
  checkEqual(await teacher.page.$$eval(".plots svg", (svgs) => svgs.filter((e) => e.getBoundingClientRect().width > 0).length),
             2, "the plots shown");
  await teacher.page.click("a[href*='/results.csv']");
  const csv = await teacher.downloaded("ONE.CSV");
  checkEqual(withoutDates(csv), withoutDates(desktop), "the server's CSV without its dates");
  checkEqual(csv.toString("latin1").split("\r\n").length - 1, 2, "the CSV's lines");

  // The server stops; the pupil runs the test again; the pass waits in the browser.
  await server.stop();
  await s.play(kAnotherPass);
  checkEqual(await passesWaiting(s, 1), "1 result waiting to be sent", "the waiting line");
  const secondFinal = s.headless([...kOneQuestionSteps, ...kAnotherPass], 4, { tail: "ONE", options: ["--pupil", pupil] }).page;
  samePage(await s.settledPage(), secondFinal);  // kept: no "Result not recorded" either
  const kept = await keptPasses(s);
  checkEqual(kept.length, 1, "the passes kept in the browser");

  // The server starts again; the page, loaded again, sends the pass, once.
  await server.start();
  await s.page.reload();
  checkEqual(await passesWaiting(s, 0), null, "the waiting line once the server came back");
  checkEqual((await passesShown(teacher, server, theClass.id)).length, 2, "the passes after the server came back");
  // The same pass kept again (as when the server's answer was lost on its way) is sent again at
  // the next load, and recorded once all the same.
  await s.page.evaluate((pass) => new Promise((resolve) => {
    indexedDB.open("korvex-class").onsuccess = (e) => {
      const tr = e.target.result.transaction("passes", "readwrite");
      tr.objectStore("passes").put(pass);
      tr.oncomplete = resolve;
    };
  }), kept[0]);
  await s.page.reload();
  checkEqual(await passesWaiting(s, 0), null, "the waiting line once the pass went again");
  checkEqual(await s.page.evaluate(() => window.korvexPassSends), 1, "the tries to send at that load");
  checkEqual((await passesShown(teacher, server, theClass.id)).length, 2, "the passes after the same pass came twice");
}));

// At / the class's code (typed in small letters, without its dash) and the pupil's name list the
// class's tests; the one chosen opens in the program, as the desktop opens ONE.MAS.
testCase("a_class_code_at_the_root_lists_the_class_tests", (s) => withAClass(s, async (server, teacher, theClass) => {
  s.write("ONE.MAS", "KVX\r\n7 1 1 1\r\n");
  s.english();
  const steps = [["wait", 0.5], ["click", 320, 200], ["wait", 0.8]];
  const editor = s.headless(steps, 4, { tail: "ONE" }).page;
  await s.page.goto(server.url + "/?lang=en&seed=4");
  await s.page.waitForSelector("#class-code", { visible: true });
  await s.page.type("#class-code", theClass.code.replace("-", "").toLowerCase());
  await s.page.keyboard.press("Enter");
  await s.page.waitForSelector("#pupil-name", { visible: true });
  await s.page.type("#pupil-name", "Léo");
  await s.page.click("#join-start");
  await s.page.waitForSelector("#assignments a", { visible: true });
  checkEqual(await s.page.$$eval("#assignments a", (as) => as.map((a) => a.textContent)), ["ONE"], "the class's tests");
  await s.page.click("#assignments a");
  await s.waitFor(() => s.page.evaluate(() => location.search.includes("assignment=") && window.korvexFirstPicture !== undefined)
                          .catch(() => false));
  checkEqual(await s.page.evaluate(() => document.getElementById("join").hidden), true, "the name panel hidden: asked once");
  await s.play(steps);
  samePage(await s.settledPage(), editor);
}));

// The page opens the class's test ONE itself, as its list of the class's tests does, for the
// pupil; the program then waits on its title screen.
async function openOne(s, server, theClass, pupil) {
  await s.page.goto(`${server.url}/?assignment=${theClass.id}&lang=en&seed=4`);
  await s.page.waitForSelector("#pupil-name", { visible: true });
  await s.page.type("#pupil-name", pupil);
  await s.page.click("#join-start");
  await s.waitFor(() => s.page.evaluate(() => window.korvexFirstPicture !== undefined));
}

// Where the browser keeps nothing (its IndexedDB refused), a pass goes to the server at once; one
// that can neither go nor be kept (the server stopped) is the one whose final screen says
// "Result not recorded", as the desktop's says when it cannot write the results file.
testCase("a_pass_neither_sent_nor_kept_is_said_not_recorded", (s) => withAClass(s, async (server, teacher, theClass) => {
  await s.page.evaluateOnNewDocument(() => {
    const open = indexedDB.open.bind(indexedDB);
    indexedDB.open = (name, version) => {
      if (name === "korvex-class") throw new DOMException("no storage here", "SecurityError");
      return open(name, version);
    };
  });
  s.write("ONE.MAS", "KVX\r\n7 1 1 1\r\n");
  s.english();
  const recorded = s.headless(kOneQuestionSteps, 4, { tail: "ONE" }).page;
  fs.rmSync(path.join(s.scratch, "ONE.CSV"));
  fs.mkdirSync(path.join(s.scratch, "ONE.CSV"));  // the desktop cannot write its results file
  const notRecorded = s.headless([...kOneQuestionSteps, ...kAnotherPass], 4, { tail: "ONE", status: 1 }).page;
  await openOne(s, server, theClass, "Noé");
  await s.play(kOneQuestionSteps);
  samePage(await s.settledPage(), recorded);
  checkEqual((await passesShown(teacher, server, theClass.id)).length, 1, "the passes sent at once");
  await server.stop();
  await s.play(kAnotherPass);
  samePage(await s.settledPage(), notRecorded);
  checkEqual(await passesWaiting(s, 0), null, "the waiting line, with nothing kept");
}));

// A pass finished while the network is away waits; when the network returns (the online event)
// it goes at once, before the retry timer, which has backed off by then.
testCase("a_pass_waiting_goes_when_the_network_returns", (s) => {
  if (s.kind !== "chromium") throw new Skipped("the network is taken away through Chromium's own protocol");
  return withAClass(s, (server, teacher, theClass) => passAfterTheNetworkReturns(s, server, teacher, theClass));
});
async function passAfterTheNetworkReturns(s, server, teacher, theClass) {
  await openOne(s, server, theClass, "Inès");
  await s.page.setOfflineMode(true);
  await s.play(kOneQuestionSteps);
  checkEqual(await passesWaiting(s, 1), "1 result waiting to be sent", "the waiting line");
  await sleep(12000);  // tries after 2 s, 4 s and 8 s fail: the next would come 16 s later
  const tries = await s.page.evaluate(() => window.korvexPassSends);
  check(tries >= 3 && tries <= 5, `${tries} tries to send in 12 s while away`);
  await s.page.setOfflineMode(false);
  checkEqual(await passesWaiting(s, 0, 3000), null, "the waiting line once the network returned");
  checkEqual((await passesShown(teacher, server, theClass.id)).length, 1, "the passes on the results page");
}

// A pupil in German presses Start twice, which joins once; with the server stopped, the waiting
// line counts the two passes that wait, in the page's language.
testCase("a_pupil_in_german_joins_once_and_two_passes_wait", (s) => withAClass(s, async (server, teacher, theClass) => {
  await s.page.goto(`${server.url}/?assignment=${theClass.id}&lang=de&seed=4`);
  await s.page.waitForSelector("#pupil-name", { visible: true });
  checkEqual(await s.page.$eval("#join-start", (b) => b.textContent), "Starten", "the name panel's button");
  await s.page.type("#pupil-name", "Jörg");
  await s.page.click("#join-start", { clickCount: 2 });
  await s.page.keyboard.press("Enter");
  await s.waitFor(() => s.page.evaluate(() => window.korvexFirstPicture !== undefined));
  await sleep(500);
  checkEqual(server.log.split("\n").filter((l) => l.includes(" POST /api/v1/join ")).length, 1, "the joins asked for");
  await server.stop();
  await s.play([...kOneQuestionSteps, ...kAnotherPass]);
  checkEqual(await passesWaiting(s, 2), "2 Ergebnisse warten auf das Senden", "the waiting line");
}));

// A pass waits for the pupil who made it: when another pupil joins at the same browser before it
// went (the first pupil's cookie gone), it is not sent as theirs; it goes once its pupil is back.
testCase("a_waiting_pass_goes_only_as_its_own_pupils", (s) => withAClass(s, async (server, teacher, theClass) => {
  await openOne(s, server, theClass, "Ana");
  await server.stop();
  await s.play(kOneQuestionSteps);
  checkEqual(await passesWaiting(s, 1), "1 result waiting to be sent", "the waiting line");
  await s.page.deleteCookie(...(await s.page.cookies(server.url)));
  await server.start();
  await s.page.reload();
  checkEqual(await passesWaiting(s, 1), "1 result waiting to be sent", "the waiting line without the pupil's cookie");
  await s.page.waitForSelector("#pupil-name", { visible: true });
  await s.page.$eval("#pupil-name", (e) => { e.value = ""; });
  await s.page.type("#pupil-name", "Bea");
  await s.page.click("#join-start");
  await s.waitFor(() => s.page.evaluate(() => window.korvexFirstPicture !== undefined));
  await sleep(1500);
  checkEqual(await passesShown(teacher, server, theClass.id), [], "the passes once another pupil joined");
  checkEqual(await passesWaiting(s, 1), "1 result waiting to be sent", "the waiting line once another pupil joined");
  await s.page.reload();
  await s.page.waitForSelector("#pupil-name", { visible: true });
  await s.page.$eval("#pupil-name", (e) => { e.value = ""; });
  await s.page.type("#pupil-name", "Ana");
  await s.page.click("#join-start");
  await s.waitFor(() => s.page.evaluate(() => window.korvexFirstPicture !== undefined));
  checkEqual(await passesWaiting(s, 0), null, "the waiting line once its pupil is back");
  const rows = await passesShown(teacher, server, theClass.id);
  checkEqual(rows.length, 1, "the passes once its pupil is back");
  check(rows[0].startsWith("Ana"), "the pass is Ana's: " + rows[0]);
}));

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
    if (err instanceof Skipped) { console.log(`skipped: ${err.message}`); return 77; }
    console.log(`${kind} ${name}: FAILED: ${err instanceof Failure ? err.message : err.stack}`);
    return 1;
  }
}

process.exitCode = await main();
