// A download the page makes of its own data replaces the file of that name in Downloads whole,
// keeping the old file's mode, and leaves nothing else beside it; the page is told that it
// was saved, and so a certificate the page downloaded is told as saved.
import { test } from "node:test";
import assert from "node:assert/strict";
import { chmodSync, existsSync, readFileSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { IDENTIFIER, makeHome, stop, waitFor } from "./desktop.mjs";
import { NOTICE_REPORTER, PAGE_PRELUDE, launchWithScript } from "./page-script.mjs";

const CONTENTS = "the page's own data\n";

// Posts how the host said each download ended.
const TOLD_ENDS = `${PAGE_PRELUDE}
window.addEventListener("host-download-ended", ({ detail }) => post({ downloadEnded: detail }));
`;

const downloadScript = `${TOLD_ENDS}
const link = Object.assign(document.createElement("a"), {
  href: "data:application/octet-stream;base64,${Buffer.from(CONTENTS).toString("base64")}",
  download: "report.png",
});
document.body.append(link);
link.click();
link.remove();
`;

// The certificate's image is not base64, which the native save refuses, so the page falls
// back to its download; the button is pressed once the page has started.
const certificateScript = `${TOLD_ENDS}${NOTICE_REPORTER}
HTMLCanvasElement.prototype.toDataURL = () => "data:image/png,${encodeURIComponent(CONTENTS)}";
const started = setInterval(() => {
  if (document.getElementById("countdownText").textContent === "--:--:--") return;
  clearInterval(started);
  document.getElementById("saveReport").click();
}, 50);
`;

test("a download of the page's own data replaces the old file whole and keeps its mode", async (t) => {
  const folders = makeHome();
  const target = join(folders.downloads, "report.png");
  writeFileSync(target, "the old file\n");
  chmodSync(target, 0o640);
  const widget = launchWithScript(folders, downloadScript);
  t.after(() => stop(widget.run));
  const { downloadEnded } = await widget.message((line) => line.downloadEnded, "the page to be told");
  assert.deepEqual(downloadEnded, { name: "report.png", saved: true, error: null });
  assert.equal(readFileSync(target, "utf8"), CONTENTS);
  assert.equal(statSync(target).mode & 0o7777, 0o640);
  assert.deepEqual(readdirSync(folders.downloads), ["report.png"]);
});

test("a certificate the native save refused and the page's download saved is told as saved", async (t) => {
  const folders = makeHome();
  const widget = launchWithScript(folders, certificateScript);
  t.after(() => stop(widget.run));
  const { downloadEnded } = await widget.message((line) => line.downloadEnded, "the page to be told");
  assert.match(downloadEnded.name, /^brelloc-tuvvick-\d{4}-\d{2}-\d{2}\.png$/);
  assert.deepEqual({ ...downloadEnded, name: "" }, { name: "", saved: true, error: null });
  assert.equal(readFileSync(join(folders.downloads, downloadEnded.name), "utf8"), CONTENTS);
  const told = await widget.message((line) => "notice" in line, "the page's notice");
  assert.deepEqual(told, { notice: "인증서 PNG 저장 완료. 오늘도 버틴 흔적이 생겼습니다.", error: false });
  const record = join(folders.data, IDENTIFIER, "daily-stats.json");
  await waitFor(() => existsSync(record) && JSON.parse(readFileSync(record, "utf8")).reportSaved, {
    what: "the day's record to say the certificate was saved",
  });
});
