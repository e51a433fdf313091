// The widget on a session bus of the test's own, with a focus session running, when that bus
// ends: the widget keeps running with the same page, its countdown and its session go on, and
// saving the certificate still saves it and reveals it through xdg-open.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { ROOT, makeHome, stop, tickingZone, waitFor, waitForWindow } from "./desktop.mjs";
import { PAGE_PRELUDE, SCRIPT_LIBRARY, launchWithScript } from "./page-script.mjs";
import { recordingXdgOpen, startSessionBus } from "./session-bus.mjs";
import { AT, click } from "./widget-input.mjs";

const SHARED_BUS_USER = join(ROOT, "build/tests/e2e/libshared_bus_user.so");

// Starts a focus session as soon as the page takes the click, then posts every change of the
// countdown, of the session's time and of the notice, with the page's own mark.
const watchScript = `${PAGE_PRELUDE}
const mark = Math.random();
for (const id of ["countdownText", "timerText", "toast"]) {
  const element = document.getElementById(id);
  new MutationObserver(() => post({ [id]: element.textContent, mark }))
    .observe(element, { childList: true, characterData: true, subtree: true });
}
const start = setInterval(() => {
  if (!document.getElementById("timerPanel").hidden) clearInterval(start);
  else document.querySelector("[data-focus='25']").click();
}, 100);
`;

test("the widget outlives its session bus, and its page, clock, focus session and certificate go on", async (t) => {
  const bus = await startSessionBus(mkdtempSync(join(tmpdir(), "lost-bus-")));
  t.after(() => bus.stop());
  const folders = makeHome();
  const opener = recordingXdgOpen(folders.home);
  const widget = launchWithScript(folders, watchScript, {
    LD_PRELOAD: `${SCRIPT_LIBRARY} ${SHARED_BUS_USER}`,
    DBUS_SESSION_BUS_ADDRESS: bus.address,
    PATH: `${opener.bin}:${process.env.PATH}`,
    TZ: tickingZone(),
  });
  const { run } = widget;
  t.after(() => stop(run));
  const id = await waitForWindow(run.child.pid);
  await widget.message((line) => line.timerText, "the focus session to run");

  await bus.stop();
  const seenBefore = widget.messages().length;
  await sleep(5000);

  assert.equal(run.child.exitCode, null, `still running 5 s after the bus ended; stderr: ${run.stderr()}`);
  assert.equal(run.child.signalCode, null);
  const since = () => widget.messages().slice(seenBefore);
  await waitFor(() => since().some((line) => line.countdownText) && since().some((line) => line.timerText),
    { what: "the countdown and the session to go on" });

  await click(id, AT.certificateButton);
  await waitFor(() => opener.opened(), { what: "the reveal to fall back to xdg-open" });
  assert.equal(opener.opened(), `${folders.downloads}\n`);
  assert.equal(readdirSync(folders.downloads).length, 1, "the certificate was saved");
  assert.equal(new Set(widget.messages().map((line) => line.mark)).size, 1, "the same page, never loaded again");
  assert.equal(run.child.exitCode, null, "and the widget still runs");
});
