// Opens the widget in a fresh browser context (so local storage starts empty),
// with a stand-in for the desktop host's bridge object and the page's clock
// paused at a chosen moment, Korean local time.
export const WIDTH = 360;
export const HEIGHT = 560;
export const DOWNLOADS = 'C:\\Users\\me\\Downloads\\';

/** A moment of Korean local time, e.g. at('2025-03-14T10:00:00'). */
export const at = (localTime) => new Date(`${localTime}+09:00`);

/**
 * Options of the fake host:
 * - answers: command name to the value the native side answers (null for others;
 *   save_report_png answers the Downloads path of the file name it is given);
 * - failures: command name to the failure text the call rejects with;
 * - held: commands whose answers wait until release(name).
 * initScript runs in the page before its scripts, after the fake host.
 */
export async function openWidget(browser, serverUrl, { time, answers = {}, failures = {}, held = [], initScript } = {}) {
  const context = await browser.newContext({
    viewport: { width: WIDTH, height: HEIGHT },
    timezoneId: 'Asia/Seoul',
    locale: 'ko-KR',
    acceptDownloads: true,
  });
  await context.addInitScript(installFakeHost, { answers, failures, held, downloads: DOWNLOADS });
  if (initScript) await context.addInitScript(initScript);
  const page = await context.newPage();
  await page.clock.install({ time: time.getTime() - 1000 });
  await page.clock.pauseAt(time);
  await page.goto(serverUrl);

  return {
    context,
    page,
    calls: () => page.evaluate(() => window.__hostCalls),
    release: (name) => page.evaluate((n) => window.__releaseHost(n), name),
    text: (id) => page.evaluate((i) => document.getElementById(i).textContent, id),
    started: () => page.waitForFunction(() => document.getElementById('countdownText').textContent !== '--:--:--'),
    toast: () => page.evaluate(() => {
      const toast = document.getElementById('toast');
      return { text: toast.textContent, hidden: toast.hidden, error: toast.classList.contains('error') };
    }),
  };
}

// Runs in the page: window.__HOST__.core.invoke records each call with its
// arguments as JSON, as the real bridge sends them, and answers asynchronously.
function installFakeHost({ answers, failures, held, downloads }) {
  const calls = [];
  const waiting = new Map();
  const answer = (name, args) => {
    if (Object.hasOwn(failures, name)) return Promise.reject(failures[name]);
    if (Object.hasOwn(answers, name)) return Promise.resolve(answers[name]);
    return Promise.resolve(name === 'save_report_png' ? downloads + args.filename : null);
  };
  window.__hostCalls = calls;
  window.__releaseHost = (name) => {
    for (const resume of waiting.get(name) ?? []) resume();
    waiting.delete(name);
  };
  window.__HOST__ = {
    core: {
      invoke(name, args) {
        calls.push({ name, args: JSON.parse(JSON.stringify(args)) });
        if (!held.includes(name)) return answer(name, args);
        return new Promise((resume) => {
          waiting.set(name, [...(waiting.get(name) ?? []), resume]);
        }).then(() => answer(name, args));
      },
    },
  };
}
