#!/usr/bin/env node
// tools/web_screenshot.mjs SITE_DIR OUT.png [QUERY]: a screenshot of the browser version's page
// in headless Chromium (a 1000x497 viewport, the size of docs/web-page.png), after a click that
// leaves the title for the menu, with the program's arrow on the Help box of the key signatures.
// QUERY is the page's query (lang=en&seed=1 when not given). Uses the browser tests' page driver
// (npm ci in tests/web installs its packages). OUT.png is replaced whole, keeping its
// permissions; the browser's sound is not needed.
import { missingFor, withSession } from "../tests/web/page_driver.mjs";
import { replaceFile } from "./replace_file.mjs";


async function main() {
  const [site, out, query = "lang=en&seed=1"] = process.argv.slice(2);
  if (!site || !out) {
    console.error("usage: tools/web_screenshot.mjs SITE_DIR OUT.png [QUERY]");
    return 2;
  }
  const missing = missingFor("chromium", { sound: false });
  if (missing) {
    console.error("web_screenshot.mjs: " + missing);
    return 1;
  }
  // (No headless runner is started: "korvex" only fills the session's place for one.)
  const picture = await withSession("chromium", site, "korvex", async (s) => {
    await s.page.setViewport({ width: 1000, height: 497 });
    await s.open(query);
    await s.play([["wait", 1.0], ["click", 320, 200], ["wait", 0.8], ["move", 464, 165], ["wait", 0.5]]);
    return s.page.screenshot({ type: "png" });
  }, { sound: false, onPageError: (err) => console.error("page error: " + err.message) });
  replaceFile(out, picture);
  return 0;
}

process.exitCode = await main();
