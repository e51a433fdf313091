import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { DownloadError, invokeHost, revealReportInFolder, saveReportPng, setAlwaysOnTop } from "../../dist/src/host-bridge.js";
import { installFakePage } from "./fake-page.mjs";

const DATA_URL = "data:image/png;base64,iVBORw0KGgo=";
const FILE_NAME = "brelloc-tuvvick-2025-03-14.png";
const SAVED_PATH = "C:\\Users\\me\\Downloads\\brelloc-tuvvick-2025-03-14.png";

describe("invokeHost", () => {
  test("hands the name and arguments to the bridge and resolves with its answer", async (t) => {
    const page = installFakePage(t, { answers: { load_settings: { tone: "spicy" }, save_report_png: SAVED_PATH } });
    assert.deepEqual(await invokeHost("load_settings"), { tone: "spicy" });
    assert.equal(await invokeHost("save_report_png", { dataUrl: DATA_URL, filename: FILE_NAME }), SAVED_PATH);
    assert.deepEqual(page.invocations(), [
      ["load_settings", {}],
      ["save_report_png", { dataUrl: DATA_URL, filename: FILE_NAME }],
    ]);
  });

  test("rejects with the command's failure text unchanged", async (t) => {
    installFakePage(t, { failures: { load_settings: "Access is denied. (os error 5)" } });
    await assert.rejects(invokeHost("load_settings"), (reason) => reason === "Access is denied. (os error 5)");
  });

  test("rejects with an error of its own where the page has no host bridge", async (t) => {
    installFakePage(t, { bridge: false });
    for (const window of [undefined, {}, { __HOST__: {} }, { __HOST__: { core: {} } }]) {
      globalThis.window = window;
      await assert.rejects(invokeHost("load_settings"), Error, JSON.stringify(window));
    }
  });
});

describe("setAlwaysOnTop", () => {
  test("sends the flag unchanged and answers null, also when the command fails", async (t) => {
    for (const failures of [{}, { set_always_on_top: "runtime error: failed to send message to the webview" }]) {
      const page = installFakePage(t, { failures });
      assert.equal(await setAlwaysOnTop(false), null);
      assert.deepEqual(page.invocations(), [["set_always_on_top", { enabled: false }]]);
    }
  });
});

describe("saveReportPng", () => {
  test("resolves with the saved path and downloads nothing", async (t) => {
    const page = installFakePage(t, { answers: { save_report_png: SAVED_PATH } });
    assert.equal(await saveReportPng(DATA_URL, FILE_NAME), SAVED_PATH);
    assert.deepEqual(page.events, [["invoke", "save_report_png", { dataUrl: DATA_URL, filename: FILE_NAME }]]);
  });

  // Where no host tells how the download ended, it counts as saved a few seconds on.
  test("falls back to a download of the same image under the same name and resolves null", async (t) => {
    t.mock.timers.enable({ apis: ["setTimeout"] });
    for (const options of [{ failures: { save_report_png: "invalid data url" } }, { bridge: false }]) {
      const page = installFakePage(t, options);
      const saving = saveReportPng(DATA_URL, FILE_NAME);
      await downloadClicked(page);
      t.mock.timers.tick(10_000);
      assert.equal(await saving, null);
      assert.deepEqual(page.events.filter(([kind]) => kind !== "invoke"), [
        ["append", "a"],
        ["click", { href: DATA_URL, download: FILE_NAME, attached: true }],
        ["remove", "a"],
      ]);
    }
  });

  test("waits for the host to tell how the download of its file ended", async (t) => {
    // Held still, so that only the host's word settles the save.
    t.mock.timers.enable({ apis: ["setTimeout"] });
    const ended = (detail) => window.dispatchEvent(new CustomEvent("host-download-ended", { detail }));
    const noSpace = { name: FILE_NAME, saved: false, error: "No space left on device (os error 28)" };
    const cases = [
      ["saved", [{ name: FILE_NAME, saved: true, error: null }], null],
      ["not saved", [noSpace], noSpace.error],
      ["another file's end is not its own", [{ ...noSpace, name: "other.png" }, { name: FILE_NAME, saved: true, error: null }], null],
    ];
    for (const [what, told, failure] of cases) {
      const page = installFakePage(t, { failures: { save_report_png: "invalid data url" } });
      const saving = saveReportPng(DATA_URL, FILE_NAME);
      await downloadClicked(page);
      told.forEach(ended);
      if (failure === null) assert.equal(await saving, null, what);
      else await assert.rejects(saving, (error) => error instanceof DownloadError && error.message === failure, what);
    }
  });
});

async function downloadClicked(page) {
  while (!page.events.some(([kind]) => kind === "click")) await new Promise((done) => setImmediate(done));
}

describe("revealReportInFolder", () => {
  test("is true when the command succeeds, whatever it answers, and false when it fails", async (t) => {
    const cases = [
      [{ answers: {} }, true],
      [{ answers: { reveal_report_in_folder: false } }, true],
      [{ failures: { reveal_report_in_folder: "saved report path does not exist" } }, false],
      [{ bridge: false }, false],
    ];
    for (const [options, expected] of cases) {
      const page = installFakePage(t, options);
      assert.equal(await revealReportInFolder(SAVED_PATH), expected, JSON.stringify(options));
      if (options.bridge !== false) assert.deepEqual(page.invocations(), [["reveal_report_in_folder", { path: SAVED_PATH }]]);
    }
  });

  test("is false without invoking anything for an empty or missing path", async (t) => {
    const page = installFakePage(t);
    for (const path of ["", undefined, null]) assert.equal(await revealReportInFolder(path), false);
    assert.deepEqual(page.events, []);
  });
});
