// The real widget with the page probe preloaded: `evaluate(body)` runs the body of an async
// function in the widget's own page and resolves to what it returns (JSON values only). The
// same library runs the scripts of page-script.mjs.
import { existsSync } from "node:fs";
import { createConnection } from "node:net";
import { join } from "node:path";
import { createInterface } from "node:readline";
import { ROOT, launch, waitFor } from "./desktop.mjs";

export const PAGE_LIBRARY = join(ROOT, "build/tests/e2e/libpage_probe.so");

export function launchProbed(folders, { env = {} } = {}) {
  const socket = join(folders.home, "page-probe.socket");
  const run = launch(folders, { env: { ...env, LD_PRELOAD: PAGE_LIBRARY, PAGE_PROBE_SOCKET: socket } });
  return { run, connect: () => connectProbe(socket) };
}

async function connectProbe(socket) {
  await waitFor(() => existsSync(socket), { what: "the page probe's socket" });
  const connection = createConnection(socket);
  await new Promise((settle, fail) => connection.once("connect", settle).once("error", fail));
  const lines = createInterface({ input: connection })[Symbol.asyncIterator]();
  // One request at a time: answers come back in the order the requests went.
  let queue = Promise.resolve();
  const ask = async (body) => {
    connection.write(`${JSON.stringify(body)}\n`);
    const { value: line, done } = await lines.next();
    if (done) throw new Error("the page probe closed its socket");
    const answer = JSON.parse(line);
    if ("error" in answer) throw new Error(`in the page: ${answer.error}`);
    return answer.value;
  };
  return {
    evaluate(body) {
      const asked = queue.then(() => ask(body));
      queue = asked.catch(() => {});
      return asked;
    },
    close: () => connection.destroy(),
  };
}
