// A certificate that cannot be saved, neither natively nor by the page's download that
// follows: the file already there stays as it was, no temporary is left beside it, and a
// message over the widget names the file and the system's reason.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { IDENTIFIER, makeHome, screenshot, stop, tickingZone, waitFor, waitForWindow, windowsOfType } from "./desktop.mjs";
import { AT, click, focus, keys } from "./widget-input.mjs";
import { launchWithScript } from "./page-script.mjs";

const ZONE = tickingZone();
const today = () => new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(new Date());
const GOOD_CERTIFICATE = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64");
const isRoot = process.getuid?.() === 0;

// Writes into the folder until its file system is full.
function fill(folder) {
  const chunk = Buffer.alloc(4096, 1);
  for (let n = 0; ; n++) {
    try {
      writeFileSync(join(folder, "filler"), chunk, { flag: "a" });
    } catch (error) {
      if (error.code === "ENOSPC") return;
      throw error;
    }
  }
}

const cases = [
  {
    what: "Downloads is full",
    label: "full",
    skip: !isRoot && "mounting a small tmpfs as Downloads needs root",
    prepare(folders, t, target) {
      execFileSync("mount", ["-t", "tmpfs", "-o", "size=256k", "tmpfs", folders.downloads]);
      t.after(() => execFileSync("umount", ["-l", folders.downloads]));
      writeFileSync(target, GOOD_CERTIFICATE);
      fill(folders.downloads);
    },
    reason: "No space left on device (os error 28)",
    keeps: (target) => assert.deepEqual(readFileSync(target), GOOD_CERTIFICATE, "the old certificate is untouched"),
  },
  {
    what: "a folder has the certificate's name",
    label: "folder",
    skip: false,
    prepare: (folders, t, target) => mkdirSync(target),
    reason: "Is a directory (os error 21)",
    keeps: (target) => assert.deepEqual(readdirSync(target), [], "the folder is as it was"),
  },
];

for (const { what, label, skip, prepare, reason, keeps } of cases) {
  test(`when ${what}, a failed save keeps the old file and is told over the widget`, { skip }, async (t) => {
    const folders = makeHome();
    const name = `brelloc-tuvvick-${today()}.png`;
    const target = join(folders.downloads, name);
    prepare(folders, t, target);
    const before = readdirSync(folders.downloads).sort();
    const widget = launchWithScript(folders, "", { TZ: ZONE, LANG: "C.UTF-8" });
    t.after(() => stop(widget.run));
    const id = await waitForWindow(widget.run.child.pid);
    focus(id);
    // The page answers its controls once it has loaded its records, the day's last.
    await waitFor(() => existsSync(join(folders.data, IDENTIFIER, "daily-stats.json")), { what: "the day's record" });

    const dialogs = () => widget.messages().filter((line) => line.dialog);
    const triggers = [() => click(id, AT.certificateButton), () => keys("ctrl+s")];
    for (const [index, trigger] of triggers.entries()) {
      focus(id);
      await trigger();
      const { dialog } = await waitFor(() => dialogs()[index], { what: `the message after save ${index + 1}` });
      assert.deepEqual(dialog, { text: `${name} 파일을 저장하지 못했습니다.`, secondary: reason });
      const [shown] = await waitFor(() => windowsOfType(widget.run.child.pid, "DIALOG"), { what: "the message window" });
      screenshot(shown, `save-failure-${label}-${index}.png`);
      keeps(target);
      assert.deepEqual(readdirSync(folders.downloads).sort(), before, "no temporary is left");
      focus(shown);
      xdotool("key", "Return");
      await waitFor(() => windowsOfType(widget.run.child.pid, "DIALOG").length === 0, { what: "the message to close" });
    }
  });
}

function xdotool(...args) {
  execFileSync("xdotool", args, { stdio: ["ignore", "pipe", "ignore"] });
}
