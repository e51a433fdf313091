// A download the page makes of its own data replaces the file of that name in Downloads whole,
// keeping the old file's mode, and leaves nothing else beside it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { makeHome, stop, waitFor } from "./desktop.mjs";
import { launchWithScript } from "./page-script.mjs";

const CONTENTS = "the page's own data\n";

const downloadScript = `
const link = Object.assign(document.createElement("a"), {
  href: "data:application/octet-stream;base64,${Buffer.from(CONTENTS).toString("base64")}",
  download: "report.png",
});
document.body.append(link);
link.click();
link.remove();
`;

test("a download of the page's own data replaces the old file whole and keeps its mode", async (t) => {
  const folders = makeHome();
  const target = join(folders.downloads, "report.png");
  writeFileSync(target, "the old file\n");
  chmodSync(target, 0o640);
  const widget = launchWithScript(folders, downloadScript);
  t.after(() => stop(widget.run));
  await waitFor(() => readFileSync(target, "utf8") === CONTENTS, { what: "the download to replace the file" });
  assert.equal(statSync(target).mode & 0o7777, 0o640);
  assert.deepEqual(readdirSync(folders.downloads), ["report.png"]);
});
