#!/usr/bin/env node
// tools/server_screenshots.mjs KORVEX-SERVER SITE_DIR OUT_DIR: screenshots of the teacher's pages
// of a real class server, in headless Chromium. The server runs on a loopback port with a
// scratch data folder: its teacher is made by its command line, the classes and the assignment
// through the API, and 12 pupils join with the class's code and post 14 passes (the passes a
// class of a plan of three rows gives, over three days). Writes, each replaced whole (keeping
// its permissions), OUT_DIR/server-sign-in.png, server-classes.png, server-class.png (a class
// with its pupils and assignments) and server-results.png (the results at a glance, with the
// plots), whole pages at least 400 pixels high at a viewport 1000 pixels wide, in English. Uses the browser tests' packages
// (npm ci in tests/web).
import { spawn, spawnSync } from "node:child_process";
import fs from "node:fs";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { launchBrowser, missingFor } from "../tests/web/page_driver.mjs";
import { replaceFile } from "./replace_file.mjs";

const kLogin = "anna", kPassword = "Chopin-1849";
// The plan, as a .MAS file orders it: each row's exercise (0 none, 1-7 A-G), level, questions
// and coefficient; rows without exercise as the test editor leaves them.
const kPlan = [[7, 2, 10, 2], [6, 1, 10, 1], [1, 3, 5, 3]];
const kPupils = ["Camille", "Lucas", "Léa", "Hugo", "Chloé", "Nathan", "Manon", "Louis", "Inès", "Jules", "Sarah", "Tom"];


function freePort() {
  return new Promise((resolve) => {
    const probe = net.createServer();
    probe.listen(0, "127.0.0.1", () => { const port = probe.address().port; probe.close(() => resolve(port)); });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function startServer(binary, site, data) {
  const made = spawnSync(binary, ["--data", data, "add-teacher", kLogin], { input: kPassword + "\n", encoding: "utf8" });
  if (made.status !== 0) throw new Error("add-teacher failed: " + made.stderr);
  const port = await freePort();
  const url = `http://127.0.0.1:${port}`;
  const child = spawn(binary, ["--data", data, "--listen", `127.0.0.1:${port}`, "--site", site], { stdio: ["ignore", "ignore", "pipe"] });
  let log = "";
  child.stderr.on("data", (d) => { log += d; });
  for (const end = Date.now() + 10000; Date.now() < end; await sleep(50)) {
    try {
      await fetch(url + "/api/v1/classes");
      return { child, url };
    } catch {}
  }
  child.kill("SIGTERM");
  throw new Error("korvex-server did not start: " + log);
}

// One API call from this server's own origin; its answer's JSON (null for none) and cookie.
async function api(server, method, route, body, cookie = "") {
  const r = await fetch(server.url + route, {
    method, headers: { Origin: server.url, "Content-Type": "application/json", Cookie: cookie },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  if (r.status >= 300) throw new Error(`${method} ${route}: ${r.status} ${await r.text()}`);
  const text = await r.text();
  return { json: text ? JSON.parse(text) : null, cookie: (r.headers.get("set-cookie") || "").split(";")[0] };
}

// The class 4B with the plan's assignment and its pupils' passes; the class 5A with none yet.
async function fillIn(server) {
  const teacher = (await api(server, "POST", "/api/v1/session", { login: kLogin, password: kPassword })).cookie;
  const made = (await api(server, "POST", "/api/v1/classes", { name: "4B — music, Tuesday" }, teacher)).json;
  await api(server, "POST", "/api/v1/classes", { name: "5A — music, Friday" }, teacher);
  const planOf = (rows) => Array.from({ length: 9 }, (_, r) => rows[r] || [0, 1, 1, 3]).flat();
  const plan = planOf(kPlan);
  await api(server, "POST", `/api/v1/classes/${made.id}/assignments`, { name: "Warm-up", plan: planOf([[1, 1, 5, 1]]) }, teacher);
  const test = (await api(server, "POST", `/api/v1/classes/${made.id}/assignments`, { name: "Intervals, keys and rhythm", plan }, teacher)).json;
  let n = 0;
  for (const [index, name] of kPupils.entries()) {
    const pupil = (await api(server, "POST", "/api/v1/join", { code: made.code, pupil: name })).cookie;
    for (let pass = 0; pass < (index < 2 ? 2 : 1); ++pass, ++n) {
      // Right answers per row, from a spread that a class gives, better at the second try.
      const right = kPlan.map(([, , questions], r) => Math.min(questions, Math.max(0, questions - ((index * 7 + r * 3 + 2) % (questions + 1)) + pass * 3)));
      const rows = [];
      for (let r = 0; r < 9; ++r) {
        const row = kPlan[r];
        rows.push(row ? { points: right[r] * row[3], possible: row[2] * row[3] } : { points: 0, possible: 0 });
      }
      const day = 11 + pass * 2 + (index % 2);
      await api(server, "POST", `/api/v1/assignments/${test.id}/passes`, {
        pass_id: `screenshot-pass-${n}`, finished_at: `2027-01-${day}T10:${String(10 + index * 3).padStart(2, "0")}:00+01:00`, rows,
      }, pupil);
    }
  }
  return { classId: made.id, assignmentId: test.id };
}

async function main() {
  const [binary, site, out] = process.argv.slice(2);
  if (!binary || !site || !out) {
    console.error("usage: tools/server_screenshots.mjs KORVEX-SERVER SITE_DIR OUT_DIR");
    return 2;
  }
  const missing = missingFor("chromium", { sound: false });
  if (missing) {
    console.error("server_screenshots.mjs: " + missing);
    return 1;
  }
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "korvex-server-shots-"));
  let server = null, browser = null;
  try {
    server = await startServer(binary, fs.realpathSync(site), path.join(scratch, "data"));
    const { classId, assignmentId } = await fillIn(server);
    fs.mkdirSync(path.join(scratch, "profile"));
    browser = await launchBrowser("chromium", path.join(scratch, "profile"));
    const page = (await browser.pages())[0] || (await browser.newPage());
    await page.setViewport({ width: 1000, height: 400 });
    const shot = async (name) => replaceFile(path.join(out, name), await page.screenshot({ type: "png", fullPage: true }));
    await page.goto(server.url + "/teacher?lang=en");
    await page.type("input[name=login]", kLogin);
    await shot("server-sign-in.png");
    await page.type("input[name=password]", kPassword);
    await Promise.all([page.waitForNavigation(), page.click("form[action^='/teacher/sign-in'] button")]);
    await shot("server-classes.png");
    await page.goto(`${server.url}/teacher/classes/${classId}?lang=en`);
    await shot("server-class.png");
    await page.goto(`${server.url}/teacher/assignments/${assignmentId}?lang=en`);
    await shot("server-results.png");
    return 0;
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (server) {
      const ended = new Promise((resolve) => server.child.on("exit", resolve));
      server.child.kill("SIGTERM");
      await ended;
    }
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

process.exitCode = await main();
