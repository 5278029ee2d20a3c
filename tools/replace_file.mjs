// What the screenshot tools share: a file replaced whole, never half written.
import crypto from "node:crypto";
import fs from "node:fs";
import path from "node:path";

// Puts data in place of target at once: written to a new file beside it first.
export function replaceFile(target, data) {
  let mode = 0o644;
  if (fs.existsSync(target)) {
    fs.accessSync(target, fs.constants.W_OK);
    mode = fs.statSync(target).mode & 0o7777;
  }
  const temporary = path.join(path.dirname(target), `.${path.basename(target)}.${crypto.randomBytes(8).toString("hex")}`);
  const { O_WRONLY, O_CREAT, O_EXCL, O_NOFOLLOW } = fs.constants;
  const fd = fs.openSync(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
  try {
    fs.writeSync(fd, data);
    fs.fchmodSync(fd, mode);
    fs.fsyncSync(fd);
    fs.closeSync(fd);
    fs.renameSync(temporary, target);
  } catch (err) {
    try { fs.closeSync(fd); } catch {}
    fs.rmSync(temporary, { force: true });
    throw err;
  }
}
