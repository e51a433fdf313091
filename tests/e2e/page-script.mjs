// Runs a script inside the real widget's page at every load (through the preloaded page probe
// library) and a server on 127.0.0.1 that records every connection made to it.
import { createServer } from "node:http";
import { writeFileSync } from "node:fs";
import { resolve } from "node:path";
import { launch, waitFor } from "./desktop.mjs";
import { PAGE_LIBRARY } from "./page-probe.mjs";

export const SCRIPT_LIBRARY = PAGE_LIBRARY;

// A script that tells the page it ran and saves a picture through the bridge, as a foreign
// script that got into the page could.
const FOREIGN_SCRIPT = `
window.webkit.messageHandlers.pageProbe.postMessage(JSON.stringify({ foreignScriptRan: true }));
window.__HOST__.core.invoke("save_report_png", {
  dataUrl: "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  filename: "foreign.png",
});
`;

// A server that answers every request with the foreign script and takes no WebSocket;
// `seen` lists every connection and request it got.
export async function startWatchedServer() {
  const seen = [];
  const server = createServer((request, response) => {
    seen.push(`${request.method} ${request.url}`);
    response.writeHead(200, { "Content-Type": "text/javascript", "Access-Control-Allow-Origin": "*" });
    response.end(FOREIGN_SCRIPT);
  });
  server.on("connection", () => seen.push("connection"));
  server.on("upgrade", (request, socket) => {
    seen.push(`upgrade ${request.url}`);
    socket.destroy();
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    seen,
    close: () => new Promise((done) => {
      server.closeAllConnections();
      server.close(done);
    }),
  };
}

// Starts the widget with `script` running in its page; `messages()` gives what the page
// posted so far, parsed, and `message(test)` waits for the first one that passes.
export function launchWithScript(folders, script, env = {}) {
  const file = resolve(folders.home, "page-script.js");
  writeFileSync(file, script);
  const run = launch(folders, { env: { LD_PRELOAD: SCRIPT_LIBRARY, PAGE_SCRIPT: file, ...env } });
  let stdout = "";
  run.child.stdout.on("data", (chunk) => (stdout += chunk));
  const messages = () => stdout.split("\n").filter((line) => line.startsWith("{")).map((line) => JSON.parse(line));
  const message = (test, what) => waitFor(() => messages().find(test), { what });
  return { run, messages, message };
}

// The start of every page script: `post` sends a message to the test.
export const PAGE_PRELUDE = `
const post = (message) => window.webkit.messageHandlers.pageProbe.postMessage(JSON.stringify(message));
`;

// Posts each notice as the page shows it, { notice, error }, and { noticeHidden: true } as it
// goes; the notice element is `toast`. Follows PAGE_PRELUDE.
export const NOTICE_REPORTER = `
const toast = document.getElementById("toast");
let shown = "";
new MutationObserver(() => {
  const now = toast.hidden ? "" : JSON.stringify({ notice: toast.textContent, error: toast.classList.contains("error") });
  if (now !== shown) post(now ? JSON.parse(now) : { noticeHidden: true });
  shown = now;
}).observe(toast, { attributes: true, childList: true, characterData: true, subtree: true });
`;
