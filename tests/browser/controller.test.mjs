// The page controller in headless Chromium, with a fake host bridge and the
// page's clock under the test's control.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, readFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { startPageServer } from './page-server.mjs';
import { launchBrowser } from './browser.mjs';
import { DOWNLOADS, HEIGHT, WIDTH, at, openWidget } from './widget.mjs';
import { MESSAGES } from '../../dist/src/messages.js';

const MINUTE = 60_000;
const FRIDAY_10 = at('2025-03-14T10:00:00');
const FILE_NAME = 'brelloc-tuvvick-2025-03-14.png';
const STATS_KEY = 'brelloc-tuvvick-daily-stats';
const SETTINGS_KEY = 'brelloc-tuvvick-settings';
const SCREENSHOT = fileURLToPath(new URL('../../test-artifacts/widget-chromium.png', import.meta.url));

const NOTICES = {
  start25: '25분 살이 시작. 인간다운 척을 시작합니다.',
  start50: '50분 살이 시작. 인간다운 척을 시작합니다.',
  pause: '잠깐 멈춤. 탈주는 아닙니다.',
  resume: '다시 살이 재개. 꽤 책임감 있습니다.',
  reset: '타이머를 초기화했습니다. 탈주 미수로 기록하지는 않겠습니다.',
  settingsSaved: '설정 저장 완료. 이제 더 꼬닥게 버틸 수 있습니다.',
  badRange: '퇴근 시간은 출근 시간보다 뒤여야 합니다. 사회생활도 순서가 있습니다.',
  downloaded: '인증서 PNG 저장 완료. 오늘도 버틴 흔적이 생겼습니다.',
  reportFailed: '인증서 저장에 실패했습니다. 그래도 오늘 버틴 건 사실입니다.',
  downloadFailed: '인증서 저장에 실패했습니다: No space left on device (os error 28). 그래도 오늘 버틴 건 사실입니다.',
  settingsNotSaved: '설정을 저장하지 못했습니다: Access is denied. (os error 5). 따로 적어 두었으니 다음 시작 때 다시 저장합니다.',
  settingsLost: '설정을 저장하지 못했습니다: Access is denied. (os error 5). 따로 적어 둘 곳도 없어 다시 시작하면 사라집니다.',
  recordNotSaved: '오늘 기록을 저장하지 못했습니다: No space left on device (os error 28). 따로 적어 두었으니 다음 시작 때 다시 저장합니다.',
};

// Run in the page before its scripts: every local-storage write fails, as on a full disk.
const quotaExceeded = () => {
  Storage.prototype.setItem = () => {
    throw new DOMException('quota', 'QuotaExceededError');
  };
};

const todayRecord = (extra = {}) => ({
  date: '2025-03-14',
  focusSessionsCompleted: 2,
  focusMinutes: 75,
  openedAt: '2025-03-13T23:30:00.000Z',
  lastActiveAt: '2025-03-14T00:10:00.000Z',
  reportSaved: false,
  ...extra,
});

let server;
let browser;

before(async () => {
  server = await startPageServer();
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function widget(t, { time = FRIDAY_10, waitForStart = true, ...options } = {}) {
  const opened = await openWidget(browser, server.url, { time, ...options });
  t.after(() => opened.context.close());
  if (waitForStart) await opened.started();
  return opened;
}

const callNames = async (w) => (await w.calls()).map((call) => call.name);
const localEntry = (w, key) => w.page.evaluate((k) => JSON.parse(localStorage.getItem(k)), key);
const waitForText = (w, id, text) =>
  w.page.waitForFunction(([i, expected]) => document.getElementById(i).textContent === expected, [id, text]);

describe('start-up', () => {
  test('binds nothing until both records are loaded, then replaces every initial text', async (t) => {
    const w = await widget(t, {
      waitForStart: false,
      held: ['load_settings'],
      answers: { load_daily_stats: todayRecord() },
    });
    await w.page.waitForFunction(() => window.__hostCalls.length > 0);
    await w.page.click('[data-focus="25"]');
    await w.page.clock.runFor(3000);
    assert.deepEqual(await callNames(w), ['load_settings']);
    assert.equal(await w.text('countdownText'), '--:--:--');
    assert.equal(await w.page.isHidden('#timerPanel'), true);

    await w.release('load_settings');
    await w.started();
    const shown = await w.page.evaluate(() => {
      const text = (id) => document.getElementById(id).textContent;
      return {
        phaseLabel: text('phaseLabel'),
        countdownText: text('countdownText'),
        progressText: text('progressText'),
        bar: document.getElementById('progressBar').style.width,
        sessionCount: text('sessionCount'),
        focusMinutes: text('focusMinutes'),
        todayTitle: text('todayTitle'),
        toastHidden: document.getElementById('toast').hidden,
        timerHidden: document.getElementById('timerPanel').hidden,
      };
    });
    assert.deepEqual(shown, {
      phaseLabel: '퇴근까지',
      countdownText: '07:59:57',
      progressText: '살이율 11%',
      bar: '11%',
      sessionCount: '2',
      focusMinutes: '75분',
      todayTitle: '카페인 의존형 인간',
      toastHidden: true,
      timerHidden: true,
    });
    assert.ok(MESSAGES.working.includes(await w.text('messageText')));
    // Today's record is taken as it is, and the stored always-on-top stays on the page.
    assert.deepEqual(await callNames(w), ['load_settings', 'load_daily_stats']);
  });

  test('renders the clock every second', async (t) => {
    const w = await widget(t);
    await w.page.clock.runFor(1000);
    assert.equal(await w.text('countdownText'), '07:59:59');
    await w.page.clock.runFor(61_000);
    assert.equal(await w.text('countdownText'), '07:58:58');
  });
});

describe('clock', () => {
  test('sets the bar to the progress in whole percent, halves going up', async (t) => {
    const w = await widget(t);
    const cases = [
      ['2025-03-14T09:02:09.600', 0.004, '0%'],
      ['2025-03-14T09:02:42', 0.005, '1%'],
      ['2025-03-14T10:07:30', 0.125, '13%'],
      ['2025-03-14T17:57:50.400', 0.996, '100%'],
      ['2025-03-14T08:00:00', 0, '0%'],
      ['2025-03-14T19:00:00', 1, '100%'],
    ];
    for (const [time, progress, width] of cases) {
      await w.page.clock.setSystemTime(at(time).getTime() - 1000);
      await w.page.clock.runFor(1000);
      const bar = await w.page.evaluate(() => document.getElementById('progressBar').style.width);
      assert.equal(bar, width, `${time} (progress ${progress})`);
    }
  });

  test('keeps the message while the phase lasts and picks a new one on a phase change or a settings save', async (t) => {
    const w = await widget(t);
    const first = await w.text('messageText');
    assert.ok(MESSAGES.working.includes(first));
    await w.page.clock.runFor(10 * MINUTE);
    assert.equal(await w.text('messageText'), first);

    await w.page.clock.setSystemTime(at('2025-03-14T11:59:59').getTime());
    await w.page.clock.runFor(1000);
    const lunch = await w.text('messageText');
    assert.ok(MESSAGES.lunch.includes(lunch), lunch);
    await w.page.clock.runFor(5000);
    assert.equal(await w.text('messageText'), lunch);

    await w.page.click('#openSettings');
    await w.page.click('#saveSettings');
    await waitForText(w, 'toast', NOTICES.settingsSaved);
    const afterSave = await w.text('messageText');
    assert.ok(MESSAGES.lunch.includes(afterSave) && afterSave !== lunch, afterSave);
  });
});

// The page's own visibility, switched by the test: headless pages never hide.
function controlledVisibility() {
  let hidden = false;
  Object.defineProperty(Document.prototype, 'hidden', { configurable: true, get: () => hidden });
  Object.defineProperty(Document.prototype, 'visibilityState', {
    configurable: true,
    get: () => (hidden ? 'hidden' : 'visible'),
  });
  window.__setHidden = (value) => {
    hidden = value;
    document.dispatchEvent(new Event('visibilitychange'));
  };
}

// Every change the page makes to its document from now on, as [id, before, after]: the id
// of the element written, its text (or its style for the bar) before and after.
const recordWrites = (w) => w.page.evaluate(() => {
  window.__writes = [];
  const owner = (node) => (node.nodeType === Node.ELEMENT_NODE ? node : node.parentElement).closest('[id]').id;
  new MutationObserver((records) => {
    for (const record of records) {
      const before = record.type === 'childList' ? [...record.removedNodes].map((n) => n.textContent).join('') : record.oldValue;
      const after = record.type === 'attributes' ? record.target.getAttribute(record.attributeName) : record.target.textContent;
      window.__writes.push([owner(record.target), before, after]);
    }
  }).observe(document.body, { subtree: true, childList: true, characterData: true, characterDataOldValue: true, attributes: true, attributeOldValue: true });
});
const writes = (w) => w.page.evaluate(() => window.__writes.splice(0));
const setHidden = (w, hidden) => w.page.evaluate((h) => window.__setHidden(h), hidden);

// What the clock shows, beside what it should show for the page's current time.
const clockShown = (w) => w.page.evaluate(async () => {
  const { calculateWorkdayState } = await import('/src/countdown.js');
  const state = calculateWorkdayState(new Date());
  const text = (id) => document.getElementById(id).textContent;
  return {
    shown: [text('phaseLabel'), text('countdownText'), text('progressText'), document.getElementById('progressBar').style.width],
    expected: [state.label, state.countdownText, state.progressText, `${Math.round(state.progress * 100)}%`],
    phase: state.phase,
    message: text('messageText'),
  };
});

describe('what the page writes', () => {
  test('each second only what changed: the countdown, and the line and bar when the percentage moves', async (t) => {
    const w = await widget(t, { time: at('2025-03-14T10:07:25') });
    await recordWrites(w);
    await w.page.clock.runFor(10_000);
    const seen = await writes(w);
    assert.deepEqual(seen.filter(([id]) => id !== 'countdownText'), [
      ['progressText', '살이율 12%', '살이율 13%'],
      ['progressBar', 'width: 12%;', 'width: 13%;'],
    ]);
    const countdown = seen.filter(([id]) => id === 'countdownText');
    assert.equal(countdown.length, 10);
    assert.ok(countdown.every(([, before, after]) => before !== after), JSON.stringify(countdown));
  });

  test('a running session writes its time once a second, not at each of its ticks', async (t) => {
    const w = await widget(t, { time: at('2025-03-14T18:30:00') });
    await w.page.click('[data-focus="25"]');
    await recordWrites(w);
    await w.page.clock.runFor(5000);
    assert.deepEqual((await writes(w)).map(([id, , after]) => [id, after]), [
      ['timerText', '24:59'], ['timerText', '24:58'], ['timerText', '24:57'],
      ['toast', ''], // the start's notice goes after its 3.6 s
      ['timerText', '24:56'], ['timerText', '24:55'],
    ]);
  });
});

describe('while the page is hidden', () => {
  const cases = [
    { what: 'into lunch', hideAt: '2025-03-14T11:59:50', hiddenFor: 20 * MINUTE, phase: 'lunch' },
    { what: 'past the end of the day', hideAt: '2025-03-14T17:59:59', hiddenFor: 2 * MINUTE, phase: 'done' },
    { what: 'over the weekend into Monday', hideAt: '2025-03-14T18:30:00', hiddenFor: 61.5 * 60 * MINUTE, phase: 'before' },
    { what: 'within the same phase', hideAt: '2025-03-14T10:00:00', hiddenFor: 30 * MINUTE + 500, phase: 'working' },
  ];
  for (const { what, hideAt, hiddenFor, phase } of cases) {
    test(`writes nothing, and shows at once what it would have shown: ${what}`, async (t) => {
      const w = await widget(t, { time: at(hideAt), initScript: controlledVisibility });
      const before = await clockShown(w);
      await setHidden(w, true);
      await recordWrites(w);
      await w.page.clock.runFor(hiddenFor);
      assert.deepEqual(await writes(w), []);

      await setHidden(w, false);
      const shown = await clockShown(w);
      assert.equal(shown.phase, phase);
      assert.deepEqual(shown.shown, shown.expected);
      const messages = (await writes(w)).filter(([id]) => id === 'messageText');
      if (phase === before.phase) {
        assert.deepEqual(messages, []);
      } else {
        assert.equal(messages.length, 1, 'one message is picked for the new phase');
        assert.ok(MESSAGES[phase].includes(shown.message), shown.message);
      }

      // And it ticks again, once a second.
      await w.page.clock.runFor(1000);
      if (phase !== 'done') assert.notEqual((await clockShown(w)).shown[1], shown.shown[1]);
      assert.deepEqual((await clockShown(w)).shown, (await clockShown(w)).expected);
    });
  }

  test('a session keeps its schedule: it ends on time, is counted once, and shows as ended', async (t) => {
    const w = await widget(t, {
      initScript: controlledVisibility,
      answers: { load_daily_stats: todayRecord({ focusSessionsCompleted: 0, focusMinutes: 0 }) },
    });
    await w.page.click('[data-focus="25"]');
    await w.page.clock.runFor(MINUTE);
    await setHidden(w, true);
    await recordWrites(w);
    await w.page.clock.runFor(24 * MINUTE - 1);
    assert.deepEqual(await writes(w), [], 'nothing is written while the session runs hidden');
    await w.page.clock.runFor(1);
    await w.page.waitForFunction(() => window.__hostCalls.some((call) => call.name === 'save_daily_stats'));
    await waitForText(w, 'sessionCount', '1');
    const saves = (await w.calls()).filter((call) => call.name === 'save_daily_stats');
    assert.equal(saves.length, 1);
    assert.equal(saves[0].args.stats.lastActiveAt, at('2025-03-14T10:25:00').toISOString());
    assert.ok((await writes(w)).every(([id]) => !['countdownText', 'phaseLabel', 'progressText', 'progressBar'].includes(id)));

    await w.page.clock.runFor(10 * MINUTE);
    await setHidden(w, false);
    assert.deepEqual(
      [await w.text('timerText'), await w.text('timerStatus'), await w.text('sessionCount'), await w.text('focusMinutes')],
      ['00:01', '인간 승리. 꽤 그럴듯했습니다.', '1', '25분'],
    );
    assert.equal((await w.calls()).filter((call) => call.name === 'save_daily_stats').length, 1);
  });

  test('a session still running when the page is shown again shows its time left at once', async (t) => {
    const w = await widget(t, { initScript: controlledVisibility });
    await w.page.click('[data-focus="25"]');
    await setHidden(w, true);
    await w.page.clock.runFor(5 * MINUTE);
    assert.equal(await w.text('timerText'), '25:00');
    await setHidden(w, false);
    assert.deepEqual([await w.text('timerText'), await w.text('timerStatus')], ['20:00', '인간다운 척 진행 중']);
  });
});

describe('notices', () => {
  test('a new notice replaces the shown one at once and hides 3600 ms after its own start', async (t) => {
    const w = await widget(t);
    await w.page.click('[data-focus="25"]');
    assert.deepEqual(await w.toast(), { text: NOTICES.start25, hidden: false, error: false });
    await w.page.clock.runFor(1000);
    await w.page.click('#resetTimer');
    assert.deepEqual(await w.toast(), { text: NOTICES.reset, hidden: false, error: false });
    await w.page.clock.runFor(3599);
    assert.equal((await w.toast()).hidden, false);
    await w.page.clock.runFor(1);
    assert.equal((await w.toast()).hidden, true);
  });
});

describe('focus sessions', () => {
  test('a 25-minute session run to its end counts 1 session and 25 minutes and saves them', async (t) => {
    const w = await widget(t, { answers: { load_daily_stats: todayRecord({ focusSessionsCompleted: 0, focusMinutes: 0 }) } });
    await w.page.click('[data-focus="25"]');
    assert.equal(await w.page.isVisible('#timerPanel'), true);
    assert.deepEqual([await w.text('timerText'), await w.text('timerStatus')], ['25:00', '인간다운 척 진행 중']);

    await w.page.clock.fastForward(25 * MINUTE - 1000);
    assert.deepEqual([await w.text('timerText'), await w.text('timerStatus')], ['00:01', '인간다운 척 진행 중']);
    assert.equal(await w.text('sessionCount'), '0');
    await w.page.clock.runFor(1000);
    await waitForText(w, 'timerStatus', '인간 승리. 꽤 그럴듯했습니다.');

    assert.deepEqual(
      [await w.text('sessionCount'), await w.text('focusMinutes'), await w.text('todayTitle')],
      ['1', '25분', '무표정 고수'],
    );
    const saves = (await w.calls()).filter((call) => call.name === 'save_daily_stats');
    assert.equal(saves.length, 1);
    const saved = saves[0].args.stats;
    assert.deepEqual(
      { ...saved, lastActiveAt: undefined },
      { ...todayRecord({ focusSessionsCompleted: 1, focusMinutes: 25 }), lastActiveAt: undefined },
    );
    assert.equal(saved.lastActiveAt, at('2025-03-14T10:25:00').toISOString());
    assert.deepEqual(await localEntry(w, STATS_KEY), saved);
    // Completing a session shows no notice of its own.
    assert.equal((await w.toast()).hidden, true);
  });

  test('a failed write of the record is told once, and again only after a write has succeeded', async (t) => {
    const w = await widget(t, {
      answers: { load_daily_stats: todayRecord() },
      failures: { save_daily_stats: 'No space left on device (os error 28)' },
    });
    const completeSession = async (count) => {
      await w.page.click('[data-focus="25"]');
      await w.page.clock.runFor(25 * MINUTE);
      await waitForText(w, 'sessionCount', String(count));
      const toast = await w.toast();
      await w.page.clock.runFor(4000);
      return toast;
    };
    assert.deepEqual(await completeSession(3), { text: NOTICES.recordNotSaved, hidden: false, error: true });
    assert.equal((await completeSession(4)).hidden, true, 'not told again');
    assert.equal((await localEntry(w, STATS_KEY)).focusSessionsCompleted, 4);
    assert.equal(await localEntry(w, `${STATS_KEY}-pending`), true);
  });

  test('adds a session to what the record file holds by then, as another running widget may have counted', async (t) => {
    const w = await widget(t, { answers: { load_daily_stats: todayRecord({ focusSessionsCompleted: 0, focusMinutes: 0 }) } });
    await w.page.evaluate((record) => {
      const invoke = window.__HOST__.core.invoke;
      window.__HOST__.core.invoke = (name, args) => (name === 'load_daily_stats' ? Promise.resolve(record) : invoke(name, args));
    }, todayRecord({ focusSessionsCompleted: 1, focusMinutes: 25 }));
    await w.page.click('[data-focus="25"]');
    await w.page.clock.runFor(25 * MINUTE);
    await waitForText(w, 'sessionCount', '2');
    assert.equal(await w.text('focusMinutes'), '50분');
    const saves = (await w.calls()).filter((call) => call.name === 'save_daily_stats');
    assert.equal(saves.at(-1).args.stats.focusSessionsCompleted, 2);
  });

  test('pause freezes the session and resume continues it with its own notices', async (t) => {
    const w = await widget(t);
    await w.page.click('[data-focus="25"]');
    await w.page.clock.runFor(MINUTE);
    await w.page.click('#pauseTimer');
    assert.deepEqual(await w.toast(), { text: NOTICES.pause, hidden: false, error: false });
    assert.deepEqual([await w.text('timerText'), await w.text('timerStatus')], ['24:00', '잠깐 인간성 충전 중']);
    await w.page.clock.runFor(5 * MINUTE);
    assert.equal(await w.text('timerText'), '24:00');

    await w.page.click('#pauseTimer');
    assert.deepEqual(await w.toast(), { text: NOTICES.resume, hidden: false, error: false });
    await w.page.clock.runFor(1250);
    assert.deepEqual([await w.text('timerText'), await w.text('timerStatus')], ['23:59', '인간다운 척 진행 중']);
    assert.equal(await w.text('pauseTimer'), '잠깐 멈춤');

    // The paused five minutes do not count: the session ends 24:00 after the resume.
    await w.page.clock.fastForward(24 * MINUTE - 2000);
    assert.deepEqual([await w.text('timerText'), await w.text('sessionCount')], ['00:01', '0']);
    await w.page.clock.runFor(1000);
    await waitForText(w, 'sessionCount', '1');
    assert.equal(await w.text('focusMinutes'), '25분');
  });

  test('pause after the end or a reset changes nothing; a start during a pause starts afresh', async (t) => {
    const w = await widget(t);
    await w.page.click('[data-focus="25"]');
    await w.page.clock.fastForward(25 * MINUTE - 1000);
    await w.page.clock.runFor(1000);
    await waitForText(w, 'timerStatus', '인간 승리. 꽤 그럴듯했습니다.');
    await w.page.click('#pauseTimer');
    assert.equal((await w.toast()).text, NOTICES.pause);
    assert.deepEqual([await w.text('timerText'), await w.text('timerStatus')], ['00:01', '인간 승리. 꽤 그럴듯했습니다.']);

    await w.page.click('#resetTimer');
    assert.equal((await w.toast()).text, NOTICES.reset);
    assert.deepEqual([await w.text('timerText'), await w.text('timerStatus')], ['25:00', '인간다운 척 진행 중']);
    assert.equal(await w.page.isVisible('#timerPanel'), true);
    await w.page.click('#pauseTimer');
    await w.page.clock.runFor(2000);
    assert.deepEqual([await w.text('timerText'), await w.text('timerStatus')], ['25:00', '인간다운 척 진행 중']);

    await w.page.click('[data-focus="25"]');
    await w.page.clock.runFor(10_000);
    await w.page.click('#pauseTimer');
    await w.page.click('[data-focus="50"]');
    assert.equal((await w.toast()).text, NOTICES.start50);
    assert.deepEqual([await w.text('timerText'), await w.text('timerStatus')], ['50:00', '인간다운 척 진행 중']);
    await w.page.clock.fastForward(50 * MINUTE - 1000);
    await w.page.clock.runFor(1000);
    await waitForText(w, 'focusMinutes', '75분');
    assert.equal(await w.text('sessionCount'), '2');
  });
});

describe('certificate', () => {
  const savedNotice = (revealed) =>
    `인증서 저장 완료${revealed ? ' · 탐색기에서 위치를 열었습니다' : ''}: ${DOWNLOADS}${FILE_NAME}`;

  test('saves the image under the day\'s name, then the record, reveals it and tells where it went', async (t) => {
    for (const [failures, revealed] of [[{}, true], [{ reveal_report_in_folder: 'saved report path does not exist' }, false]]) {
      const w = await widget(t, { failures, answers: { load_daily_stats: todayRecord() } });
      await w.page.click('#saveReport');
      await waitForText(w, 'toast', savedNotice(revealed));
      assert.equal((await w.toast()).error, false);
      const calls = (await w.calls()).slice(2);
      assert.deepEqual(calls.map((call) => call.name), ['save_report_png', 'save_daily_stats', 'reveal_report_in_folder']);
      assert.equal(calls[0].args.filename, FILE_NAME);
      assert.match(calls[0].args.dataUrl, /^data:image\/png;base64,[A-Za-z0-9+/]+=*$/);
      assert.equal(calls[1].args.stats.reportSaved, true);
      assert.deepEqual(calls[2].args, { path: DOWNLOADS + FILE_NAME });
      assert.equal(await w.page.isEnabled('#saveReport'), true);
    }
  });

  // With no host to tell how the download ended, it counts as saved a few seconds on.
  test('falls back to a download under the same name when the native save fails', async (t) => {
    const w = await widget(t, { failures: { save_report_png: 'Access is denied. (os error 5)' } });
    const [download] = await Promise.all([w.page.waitForEvent('download'), w.page.click('#saveReport')]);
    assert.equal(download.suggestedFilename(), FILE_NAME);
    const png = await readFile(await download.path());
    assert.equal(png.subarray(1, 4).toString('latin1'), 'PNG');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1200, 1600]);

    await w.page.clock.runFor(10_000);
    await waitForText(w, 'toast', NOTICES.downloaded);
    assert.equal((await w.toast()).error, false);
    assert.equal((await callNames(w)).includes('reveal_report_in_folder'), false);
    assert.equal((await localEntry(w, STATS_KEY)).reportSaved, true);
    assert.equal(await w.page.locator('a').count(), 0);
  });

  test('a download the host tells of is told as saved only when it was put in place', async (t) => {
    const cases = [
      [{ saved: true, error: null }, NOTICES.downloaded, ['save_report_png', 'save_daily_stats'], true],
      [{ saved: false, error: 'No space left on device (os error 28)' }, NOTICES.downloadFailed, ['save_report_png'], false],
    ];
    for (const [outcome, notice, saves, reportSaved] of cases) {
      const w = await widget(t, { failures: { save_report_png: 'Access is denied. (os error 5)' } });
      const [download] = await Promise.all([w.page.waitForEvent('download'), w.page.click('#saveReport')]);
      // The page's clock stands still: only the host's word ends the wait.
      await w.page.evaluate((detail) => window.dispatchEvent(new CustomEvent('host-download-ended', { detail })),
        { name: download.suggestedFilename(), ...outcome });
      await waitForText(w, 'toast', notice);
      assert.equal((await w.toast()).error, !outcome.saved);
      assert.deepEqual((await callNames(w)).slice(3), saves);
      assert.equal((await localEntry(w, STATS_KEY)).reportSaved, reportSaved);
      assert.equal(await w.page.isEnabled('#saveReport'), true);
    }
  });

  test('a record that could not be written is told beside where the certificate went', async (t) => {
    const w = await widget(t, {
      answers: { load_daily_stats: todayRecord() },
      failures: { save_daily_stats: 'No space left on device (os error 28)' },
    });
    await w.page.click('#saveReport');
    await waitForText(w, 'toast', `${savedNotice(true)} ${NOTICES.recordNotSaved}`);
    assert.equal((await w.toast()).error, true);
    assert.equal((await localEntry(w, STATS_KEY)).reportSaved, true);
  });

  test('a failed drawing shows the error notice, saves nothing and enables the button again', async (t) => {
    const w = await widget(t, {
      initScript: () => {
        HTMLCanvasElement.prototype.toDataURL = () => {
          throw new Error('canvas refused');
        };
      },
    });
    const logged = [];
    w.page.on('console', (message) => message.type() === 'error' && logged.push(message.text()));
    await w.page.click('#saveReport');
    await waitForText(w, 'toast', NOTICES.reportFailed);
    assert.equal((await w.toast()).error, true);
    assert.deepEqual(await callNames(w), ['load_settings', 'load_daily_stats', 'save_daily_stats']);
    assert.equal(await w.page.isEnabled('#saveReport'), true);
    assert.ok(logged.some((text) => text.includes('canvas refused')), logged.join('\n'));
    assert.equal((await localEntry(w, STATS_KEY)).reportSaved, false);
  });

  test('Control or Meta with S saves from anywhere, also with Shift and while a save runs', async (t) => {
    const w = await widget(t, { held: ['save_report_png'] });
    await w.page.evaluate(() => {
      window.__prevented = [];
      window.addEventListener('keydown', (event) => {
        if (!['Control', 'Shift', 'Alt', 'Meta'].includes(event.key)) window.__prevented.push([event.key, event.defaultPrevented]);
      });
    });
    const reportSaves = async () => (await callNames(w)).filter((name) => name === 'save_report_png').length;
    const waitForSaves = (count) =>
      w.page.waitForFunction((n) => window.__hostCalls.filter((c) => c.name === 'save_report_png').length === n, count);

    await w.page.click('#saveReport');
    await waitForSaves(1);
    assert.equal(await w.page.isDisabled('#saveReport'), true);
    const shortcuts = ['Control+s', 'Control+Shift+S', 'Meta+s', 'Control+Alt+s'];
    for (const [index, keys] of shortcuts.entries()) {
      await w.page.keyboard.press(keys);
      await waitForSaves(index + 2);
    }
    await w.page.click('#openSettings');
    await w.page.focus('input[name=workStart]');
    await w.page.keyboard.press('Control+s');
    await waitForSaves(shortcuts.length + 2);

    for (const keys of ['s', 'Shift+S', 'Alt+s', 'Control+a']) await w.page.keyboard.press(keys);
    await w.page.clock.runFor(1000);
    assert.equal(await reportSaves(), shortcuts.length + 2);
    assert.deepEqual(
      await w.page.evaluate(() => window.__prevented),
      [['s', true], ['S', true], ['s', true], ['s', true], ['s', true], ['s', false], ['S', false], ['s', false], ['a', false]],
    );

    await w.release('save_report_png');
    await waitForText(w, 'toast', savedNotice(true));
    assert.equal(await w.page.isEnabled('#saveReport'), true);
  });
});

describe('settings dialog', () => {
  const formValues = (w) => w.page.evaluate(() => {
    const { elements } = document.getElementById('settingsForm');
    return {
      workStart: elements.workStart.value,
      workEnd: elements.workEnd.value,
      lunchStart: elements.lunchStart.value,
      lunchEnd: elements.lunchEnd.value,
      tone: elements.tone.value,
      alwaysOnTop: elements.alwaysOnTop.checked,
    };
  });
  const dialogOpen = (w) => w.page.evaluate(() => document.getElementById('settingsDialog').open);

  test('refuses a work end that does not come after the work start and keeps the dialog open', async (t) => {
    const w = await widget(t);
    for (const [workStart, workEnd] of [['18:00', '09:00'], ['09:00', '09:00']]) {
      await w.page.click('#openSettings');
      await w.page.fill('input[name=workStart]', workStart);
      await w.page.fill('input[name=workEnd]', workEnd);
      await w.page.click('#saveSettings');
      assert.deepEqual(await w.toast(), { text: NOTICES.badRange, hidden: false, error: true }, `${workStart} to ${workEnd}`);
      assert.equal(await dialogOpen(w), true);
      assert.deepEqual(await callNames(w), ['load_settings', 'load_daily_stats', 'save_daily_stats']);
      assert.equal(await localEntry(w, SETTINGS_KEY), null);
      await w.page.keyboard.press('Escape');
    }
    assert.equal(await w.text('countdownText'), '08:00:00');
  });

  test('saves the edits to both stores, sends always on top, renders at once and confirms', async (t) => {
    const w = await widget(t);
    await w.page.click('#openSettings');
    assert.deepEqual(await formValues(w), {
      workStart: '09:00', workEnd: '18:00', lunchStart: '12:00', lunchEnd: '13:00', tone: 'soft', alwaysOnTop: true,
    });
    await w.page.fill('input[name=workStart]', '18:00');
    await w.page.fill('input[name=workEnd]', '09:00');
    await w.page.click('#saveSettings');
    assert.equal((await w.toast()).error, true);

    const message = await w.text('messageText');
    await w.page.fill('input[name=workStart]', '08:30');
    await w.page.fill('input[name=workEnd]', '17:30');
    await w.page.fill('input[name=lunchStart]', '');
    await w.page.selectOption('select[name=tone]', 'spicy');
    await w.page.uncheck('input[name=alwaysOnTop]');
    await w.page.click('#saveSettings');
    await waitForText(w, 'toast', NOTICES.settingsSaved);

    const expected = {
      workStart: '08:30', workEnd: '17:30', lunchStart: '12:00', lunchEnd: '13:00', workDays: [1, 2, 3, 4, 5],
      timerFocusMinutes: 25, timerBreakMinutes: 5, alwaysOnTop: false, tone: 'spicy', theme: 'default',
    };
    assert.equal((await w.toast()).error, false);
    assert.equal(await dialogOpen(w), false);
    assert.deepEqual((await w.calls()).slice(3), [
      { name: 'save_settings', args: { settings: expected } },
      { name: 'set_always_on_top', args: { enabled: false } },
    ]);
    const stored = await w.page.evaluate((key) => localStorage.getItem(key), SETTINGS_KEY);
    assert.equal(stored, JSON.stringify({
      workStart: '08:30', workEnd: '17:30', lunchStart: '12:00', lunchEnd: '13:00', workDays: [1, 2, 3, 4, 5],
      timerFocusMinutes: 25, timerBreakMinutes: 5, alwaysOnTop: false, tone: 'spicy', theme: 'default',
    }));
    assert.equal(await w.text('countdownText'), '07:30:00');
    const pool = [...MESSAGES.working, '월급은 멀고 퇴근은 더디지만, 아무튼 버팁니다.', '도망치지 않은 것만으로도 조직 기여입니다.'];
    const picked = await w.text('messageText');
    assert.ok(pool.includes(picked) && picked !== message, picked);

    await w.page.click('#openSettings');
    assert.deepEqual(await formValues(w), {
      workStart: '08:30', workEnd: '17:30', lunchStart: '12:00', lunchEnd: '13:00', tone: 'spicy', alwaysOnTop: false,
    });
  });

  test('a failed native save is told as not saved, and the settings wait in local storage for a later write', async (t) => {
    const cases = [
      ['kept in local storage', undefined, NOTICES.settingsNotSaved],
      ['lost at a restart when local storage refuses them too', quotaExceeded, NOTICES.settingsLost],
    ];
    for (const [what, initScript, notice] of cases) {
      const w = await widget(t, { initScript, failures: { save_settings: 'Access is denied. (os error 5)', set_always_on_top: 'runtime error' } });
      await w.page.click('#openSettings');
      await w.page.fill('input[name=workEnd]', '19:30');
      await w.page.click('#saveSettings');
      await waitForText(w, 'toast', notice);
      assert.equal((await w.toast()).error, true, what);
      assert.equal(await dialogOpen(w), false, what);
      assert.deepEqual((await callNames(w)).slice(3), ['save_settings', 'set_always_on_top'], what);
      if (!initScript) {
        assert.equal((await localEntry(w, SETTINGS_KEY)).workEnd, '19:30');
        assert.equal(await localEntry(w, `${SETTINGS_KEY}-pending`), true);
      }
    }
  });

  test('Enter in a field saves the edits instead of closing the dialog', async (t) => {
    const w = await widget(t);
    await w.page.click('#openSettings');
    await w.page.fill('input[name=workEnd]', '17:00');
    await w.page.press('input[name=workEnd]', 'Enter');
    await waitForText(w, 'toast', NOTICES.settingsSaved);
    assert.equal(await dialogOpen(w), false);
    const [save] = (await w.calls()).slice(3);
    assert.equal(save.name, 'save_settings');
    assert.equal(save.args.settings.workEnd, '17:00');
  });

  test('cancelling by either button or Escape closes the dialog and changes nothing', async (t) => {
    const w = await widget(t);
    const message = await w.text('messageText');
    for (const cancel of ['#settingsForm header button', '#settingsForm menu button[value=cancel]', 'Escape']) {
      await w.page.click('#openSettings');
      await w.page.fill('input[name=workEnd]', '20:00');
      await w.page.selectOption('select[name=tone]', 'spicy');
      if (cancel === 'Escape') await w.page.keyboard.press('Escape');
      else await w.page.click(cancel);
      assert.equal(await dialogOpen(w), false, cancel);
    }
    await w.page.click('#openSettings');
    assert.deepEqual(await formValues(w), {
      workStart: '09:00', workEnd: '18:00', lunchStart: '12:00', lunchEnd: '13:00', tone: 'soft', alwaysOnTop: true,
    });
    assert.deepEqual(await callNames(w), ['load_settings', 'load_daily_stats', 'save_daily_stats']);
    assert.equal((await w.toast()).hidden, true);
    assert.equal(await w.text('messageText'), message);
    assert.equal(await w.text('countdownText'), '08:00:00');
  });

  test('values the controls cannot hold show empty; saving stores soft, a boolean and the kept time', async (t) => {
    const w = await widget(t, { answers: { load_settings: { tone: 'bitter', alwaysOnTop: 1, lunchStart: '11:5' } } });
    await w.page.click('#openSettings');
    assert.deepEqual(await formValues(w), {
      workStart: '09:00', workEnd: '18:00', lunchStart: '', lunchEnd: '13:00', tone: '', alwaysOnTop: true,
    });
    await w.page.click('#saveSettings');
    await waitForText(w, 'toast', NOTICES.settingsSaved);
    const [save, onTop] = (await w.calls()).slice(3);
    assert.deepEqual(
      [save.args.settings.tone, save.args.settings.alwaysOnTop, save.args.settings.lunchStart],
      ['soft', true, '11:5'],
    );
    assert.deepEqual(onTop.args, { enabled: true });
  });
});

describe('settings dialog in the 360 by 560 window', () => {
  // Whether each of the dialog's parts lies inside the dialog, which lies inside the
  // viewport, with nothing drawn over its centre: what a person can see and click.
  const partsInView = (w) => w.page.evaluate(() => {
    const dialog = document.getElementById('settingsDialog');
    const frame = dialog.getBoundingClientRect();
    const inView = (element) => {
      const r = element.getBoundingClientRect();
      const inside = r.top >= frame.top && r.bottom <= frame.bottom && r.left >= frame.left && r.right <= frame.right;
      return inside && element.contains(document.elementFromPoint(r.x + r.width / 2, r.y + r.height / 2));
    };
    const form = document.getElementById('settingsForm');
    return {
      frame: frame.top >= 0 && frame.bottom <= innerHeight && frame.width === innerWidth - 24,
      scrolls: dialog.scrollHeight > dialog.clientHeight,
      heading: inView(form.querySelector('h2')),
      close: inView(form.querySelector('header button')),
      cancel: inView(form.querySelector('menu button[value=cancel]')),
      save: inView(document.getElementById('saveSettings')),
      focused: document.activeElement === dialog || form.contains(document.activeElement) && inView(document.activeElement),
    };
  });
  const scrollDialog = (w, to) => w.page.evaluate((top) => {
    const dialog = document.getElementById('settingsDialog');
    dialog.scrollTop = top === 'end' ? dialog.scrollHeight : top;
  }, to);

  const cases = [
    { state: 'as it opens', act: async () => {} },
    { state: 'scrolled to its end', act: (w) => scrollDialog(w, 'end') },
    { state: 'with the last field reached by Tab', act: async (w) => {
      await scrollDialog(w, 0);
      await w.page.focus('select[name=tone]');
      await w.page.keyboard.press('Tab');
    } },
    { state: 'with the first field reached by Tab from the end', act: async (w) => {
      await scrollDialog(w, 'end');
      await w.page.focus('#settingsForm header button');
      await w.page.keyboard.press('Tab');
    } },
  ];

  test('keeps its heading, its buttons and the focused field in view while the fields scroll', async (t) => {
    const w = await widget(t);
    await w.page.evaluate(() => document.fonts.ready);
    await w.page.click('#openSettings');
    for (const { state, act } of cases) {
      await act(w);
      assert.deepEqual(await partsInView(w), {
        frame: true, scrolls: true, heading: true, close: true, cancel: true, save: true, focused: true,
      }, state);
    }
  });

  test('a click where 저장 shows as the dialog opens saves the settings', async (t) => {
    const w = await widget(t);
    await w.page.evaluate(() => document.fonts.ready);
    await w.page.click('#openSettings');
    assert.equal((await partsInView(w)).save, true);
    const { x, y, width, height } = await w.page.evaluate(() => document.getElementById('saveSettings').getBoundingClientRect().toJSON());
    await w.page.mouse.click(x + width / 2, y + height / 2); // where it shows: no scrolling first
    await waitForText(w, 'toast', NOTICES.settingsSaved);
    assert.deepEqual((await callNames(w)).slice(3), ['save_settings', 'set_always_on_top']);
  });
});

describe('page width with a scrollbar that takes room', () => {
  let scrollingBrowser;
  before(async () => {
    scrollingBrowser = await launchBrowser({ scrollbars: true });
  });
  after(() => scrollingBrowser?.close());

  for (const width of [WIDTH, 340]) {
    test(`a running session at ${width}px wide scrolls the page down but not sideways`, async (t) => {
      const w = await openWidget(scrollingBrowser, server.url, { time: FRIDAY_10 });
      t.after(() => w.context.close());
      await w.page.setViewportSize({ width, height: HEIGHT });
      await w.page.addStyleTag({ content: '::-webkit-scrollbar { width: 15px; height: 15px; }' });
      await w.started();
      await w.page.click('[data-focus="25"]');
      await w.page.waitForSelector('#timerPanel', { state: 'visible' });
      const page = await w.page.evaluate(() => {
        const root = document.documentElement;
        return {
          scrollbarTakesRoom: root.clientWidth < innerWidth,
          scrollsDown: root.scrollHeight > root.clientHeight,
          scrollWidth: root.scrollWidth,
          clientWidth: root.clientWidth,
          settingsButtonRight: document.getElementById('openSettings').getBoundingClientRect().right,
        };
      });
      assert.ok(page.scrollbarTakesRoom && page.scrollsDown, JSON.stringify(page));
      assert.ok(page.scrollWidth <= page.clientWidth, JSON.stringify(page));
      assert.ok(page.settingsButtonRight <= page.clientWidth, JSON.stringify(page));
    });
  }
});

describe('widget screenshot', () => {
  test('is saved at 360 by 560 with a session running', async (t) => {
    const w = await widget(t, {
      time: at('2025-03-14T15:00:00'),
      answers: { load_daily_stats: todayRecord({ focusSessionsCompleted: 3, focusMinutes: 100 }) },
    });
    await w.page.evaluate(() => document.fonts.ready);
    await w.page.click('[data-focus="25"]');
    await w.page.clock.runFor(83_000);
    await mkdir(new URL('../../test-artifacts/', import.meta.url), { recursive: true });
    const image = await w.page.screenshot({ path: SCREENSHOT });
    assert.deepEqual([image.readUInt32BE(16), image.readUInt32BE(20)], [WIDTH, HEIGHT]);
  });
});
