// The page document and its style sheets in headless Chromium, with the
// page's script modules kept out so that only the document itself is tested.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { get } from 'node:http';
import { mkdir } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { startPageServer } from './page-server.mjs';
import { launchBrowser } from './browser.mjs';

const WIDTH = 360;
const HEIGHT = 560;
const FONT_PATH = '/assets/NotoSansKR-VF-v1.ttf';
const SCREENSHOT = fileURLToPath(new URL('../../test-artifacts/page-chromium.png', import.meta.url));

const IDS = [
  'openSettings', 'phaseLabel', 'countdownText', 'progressBar', 'progressText', 'messageText',
  'saveReport', 'toast', 'timerPanel', 'timerText', 'timerStatus', 'pauseTimer', 'resetTimer',
  'sessionCount', 'focusMinutes', 'todayTitle', 'settingsDialog', 'settingsForm', 'saveSettings',
];

const INITIAL_TEXTS = {
  openSettings: '⚙',
  phaseLabel: '오늘의 살이',
  countdownText: '--:--:--',
  progressBar: '',
  progressText: '살이율 계산 중',
  messageText: '커피가 아니면 설명이 안 되는 시간대입니다.',
  saveReport: '리포트 저장',
  toast: '저장되었습니다.',
  timerText: '25:00',
  timerStatus: '인간다운 척 준비 중',
  pauseTimer: '잠깐 멈춤',
  resetTimer: '탈주 미수',
  sessionCount: '0',
  focusMinutes: '0분',
  todayTitle: '대기 중',
  saveSettings: '저장',
};

let server;
let browser;
let page;

before(async () => {
  server = await startPageServer();
  browser = await launchBrowser();
  page = await browser.newPage({ viewport: { width: WIDTH, height: HEIGHT } });
  await page.route('**/src/**', (route) => route.abort());
});

after(async () => {
  await browser?.close();
  await server?.close();
});

async function openPage() {
  await page.setViewportSize({ width: WIDTH, height: HEIGHT });
  await page.goto(server.url);
  await page.evaluate(() => document.fonts.ready);
}

function fetchRaw(requestPath) {
  const { port } = new URL(server.url);
  return new Promise((resolve, reject) => {
    get({ host: '127.0.0.1', port, path: requestPath }, (response) => {
      const chunks = [];
      response.on('data', (chunk) => chunks.push(chunk));
      response.on('end', () => resolve({ headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject);
  });
}

describe('page server', () => {
  test('answers paths with the keys, fallbacks and content types of the asset scheme', async () => {
    const documentBytes = (await fetchRaw('/index.html')).body;
    const styleBytes = (await fetchRaw('/styles/base.css')).body;
    const cases = [
      ['/', documentBytes, 'text/html'],
      ['/index', documentBytes, 'text/html'],
      ['/styles/base.css/', styleBytes, 'text/css'],
      ['/styles/base%2Ecss', styleBytes, 'text/css'],
      ['/styles\\base.css', styleBytes, 'text/css'],
      ['//styles//base.css', styleBytes, 'text/css'],
      ['/Styles/base.css', documentBytes, 'text/html'],
      ['/settings', documentBytes, 'text/html'],
      ['/src/not-a-module.js', documentBytes, 'text/html'],
      ['/../package.json', documentBytes, 'text/html'],
    ];
    for (const [requestPath, body, type] of cases) {
      const response = await fetchRaw(requestPath);
      assert.equal(response.headers['content-type'], type, requestPath);
      assert.ok(response.body.equals(body), requestPath);
      assert.equal(response.headers['content-security-policy'], undefined, requestPath);
    }
    const font = await fetchRaw(FONT_PATH);
    assert.equal(font.headers['content-type'], 'application/font-sfnt');
    assert.equal(font.body.readUInt32BE(0), 0x00010000);
  });
});

describe('page document', () => {
  before(openPage);

  test('has the head in order and every id exactly once', async () => {
    const head = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      charset: document.characterSet,
      title: document.title,
      viewport: document.querySelector('meta[name=viewport]').content,
      description: document.querySelector('meta[name=description]').content,
      sheets: [...document.querySelectorAll('link[rel=stylesheet]')].map((l) => l.getAttribute('href')),
      loadedSheets: [...document.styleSheets].map((s) => new URL(s.href).pathname),
      script: [...document.querySelectorAll('script')].map((s) => [s.type, s.getAttribute('src')]),
      lastChild: document.body.lastElementChild.tagName,
    }));
    assert.deepEqual(head, {
      lang: 'ko',
      charset: 'UTF-8',
      title: '꼬닥시계 — 꼬닥살이.exe',
      viewport: 'width=device-width,initial-scale=1',
      description: '퇴근까지 남은 시간을 꼬닥게 세어주고 오늘도 버틴 인증서를 저장하는 데스크톱 생존 타이머.',
      sheets: ['styles/base.css', 'styles/window.css', 'styles/themes.css'],
      loadedSheets: ['/styles/base.css', '/styles/window.css', '/styles/themes.css'],
      script: [['module', 'src/main.js']],
      lastChild: 'SCRIPT',
    });

    const counts = await page.evaluate(
      (ids) => ids.map((id) => document.querySelectorAll(`[id="${id}"]`).length),
      IDS,
    );
    assert.deepEqual(counts, IDS.map(() => 1));
    const allIds = await page.evaluate(() => [...document.querySelectorAll('[id]')].map((e) => e.id));
    assert.deepEqual([...allIds].sort(), [...IDS].sort());
  });

  test('shows the initial texts, with the notice and timer panel hidden and the dialog closed', async () => {
    const texts = await page.evaluate(
      (ids) => Object.fromEntries(ids.map((id) => [id, document.getElementById(id).textContent])),
      Object.keys(INITIAL_TEXTS),
    );
    assert.deepEqual(texts, INITIAL_TEXTS);

    const rest = await page.evaluate(() => ({
      topbar: [...document.querySelectorAll('.topbar .eyebrow, .topbar h1')].map((e) => e.textContent),
      settingsLabel: document.getElementById('openSettings').getAttribute('aria-label'),
      focusButtons: [...document.querySelectorAll('[data-focus]')].map((b) => [b.dataset.focus, b.textContent]),
      captions: [...document.querySelectorAll('.stats-row small')].map((e) => e.textContent),
      hidden: ['toast', 'timerPanel'].map((id) => document.getElementById(id).hidden),
      live: ['.hero-card', '#toast'].map((s) => document.querySelector(s).getAttribute('aria-live')),
      toastRole: document.getElementById('toast').getAttribute('role'),
      progressLabel: document.querySelector('.progress-wrap').getAttribute('aria-label'),
      dialogOpen: document.getElementById('settingsDialog').open,
      progressWidth: document.getElementById('progressBar').getBoundingClientRect().width,
    }));
    assert.deepEqual(rest, {
      topbar: ['도롱상회 생존관리청', '꼬닥시계'],
      settingsLabel: '설정 열기',
      focusButtons: [['25', '25분 살이'], ['50', '50분 긴 살이']],
      captions: ['집중 성공', '인간 모드', '오늘 칭호'],
      hidden: [true, true],
      live: ['polite', 'polite'],
      toastRole: 'status',
      progressLabel: '오늘의 살이율',
      dialogOpen: false,
      progressWidth: 0,
    });
  });

  test('hidden takes the notice and the timer panel out of the column', async () => {
    for (const id of ['toast', 'timerPanel']) {
      const layout = await page.evaluate((id) => {
        const element = document.getElementById(id);
        const statsTop = () => document.querySelector('.stats-row').getBoundingClientRect().top;
        const hiddenTop = statsTop();
        const hiddenDisplay = getComputedStyle(element).display;
        element.hidden = false;
        const shownTop = statsTop();
        const shownHeight = element.getBoundingClientRect().height;
        element.hidden = true;
        return { hiddenDisplay, hiddenTop, shownTop, shownHeight, restoredTop: statsTop() };
      }, id);
      assert.equal(layout.hiddenDisplay, 'none', id);
      assert.ok(layout.shownHeight > 0, id);
      assert.ok(Math.abs(layout.shownTop - layout.hiddenTop - (layout.shownHeight + 12)) < 0.01, id);
      assert.equal(layout.restoredTop, layout.hiddenTop, id);
    }
  });

  test('uses the compact layout at 340px and below only', async () => {
    const cases = [
      [341, { padding: '16px', countdown: '46px', message: '17px', actionColumns: 2, statsColumns: 3 }],
      [340, { padding: '12px', countdown: '38px', message: '15px', actionColumns: 1, statsColumns: 2 }],
    ];
    try {
      for (const [width, expected] of cases) {
        await page.setViewportSize({ width, height: HEIGHT });
        const layout = await page.evaluate(() => {
          const columnsOf = (selector) =>
            new Set([...document.querySelectorAll(selector)].map((e) => e.getBoundingClientRect().left)).size;
          const stats = [...document.querySelectorAll('.stats-row > div')].map((e) => e.getBoundingClientRect());
          const row = document.querySelector('.stats-row').getBoundingClientRect();
          return {
            padding: getComputedStyle(document.querySelector('.app-shell')).paddingLeft,
            countdown: getComputedStyle(document.getElementById('countdownText')).fontSize,
            message: getComputedStyle(document.getElementById('messageText')).fontSize,
            actionColumns: columnsOf('[data-focus]'),
            statsColumns: columnsOf('.stats-row > div'),
            lastStatFillsRow: Math.abs(stats[2].width - row.width) < 0.5,
          };
        });
        assert.deepEqual(layout, { ...expected, lastStatFillsRow: expected.statsColumns === 2 }, `${width}px`);
      }
    } finally {
      await page.setViewportSize({ width: WIDTH, height: HEIGHT });
    }
  });

  test('opens the settings dialog as a modal with its six controls', async () => {
    const dialog = await page.evaluate(() => {
      const element = document.getElementById('settingsDialog');
      element.showModal();
      const form = document.getElementById('settingsForm');
      const controls = [...form.elements].filter((c) => c.name).map((c) => ({
        name: c.name,
        kind: c.type,
        required: c.required,
        caption: [...c.closest('label').childNodes]
          .filter((n) => n.nodeType === Node.TEXT_NODE)
          .map((n) => n.textContent)
          .join('')
          .trim(),
      }));
      return {
        modal: element.matches(':modal'),
        method: form.method,
        heading: form.querySelector('header h2').textContent,
        cancelButtons: [...form.querySelectorAll('button[value=cancel]')].map((b) => b.textContent),
        options: [...form.elements.tone.options].map((o) => [o.value, o.textContent]),
        tone: form.elements.tone.value,
        checkBoxFirst: form.querySelector('label.check').firstElementChild === form.elements.alwaysOnTop,
        width: element.getBoundingClientRect().width,
        controls,
      };
    });
    assert.deepEqual(dialog, {
      modal: true,
      method: 'dialog',
      heading: '설정',
      cancelButtons: ['×', '취소'],
      options: [['soft', '순한맛'], ['spicy', '매운맛']],
      tone: 'soft',
      checkBoxFirst: true,
      width: WIDTH - 24,
      controls: [
        { name: 'workStart', kind: 'time', required: true, caption: '출근 시간' },
        { name: 'workEnd', kind: 'time', required: true, caption: '퇴근 시간' },
        { name: 'lunchStart', kind: 'time', required: false, caption: '점심 시작' },
        { name: 'lunchEnd', kind: 'time', required: false, caption: '점심 종료' },
        { name: 'tone', kind: 'select-one', required: false, caption: '멘트 톤' },
        { name: 'alwaysOnTop', kind: 'checkbox', required: false, caption: '항상 위에 두기' },
      ],
    });
  });

  test('refuses to submit with an empty time field, yet closes on cancel', async () => {
    await page.evaluate(() => {
      const dialog = document.getElementById('settingsDialog');
      if (!dialog.open) dialog.showModal();
    });
    await page.click('#saveSettings');
    assert.equal(await page.evaluate(() => document.getElementById('settingsDialog').open), true);
    await page.click('#settingsForm menu button[value=cancel]');
    assert.equal(await page.evaluate(() => document.getElementById('settingsDialog').open), false);
  });
});

describe('page font', () => {
  before(openPage);

  test('loads BrellocSans from the font asset', async () => {
    const fontResponse = page.waitForResponse((r) => new URL(r.url()).pathname === FONT_PATH);
    await page.reload();
    const response = await fontResponse;
    assert.equal(response.headers()['content-type'], 'application/font-sfnt');
    const faces = await page.evaluate(async () => {
      await document.fonts.load('850 16px BrellocSans', '꼬닥');
      return [...document.fonts].map((f) => [f.family.replace(/"/g, ''), f.weight, f.status]);
    });
    assert.deepEqual(faces, [['BrellocSans', '100 900', 'loaded']]);
  });

  test('draws every Hangul syllable of the page heavier at 700, 750, 850 and 900, and 950 as 900', async () => {
    const results = await page.evaluate(async () => {
      const pageText = [
        document.title,
        document.documentElement.textContent,
        ...[...document.querySelectorAll('[aria-label]')].map((e) => e.getAttribute('aria-label')),
      ].join('');
      const syllables = [...new Set(pageText.match(/[\uAC00-\uD7A3]/g))];
      await document.fonts.load('900 16px BrellocSans', syllables.join(''));

      const canvas = new OffscreenCanvas(80, 80);
      const context = canvas.getContext('2d', { willReadFrequently: true });
      const draw = (text, weight) => {
        context.clearRect(0, 0, 80, 80);
        // A font that the canvas refuses would leave the previous one in force.
        context.font = '10px serif';
        context.font = `${weight} 64px BrellocSans`;
        context.fillText(text, 8, 68);
        return context.getImageData(0, 0, 80, 80).data;
      };
      const ink = (pixels) => pixels.reduce((sum, value, i) => (i % 4 === 3 ? sum + value : sum), 0);
      const same = (a, b) => a.every((value, i) => value === b[i]);
      return syllables.map((syllable) => {
        const heaviest = draw(syllable, 900);
        return {
          syllable,
          inks: [700, 750, 850, 900].map((weight) => ink(draw(syllable, weight))),
          clamped: same(draw(syllable, 950), heaviest),
        };
      });
    });
    assert.ok(results.length > 50, `only ${results.length} syllables found`);
    for (const { syllable, inks, clamped } of results) {
      assert.ok(inks.every((value, i) => i === 0 || value > inks[i - 1]), `${syllable}: ${inks}`);
      assert.ok(clamped, `${syllable} at 950 differs from 900`);
    }
  });
});

describe('page screenshot', () => {
  before(openPage);

  test('is saved at 360 by 560', async () => {
    await mkdir(new URL('../../test-artifacts/', import.meta.url), { recursive: true });
    const image = await page.screenshot({ path: SCREENSHOT });
    assert.equal(image.readUInt32BE(16), WIDTH);
    assert.equal(image.readUInt32BE(20), HEIGHT);
  });
});
