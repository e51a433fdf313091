// The certificate drawing in headless Chromium, on the served page.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdir, writeFile } from 'node:fs/promises';
import { fileURLToPath } from 'node:url';
import { startPageServer } from './page-server.mjs';
import { launchBrowser } from './browser.mjs';
import { at, openWidget } from './widget.mjs';

const ARTIFACT = fileURLToPath(new URL('../../test-artifacts/certificate.png', import.meta.url));
const FAMILY = 'BrellocSans, Malgun Gothic, sans-serif';
const INK = '#2a2118';
const MUTED = '#7d6f5f';
const STAMP = '#dd5145';
const CLOSING = '업무 효율은 미지수지만 생존에는 성공했습니다.';

const WORKING_STATE = { phase: 'afternoon', countdownText: '03:00:00', progress: 2 / 3, progressText: '살이율 67%' };
const DONE_STATE = { phase: 'done', countdownText: '퇴근!', progress: 1, progressText: '살이율 100% · 오늘도 형태를 유지했습니다.' };
const BEFORE_STATE = { phase: 'before', countdownText: '01:00:00', progress: 0, progressText: '출근까지 남은 시간입니다. 평화를 기억하세요.' };
const stats = (extra = {}) => ({ date: '2025-03-14', focusSessionsCompleted: 1, focusMinutes: 25, reportSaved: false, ...extra });

let server;
let browser;
let page;

before(async () => {
  server = await startPageServer();
  browser = await launchBrowser();
  ({ page } = await openWidget(browser, server.url, { time: at('2025-03-14T15:00:00') }));
  await page.evaluate(() => document.fonts.ready);
});

after(async () => {
  await browser?.close();
  await server?.close();
});

const makeReport = (input) =>
  page.evaluate(async (record) => (await import('/src/report-canvas.js')).makeReportPng(record), input);

// Every text the drawing puts on the canvas, with the state it was drawn in,
// and for each text the width of the text itself in that font.
// With `unitWidth`, every UTF-16 code unit measures that wide, so that line
// breaks fall where the test says.
function drawnTexts(input, unitWidth) {
  return page.evaluate(async ([record, unit]) => {
    const { makeReportPng } = await import('/src/report-canvas.js');
    const proto = CanvasRenderingContext2D.prototype;
    const { fillText, measureText } = proto;
    if (unit) proto.measureText = (text) => ({ width: text.length * unit });
    const fontProperty = Object.getOwnPropertyDescriptor(proto, 'font');
    // The canvas reports its font in a normal form; keep the text as it was set.
    const fontsSet = new WeakMap();
    const texts = [];
    Object.defineProperty(proto, 'font', {
      ...fontProperty,
      set(value) {
        fontsSet.set(this, value);
        fontProperty.set.call(this, value);
      },
    });
    proto.fillText = function (text, x, y) {
      const { a, b, e, f } = this.getTransform();
      texts.push({ text, x, y, font: fontsSet.get(this), canvasFont: this.font, colour: this.fillStyle, align: this.textAlign,
        baseline: this.textBaseline, transform: [a, b, e, f], width: this.measureText(text).width });
      return fillText.apply(this, arguments);
    };
    try {
      await makeReportPng(record);
    } finally {
      Object.assign(proto, { fillText, measureText });
      Object.defineProperty(proto, 'font', fontProperty);
    }
    return texts;
  }, [input, unitWidth]);
}

// The width of a text in a font, as the canvas measures it.
const measure = (font, text) =>
  page.evaluate(([f, t]) => {
    const context = document.createElement('canvas').getContext('2d');
    context.font = f;
    return context.measureText(t).width;
  }, [font, text]);

// Checks that the lines drawn from `firstY` down, `lineHeight` apart, are the
// greedy character-wise wrapping of `text` within `maxWidth`; returns them.
async function assertWrapped(texts, { text, x, firstY, lineHeight, maxWidth, font }) {
  const lines = [];
  for (let y = firstY; ; y += lineHeight) {
    const line = texts.find((drawn) => drawn.x === x && drawn.y === y);
    if (!line) break;
    assert.equal(line.font, font, line.text);
    lines.push(line.text);
  }
  assert.equal(lines.join(''), text);
  for (const [index, line] of lines.entries()) {
    assert.ok(line.isWellFormed(), `${line} splits a character`);
    assert.ok((await measure(font, line)) <= maxWidth || [...line].length === 1, `${line} is too wide`);
    const next = lines[index + 1];
    if (next) assert.ok((await measure(font, line + [...next][0])) > maxWidth, `${line} could take ${[...next][0]}`);
  }
  return lines;
}

async function pixels(dataUrl, points) {
  return page.evaluate(async ([url, at]) => {
    const bitmap = await createImageBitmap(await (await fetch(url)).blob());
    const context = new OffscreenCanvas(bitmap.width, bitmap.height).getContext('2d');
    context.drawImage(bitmap, 0, 0);
    return at.map(([x, y]) => [...context.getImageData(x, y, 1, 1).data]);
  }, [dataUrl, points]);
}

const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16)).concat(255);
const near = (actual, expected, tolerance = 2) => actual.every((value, i) => Math.abs(value - expected[i]) <= tolerance);

describe('certificate image', () => {
  test('is a PNG data URL of 1200 by 1600 with the background, glow, frames and stamp in place', async () => {
    const dataUrl = await makeReport({ state: DONE_STATE, stats: stats({ focusSessionsCompleted: 4, focusMinutes: 100 }) });
    const [header, payload] = dataUrl.split(',');
    assert.equal(header, 'data:image/png;base64');
    const png = Buffer.from(payload, 'base64');
    assert.equal(png.toString('base64'), payload);
    assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
    assert.equal(png.subarray(12, 16).toString('latin1'), 'IHDR');
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1200, 1600]);
    await mkdir(new URL('../../test-artifacts/', import.meta.url), { recursive: true });
    await writeFile(ARTIFACT, png);

    const samples = [
      ['background below the frames', [30, 1570], '#fff8e9'],
      ['background between the frames', [108, 800], '#fff8e9'],
      ['glow centre', [960, 120], '#ffd86f'],
      ['outer frame, left', [90, 800], INK],
      ['outer frame, right', [1110, 800], INK],
      ['outer frame, top', [600, 90], INK],
      ['outer frame, bottom', [600, 1510], INK],
      ['inner frame, left', [125, 800], '#d29b36'],
      ['inner frame, bottom', [600, 1475], '#d29b36'],
      ['stamp ring, right', [945, 1210], STAMP],
      ['stamp ring, left', [725, 1210], STAMP],
      ['inside the stamp ring, clear of its text', [760, 1210], '#fff8e9'],
    ];
    const found = await pixels(dataUrl, samples.map(([, point]) => point));
    for (const [index, [name, , hex]] of samples.entries()) {
      assert.ok(near(found[index], rgb(hex)), `${name}: ${found[index]} is not ${hex}`);
    }

    // Square corners would cover these points; the rounded ones pass inside them.
    const corners = [
      ...[[93, 93], [1107, 93], [1107, 1507], [93, 1507]].map((point) => [point, INK]),
      ...[[126, 126], [1074, 126], [1074, 1474], [126, 1474]].map((point) => [point, '#d29b36']),
    ];
    const cornerPixels = await pixels(dataUrl, corners.map(([point]) => point));
    for (const [index, [point, frame]] of corners.entries()) {
      assert.ok(!near(cornerPixels[index], rgb(frame), 60), `corner ${point}: ${cornerPixels[index]} is frame colour`);
    }
  });

  test('draws every text with the font, colour, alignment and position of the layout', async () => {
    const texts = await drawnTexts({ state: WORKING_STATE, stats: stats() });
    const pick = ({ text, x, y, font, colour, align }) => ({ text, x, y, font, colour, align });
    const single = texts.filter((drawn) => drawn.y !== 1146 && drawn.y !== 1090).map(pick);
    const font = (weight, size) => `${weight} ${size}px ${FAMILY}`;
    assert.deepEqual(single, [
      { text: '오늘도 버틴 인증서', x: 600, y: 250, font: font(900, 64), colour: INK, align: 'center' },
      { text: '도롱상회 생존관리청 발급', x: 600, y: 305, font: font(700, 28), colour: MUTED, align: 'center' },
      { text: '살이율 67%', x: 600, y: 500, font: font(900, 108), colour: INK, align: 'center' },
      { text: '꼬닥하지만 대단했습니다.', x: 600, y: 610, font: font(700, 38), colour: INK, align: 'center' },
      { text: '집중 성공', x: 250, y: 820, font: font(800, 28), colour: MUTED, align: 'center' },
      { text: '1회', x: 250, y: 882, font: font(900, 44), colour: INK, align: 'center' },
      { text: '인간 모드', x: 600, y: 820, font: font(800, 28), colour: MUTED, align: 'center' },
      { text: '25분', x: 600, y: 882, font: font(900, 44), colour: INK, align: 'center' },
      { text: '오늘 칭호', x: 950, y: 820, font: font(800, 28), colour: MUTED, align: 'center' },
      { text: '무표정 고수', x: 950, y: 882, font: font(900, 44), colour: INK, align: 'center' },
      { text: '꼬닥', x: 0, y: -10, font: font(900, 34), colour: STAMP, align: 'center' },
      { text: '통과', x: 0, y: 34, font: font(900, 34), colour: STAMP, align: 'center' },
      { text: '발급일: 2025-03-14', x: 170, y: 1340, font: font(700, 28), colour: MUTED, align: 'left' },
      { text: '서버 저장 없음 · 내 PC에서만 꼬닥게 기록됨', x: 170, y: 1390, font: font(700, 28), colour: MUTED, align: 'left' },
    ]);
    assert.ok(texts.every((drawn) => drawn.baseline === 'alphabetic'));
    // A font text that the canvas refused would leave the one before in force.
    for (const drawn of texts) {
      const [weight, size] = drawn.font.split(' ');
      assert.ok(drawn.canvasFont.startsWith(`${weight === '700' ? 'bold' : weight} ${size} BrellocSans,`), drawn.canvasFont);
    }

    // Only the stamp is moved and turned; nothing after it is.
    for (const drawn of texts) {
      const stamp = drawn.colour === STAMP;
      const [a, b, e, f] = stamp ? [Math.cos(-0.14), Math.sin(-0.14), 835, 1210] : [1, 0, 0, 0];
      assert.ok(Math.abs(drawn.transform[0] - a) < 1e-6 && Math.abs(drawn.transform[1] - b) < 1e-6, drawn.text);
      assert.deepEqual(drawn.transform.slice(2), [e, f], drawn.text);
    }

    const closing = await assertWrapped(texts, { text: CLOSING, x: 600, firstY: 1090, lineHeight: 56, maxWidth: 760, font: font(800, 40) });
    assert.equal(closing.length, 2);
  });

  test('headline, message and stats follow the day', async () => {
    const font = (weight, size) => `${weight} ${size}px ${FAMILY}`;
    const cases = [
      ['done', { state: DONE_STATE, stats: stats() }, '퇴근 성공', '꼬닥하지만 대단했습니다.', ['1회', '25분']],
      ['working', { state: WORKING_STATE, stats: stats() }, '살이율 67%', '꼬닥하지만 대단했습니다.', ['1회', '25분']],
      ['before work', { state: BEFORE_STATE, stats: stats() }, BEFORE_STATE.progressText, '꼬닥하지만 대단했습니다.', ['1회', '25분']],
      ['empty message', { state: { ...WORKING_STATE, message: '' }, stats: stats() }, '살이율 67%', '꼬닥하지만 대단했습니다.', ['1회', '25분']],
      ['missing counts', { state: WORKING_STATE, stats: { date: '2025-03-14' } }, '살이율 67%', '꼬닥하지만 대단했습니다.', ['0회', '0분']],
      ['zero counts', { state: WORKING_STATE, stats: stats({ focusSessionsCompleted: 0, focusMinutes: 0 }) }, '살이율 67%', '꼬닥하지만 대단했습니다.', ['0회', '0분']],
    ];
    for (const [name, input, headline, message, values] of cases) {
      const texts = await drawnTexts(input);
      assert.deepEqual(texts.filter((drawn) => drawn.y === 500).map((drawn) => drawn.text), [headline], name);
      assert.deepEqual(texts.filter((drawn) => drawn.y === 610).map((drawn) => drawn.text), [message], name);
      assert.deepEqual(texts.filter((drawn) => drawn.y === 882 && drawn.x !== 950).map((drawn) => drawn.text), values, name);
    }

    // The long before-work sentence stays one line, centred, running past both edges.
    const [sentence] = (await drawnTexts({ state: BEFORE_STATE, stats: stats() })).filter((drawn) => drawn.y === 500);
    assert.equal(sentence.font, font(900, 108));
    assert.ok(sentence.width > 1200, `${sentence.width}`);
  });

  test('wraps a long message, the title and any stat between characters, 52 px lower per line', async () => {
    const font = (weight, size) => `${weight} ${size}px ${FAMILY}`;
    const message = '오늘은 회의가 세 번이나 있었지만 어쨌든 살아남았고 커피도 세 잔만 마셨습니다';
    const cases = [
      [{ focusSessionsCompleted: 4 }, '인간 모드 우수자'],
      [{ focusSessionsCompleted: 0 }, '사회생활 생존자'],
      [{ focusSessionsCompleted: 2 }, '카페인 의존형 인간'],
    ];
    for (const [counts, title] of cases) {
      const texts = await drawnTexts({ state: { ...WORKING_STATE, message }, stats: stats(counts) });
      const titleLines = await assertWrapped(texts, { text: title, x: 950, firstY: 882, lineHeight: 52, maxWidth: 270, font: font(900, 44) });
      assert.ok(titleLines.length >= 2, titleLines.join('|'));
      const messageLines = await assertWrapped(texts, { text: message, x: 600, firstY: 610, lineHeight: 54, maxWidth: 820, font: font(700, 38) });
      assert.ok(messageLines.length >= 2, messageLines.join('|'));
    }

    const texts = await drawnTexts({ state: WORKING_STATE, stats: stats({ focusMinutes: 123_456_789_012 }) });
    await assertWrapped(texts, { text: '123456789012분', x: 600, firstY: 882, lineHeight: 52, maxWidth: 270, font: font(900, 44) });
  });

  test('breaks a line only when it would grow strictly wider than the limit, and never inside a character', async () => {
    // 20 px per UTF-16 unit against the message's limit of 820 px.
    const lines = async (message) =>
      (await drawnTexts({ state: { ...WORKING_STATE, message }, stats: stats() }, 20))
        .filter((drawn) => drawn.x === 600 && drawn.y >= 610 && drawn.y < 820)
        .map((drawn) => [drawn.y, drawn.text]);
    assert.deepEqual(await lines('가'.repeat(50)), [[610, '가'.repeat(41)], [664, '가'.repeat(9)]]);
    assert.deepEqual(await lines(' 가'.repeat(21)), [[610, ' 가'.repeat(20) + ' '], [664, '가']]);
    // A character outside the basic plane is two units wide here and counts once.
    assert.deepEqual(await lines('😀'.repeat(30)), [[610, '😀'.repeat(20)], [664, '😀'.repeat(10)]]);
  });

  test('waits for the page\'s fonts, and draws all the same when that wait fails', async () => {
    const outcome = await page.evaluate(async () => {
      const { makeReportPng } = await import('/src/report-canvas.js');
      const record = { state: { countdownText: '퇴근!', progressText: '' }, stats: { date: '2025-03-14' } };
      let release;
      const pending = new Promise((resolve) => { release = resolve; });
      Object.defineProperty(document.fonts, 'ready', { configurable: true, get: () => pending });
      let settled = false;
      const drawing = makeReportPng(record).then((url) => { settled = true; return url; });
      // A full task later; the page's timers are paused.
      await new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = resolve;
        channel.port2.postMessage(null);
      });
      const beforeRelease = settled;
      release(document.fonts);
      const waited = await drawing;

      Object.defineProperty(document.fonts, 'ready', { configurable: true, get: () => Promise.reject(new Error('no fonts')) });
      const afterFailure = await makeReportPng(record);
      delete document.fonts.ready;
      return { beforeRelease, waited: waited.slice(0, 22), afterFailure: afterFailure.slice(0, 22) };
    });
    assert.deepEqual(outcome, { beforeRelease: false, waited: 'data:image/png;base64,', afterFailure: 'data:image/png;base64,' });
  });
});
