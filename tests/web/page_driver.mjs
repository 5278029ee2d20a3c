// The page driver of the browser tests, the browser benchmark and the page's screenshot: the
// headless runner's shots and tone log, the site from a local server, a headless Chromium or
// Firefox ESR driven by puppeteer-core with its sound going to a PulseAudio null sink of its
// own, and a session on its page (the page's pixels as palette indices, input at page
// coordinates as the runner's script steps: ["wait", s], ["move", x, y], ["click", x, y],
// ["key", name]).
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

const W = 640, H = 350;
const PALETTE = [[0x00, 0x00, 0x00], [0x00, 0x00, 0xAA], [0x00, 0xAA, 0x00], [0x00, 0xAA, 0xAA],
                 [0xAA, 0x00, 0x00], [0xAA, 0x00, 0xAA], [0xAA, 0x55, 0x00], [0xAA, 0xAA, 0xAA],
                 [0x55, 0x55, 0x55], [0x55, 0x55, 0xFF], [0x55, 0xFF, 0x55], [0x55, 0xFF, 0xFF],
                 [0xFF, 0x55, 0x55], [0xFF, 0x55, 0xFF], [0xFF, 0xFF, 0x55], [0xFF, 0xFF, 0xFF]];


export class Failure extends Error {}
// A case that cannot run here (exit status 77).
export class Skipped extends Error {}
export function check(condition, message) { if (!condition) throw new Failure(message); }
export function checkEqual(actual, expected, what) {
  const a = JSON.stringify(actual), e = JSON.stringify(expected);
  check(a === e, `${what}: ${a} where ${e} was expected`);
}
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// --- The headless runner -----------------------------------------------------------------

// The palette indices of the runner's 8-bit indexed PNG (unfiltered rows), as hex digits.
function pngIndices(file) {
  const data = fs.readFileSync(file);
  const idat = [];
  for (let at = 8; at < data.length;) {
    const length = data.readUInt32BE(at);
    if (data.toString("latin1", at + 4, at + 8) === "IDAT") idat.push(data.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  let out = "";
  for (let y = 0; y < H; ++y)
    for (let x = 0; x < W; ++x) out += raw[y * (W + 1) + 1 + x].toString(16);
  return out;
}

function scriptLine(step) {
  switch (step[0]) {
    case "wait": return `wait ${step[1]}\n`;
    case "click": return `click ${step[1]} ${step[2]}\n`;
    case "move": return `move ${step[1]} ${step[2]}\n`;
    case "key": return `key ${step[1]}\n`;
    default: throw new Error("no step " + step[0]);
  }
}

// Runs the headless runner on the steps in dir; the final shot's indices, and the tone log's
// rows [start, frequency, length] when asked for. status: the exit status it must end with.
export function headless(korvex, steps, seed, dir, { tail = null, tones = false, options = [], status = 0 } = {}) {
  fs.writeFileSync(path.join(dir, "steps.script"), steps.map(scriptLine).join("") + "shot final.png\n");
  const args = ["--headless", "--seed", String(seed), "--script", "steps.script", "--shots", dir];
  if (tones) args.push("--tones", "tones.csv");
  args.push(...options);
  if (tail) args.push(tail);
  const run = spawnSync(korvex, args, { cwd: dir, timeout: 120000, encoding: "utf8" });
  check(run.status === status, `the headless runner ended with ${run.status}: ${run.error || run.stderr}`);
  const log = !tones ? [] : fs.readFileSync(path.join(dir, "tones.csv"), "utf8").split("\n").filter((l) => l)
    .map((l) => l.split(",").map(Number));
  return { page: pngIndices(path.join(dir, "final.png")), log };
}

// --- The site, the sound and the browser -------------------------------------------------

const TYPES = { ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".wasm": "application/wasm",
                ".ico": "image/vnd.microsoft.icon", ".KVX": "application/octet-stream" };

// The site from a local server of its own, which notes the paths it could not serve.
function serve(root) {
  const missing = [];
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    const file = path.join(root, path.normalize(name === "/" ? "/index.html" : name));
    fs.readFile(file.startsWith(root + path.sep) ? file : "", (err, data) => {
      if (err) {
        missing.push(name);
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, { "Content-Type": TYPES[path.extname(file)] || "application/octet-stream" }).end(data);
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () =>
    resolve({ url: `http://127.0.0.1:${server.address().port}/`, missing, close: () => server.close() })));
}

// A PulseAudio daemon of this run's own whose one sink is a null sink, so that the browsers'
// audio runs headless at the pace of a real device.
async function startPulse(dir) {
  const socket = path.join(dir, "native");
  const env = { ...process.env, HOME: dir, XDG_RUNTIME_DIR: dir, PULSE_RUNTIME_PATH: dir, PULSE_STATE_PATH: dir };
  const daemon = spawn("pulseaudio", ["--daemonize=no", "--system=no", "-n", "--use-pid-file=no", "--exit-idle-time=-1",
    "--log-target=stderr", "--log-level=error", "-F", "/dev/null", "--load=module-null-sink sink_name=korvex",
    `--load=module-native-protocol-unix auth-anonymous=1 socket=${socket}`], { env, stdio: ["ignore", "ignore", "inherit"] });
  daemon.on("error", () => {});
  for (let i = 0; i < 100 && !fs.existsSync(socket); ++i) await sleep(50);
  check(fs.existsSync(socket), "the PulseAudio daemon did not start");
  return { server: "unix:" + socket, stop: () => daemon.kill() };
}

function onPath(names) {
  for (const name of names)
    for (const dir of (process.env.PATH || "").split(":")) {
      const file = path.join(dir, name);
      if (dir && fs.existsSync(file)) return file;
    }
  return null;
}

function browserBinary(kind) {
  if (kind === "chromium") return process.env.KORVEX_CHROMIUM || onPath(["chromium", "chromium-browser"]);
  if (kind === "firefox") return process.env.KORVEX_FIREFOX || onPath(["firefox-esr", "firefox"]);
  throw new Error("no browser " + kind);
}

async function launch(puppeteer, kind, binary, profile, downloads, pulse) {
  const env = pulse ? { ...process.env, PULSE_SERVER: pulse.server } : process.env;
  const downloadBehavior = { policy: "allow", downloadPath: downloads };
  if (kind === "chromium") {
    const args = ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--window-size=1100,800"];
    if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
    return puppeteer.launch({ browser: "chrome", executablePath: binary, headless: true, userDataDir: profile, args, env,
                              defaultViewport: null, downloadBehavior, protocolTimeout: 120000 });
  }
  return puppeteer.launch({
    browser: "firefox", executablePath: binary, headless: true, userDataDir: profile, env, protocolTimeout: 120000,
    args: ["--width=1100", "--height=800"], defaultViewport: null, downloadBehavior,
    extraPrefsFirefox: {
      "browser.download.folderList": 2, "browser.download.dir": downloads, "browser.download.useDownloadDir": true,
      "browser.download.always_ask_before_handling_new_types": false,
      "browser.helperApps.neverAsk.saveToDisk": "text/csv,application/octet-stream",
      "browser.download.start_downloads_in_tmp_dir": false,
    },
  });
}

// A headless browser of that kind on its own, with a profile in the folder given: for the tools
// that drive pages of another server than the site's.
export async function launchBrowser(kind, profile) {
  const { default: puppeteer } = await import("puppeteer-core");
  const downloads = path.join(profile, "downloads");
  fs.mkdirSync(downloads, { recursive: true });
  return launch(puppeteer, kind, browserBinary(kind), profile, downloads, null);
}

// Why a session of that browser cannot run here (its binary or PulseAudio missing), or null.
export function missingFor(kind, { sound = true } = {}) {
  if (!browserBinary(kind)) return `no ${kind} (on PATH, or named by KORVEX_${kind.toUpperCase()})`;
  if (sound && !onPath(["pulseaudio"])) return "pulseaudio is not installed";
  return null;
}

// Runs fn(session) on the one page of a headless browser of that kind (chromium or firefox)
// started for it, with a profile, a downloads folder and a scratch folder of its own, siteDir
// served by a local server and, with sound, the browser's audio going to a PulseAudio null sink
// of its own; takes all of it down afterwards, whatever fn does, and returns what fn returns.
// The errors of the page's scripts go to onPageError.
export async function withSession(kind, siteDir, korvex, fn, { sound = true, onPageError = null } = {}) {
  const { default: puppeteer } = await import("puppeteer-core");
  const root = fs.realpathSync(siteDir);
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "korvex-web-"));
  const dirs = {};
  let site = null, pulse = null, browser = null;
  const others = [];
  try {
    for (const d of ["work", "profile", "downloads", "pulse"]) { dirs[d] = path.join(scratch, d); fs.mkdirSync(dirs[d]); }
    site = await serve(root);
    site.root = root;
    if (sound) pulse = await startPulse(dirs.pulse);
    browser = await launch(puppeteer, kind, browserBinary(kind), dirs.profile, dirs.downloads, pulse);
    const page = (await browser.pages())[0] || (await browser.newPage());
    if (onPageError) page.on("pageerror", onPageError);
    const session = new Session(kind, browser, site, page, path.resolve(korvex), dirs.work, dirs.downloads);
    // Another browser with a profile of its own (a second person at another computer); its
    // session has no page until the case opens one.
    session.launchAnother = async (name) => {
      const profile = path.join(scratch, name + "-profile"), downloads = path.join(scratch, name + "-downloads");
      fs.mkdirSync(profile);
      fs.mkdirSync(downloads);
      const other = await launch(puppeteer, kind, browserBinary(kind), profile, downloads, pulse);
      others.push(other);
      return new Session(kind, other, site, null, path.resolve(korvex), dirs.work, downloads);
    };
    return await fn(session);
  } finally {
    for (const other of others) await other.close().catch(() => {});
    if (browser) await browser.close().catch(() => {});
    if (pulse) pulse.stop();
    if (site) site.close();
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

// --- One case's session: the page and its input --------------------------------------------

class Session {
  constructor(kind, browser, site, page, korvex, scratch, downloads) {
    Object.assign(this, { kind, browser, site, page, korvex, scratch, downloads });
  }

  async open(query) {
    await this.page.goto(this.site.url + "index.html?" + query);
    await this.waitFor(() => this.page.evaluate(() => window.korvexFirstPicture !== undefined));
  }

  async reload() {
    await this.page.reload();
    await this.waitFor(() => this.page.evaluate(() => window.korvexFirstPicture !== undefined));
  }

  async waitFor(condition, timeout_ms = 10000) {
    const end = Date.now() + timeout_ms;
    while (Date.now() < end) {
      if (await condition()) return;
      await sleep(50);
    }
    throw new Failure("timed out");
  }

  // The page's pixels as palette indices, one hex digit each ("?" for a colour not in it).
  shownPage() {
    return this.page.evaluate((palette) => {
      const p = window.korvexPagePixels();
      const index = new Map(palette.map((c, i) => [(c[0] << 16) | (c[1] << 8) | c[2], i.toString(16)]));
      let out = "";
      for (let i = 0; i < p.length; i += 4) out += index.get((p[i] << 16) | (p[i + 1] << 8) | p[i + 2]) || "?";
      return out;
    }, PALETTE);
  }

  // The page once it has stopped changing for a while.
  async settledPage() {
    let last = await this.shownPage();
    for (let i = 0; i < 40; ++i) {
      await sleep(250);
      const now = await this.shownPage();
      if (now === last) return now;
      last = now;
    }
    return last;
  }

  // The point of the viewport at the centre of page pixel (x, y).
  async viewportPoint(x, y) {
    const [left, top, width, height] = await this.page.evaluate(() => {
      const r = document.getElementById("screen").getBoundingClientRect();
      return [r.left, r.top, r.width, r.height];
    });
    let w, h;
    if (width >= height * 4 / 3) { h = height; w = Math.round(height * 4 / 3); }
    else { w = width; h = Math.round(width * 3 / 4); }
    const ox = left + Math.floor((width - w) / 2), oy = top + Math.floor((height - h) / 2);
    return [Math.floor(ox + (x + 0.5) * w / W), Math.floor(oy + (y + 0.5) * h / H)];
  }

  async play(steps) {
    for (const step of steps) {
      if (step[0] === "wait") await sleep(step[1] * 1000);
      else if (step[0] === "move") await this.page.mouse.move(...(await this.viewportPoint(step[1], step[2])));
      else if (step[0] === "click") {
        const [x, y] = await this.viewportPoint(step[1], step[2]);
        await this.page.mouse.move(x, y);
        await this.page.mouse.down();
        await this.page.mouse.up();
      } else if (step[0] === "key") await this.page.keyboard.press(step[1]);
      else throw new Error("no step " + step[0]);
    }
  }

  headless(steps, seed, options) { return headless(this.korvex, steps, seed, this.scratch, options); }

  write(name, text) { fs.writeFileSync(path.join(this.scratch, name), text, "utf8"); }

  // English: the runner's config.KVX.
  english() { this.write("config.KVX", ""); }

  async compare(query, steps, seed, { english = false, files = {}, tail = null } = {}) {
    if (english) this.english();
    for (const [name, text] of Object.entries(files)) this.write(name, text);
    const expected = this.headless(steps, seed, { tail }).page;
    await this.open(query);
    await this.play(steps);
    samePage(await this.settledPage(), expected);
  }

  file(name) {
    return this.page.evaluate((n) => { try { return Array.from(FS.readFile("/korvex/" + n)); } catch (e) { return null; } }, name);
  }

  syncs() { return this.page.evaluate(() => window.korvexSyncs); }

  async downloaded(name) {
    const file = path.join(this.downloads, name);
    await this.waitFor(() => fs.existsSync(file));
    await sleep(300);
    return fs.readFileSync(file);
  }
}

export function samePage(shown, expected) {
  checkEqual(shown.length, W * H, "the page's pixels");
  let differing = 0;
  for (let i = 0; i < shown.length; ++i) differing += shown[i] !== expected[i];
  check(differing === 0, `${differing} pixels differ from the runner's`);
}

