// The real widget's page, with a script standing in for a page fault, asks for a server on
// 127.0.0.1 in every way a page can: nothing reaches the server, and the widget keeps its page
// and keeps ticking.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { findWindows, makeHome, screenshot, stop, tickingZone, waitForWindow } from "./desktop.mjs";
import { PAGE_PRELUDE, launchWithScript, startWatchedServer } from "./page-script.mjs";

// Each form settles with what the page saw; those that give no sign once blocked (a beacon,
// a style, a preconnect, a prefetch, a refused frame) go first, so the awaited ones that follow have let them go out.
const loadsScript = (origin) => `${PAGE_PRELUDE}
const base = ${JSON.stringify(origin)};
const settled = (target) => new Promise((done) => {
  target.addEventListener("load", () => done("loaded"));
  target.addEventListener("error", () => done("error"));
});
const added = (tag, attributes) => {
  const element = Object.assign(document.createElement(tag), attributes);
  document.body.append(element);
  return element;
};
const fireAndForget = {
  beacon: () => navigator.sendBeacon(base + "/beacon", "x"),
  cssBackground: () => added("div", {}).style.backgroundImage = "url(" + base + "/background.png)",
  preconnect: () => added("link", { rel: "preconnect", href: base + "/" }),
  dnsPrefetch: () => added("link", { rel: "dns-prefetch", href: base + "/" }),
  prefetch: () => added("link", { rel: "prefetch", href: base + "/prefetch" }),
  frame: () => added("iframe", { src: base + "/frame.html" }),
};
const awaited = {
  fetch: () => fetch(base + "/fetch").then(() => "loaded", (error) => error.name),
  syncXhr: () => {
    try {
      const request = new XMLHttpRequest();
      request.open("GET", base + "/xhr", false);
      request.send();
      return "loaded " + request.status;
    } catch (error) {
      return error.name;
    }
  },
  image: () => settled(added("img", { src: base + "/image.png" })),
  script: () => settled(added("script", { src: base + "/script.js" })),
  moduleImport: () => import(base + "/module.js").then(() => "loaded", (error) => error.name),
  stylesheet: () => settled(added("link", { rel: "stylesheet", href: base + "/style.css" })),
  font: () => new FontFace("probe", "url(" + base + "/font.ttf)").load().then(() => "loaded", (error) => error.name),
  audio: () => new Promise((done) => {
    const audio = added("audio", { preload: "auto" });
    audio.addEventListener("error", () => done("error"));
    audio.addEventListener("loadeddata", () => done("loaded"));
    audio.src = base + "/audio.wav";
  }),
  eventSource: () => new Promise((done) => {
    const source = new EventSource(base + "/events");
    source.onerror = () => (source.close(), done("error"));
    source.onopen = () => (source.close(), done("open"));
  }),
  webSocket: () => new Promise((done) => {
    try {
      const socket = new WebSocket(base.replace("http", "ws") + "/socket");
      socket.onopen = () => done("open");
      socket.onerror = () => done("error");
      socket.onclose = () => done("closed");
    } catch (error) {
      done(error.name);
    }
  }),
  blobWorkerFetch: () => new Promise((done) => {
    const code = "fetch(" + JSON.stringify(base + "/worker-fetch") + ").then(() => postMessage('loaded'), (e) => postMessage(e.name));";
    const worker = new Worker(URL.createObjectURL(new Blob([code], { type: "text/javascript" })));
    worker.onmessage = (event) => done(event.data);
    worker.onerror = () => done("error");
  }),
  foreignWorker: () => new Promise((done) => {
    try {
      const worker = new Worker(base + "/worker.js");
      worker.onerror = () => done("error");
      worker.onmessage = () => done("loaded");
    } catch (error) {
      done(error.name);
    }
  }),
};
(async () => {
  for (const load of Object.values(fireAndForget)) load();
  const outcomes = {};
  for (const [name, load] of Object.entries(awaited)) {
    post({ trying: name });
    outcomes[name] = await load();
  }
  post({ outcomes, href: location.href });
  const clock = document.getElementById("countdownText");
  const shown = clock.textContent;
  new MutationObserver(() => clock.textContent !== shown && post({ ticked: clock.textContent, href: location.href }))
    .observe(clock, { childList: true, characterData: true, subtree: true });
})();
`;

test("no load of the page reaches a server, and the widget keeps its page and its clock", async (t) => {
  const server = await startWatchedServer();
  const folders = makeHome();
  const widget = launchWithScript(folders, loadsScript(server.origin), { TZ: tickingZone() });
  t.after(async () => {
    await stop(widget.run);
    await server.close();
  });
  const id = await waitForWindow(widget.run.child.pid);
  const { outcomes, href } = await widget.message((line) => line.outcomes, "the page to try every load")
    .catch((error) => assert.fail(`${error.message}; the page posted ${JSON.stringify(widget.messages())}`));
  const { ticked } = await widget.message((line) => line.ticked, "the clock to tick after the loads");
  screenshot(id, "loads-after-probe.png");

  assert.deepEqual(server.seen, [], `the server saw nothing; the page saw ${JSON.stringify(outcomes)}`);
  assert.equal(href, "app://localhost/index.html");
  assert.match(ticked, /^\d\d:\d\d:\d\d$/);
  assert.equal(findWindows(widget.run.child.pid).length, 1, "the window still shows");
  assert.ok(!widget.messages().some((line) => line.foreignScriptRan), "no foreign script ran");
  assert.deepEqual(readdirSync(folders.downloads), [], "nothing was written into Downloads");
});
