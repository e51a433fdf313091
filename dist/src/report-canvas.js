import { pickTitle } from "./messages.js";

const WIDTH = 1200;
const HEIGHT = 1600;
const CENTER_X = 600;

const PAPER = "#fff8e9";
const INK = "#2a2118";
const MUTED = "#7d6f5f";
const GOLD = "#d29b36";
const GLOW = "#ffd86f";
const GLOW_CLEAR = "rgba(255,216,111,0)";
const STAMP = "#dd5145";

const font = (weight, size) => `${weight} ${size}px BrellocSans, Malgun Gothic, sans-serif`;

// Resolves with the day's certificate as a PNG data URL.
export async function makeReportPng({ state, stats }) {
  await fontsReady();
  const canvas = document.createElement("canvas");
  canvas.width = WIDTH;
  canvas.height = HEIGHT;
  const ctx = canvas.getContext("2d");

  drawBackground(ctx);
  drawHeader(ctx);
  drawDay(ctx, state);
  drawStat(ctx, 250, 820, "집중 성공", `${stats.focusSessionsCompleted || 0}회`);
  drawStat(ctx, 600, 820, "인간 모드", `${stats.focusMinutes || 0}분`);
  drawStat(ctx, 950, 820, "오늘 칭호", pickTitle(stats));
  setText(ctx, font(800, 40), INK, "center");
  wrapText(ctx, "업무 효율은 미지수지만 생존에는 성공했습니다.", CENTER_X, 1090, 760, 56);
  drawStamp(ctx);
  drawFooter(ctx, stats);

  return canvas.toDataURL("image/png");
}

// Without the embedded face loaded, the canvas would draw in a fallback one.
async function fontsReady() {
  try {
    await document.fonts?.ready;
  } catch {
    // Drawing in a fallback face beats not drawing at all.
  }
}

function drawBackground(ctx) {
  ctx.fillStyle = PAPER;
  ctx.fillRect(0, 0, WIDTH, HEIGHT);

  const glow = ctx.createRadialGradient(960, 120, 20, 960, 120, 520);
  glow.addColorStop(0, GLOW);
  glow.addColorStop(1, GLOW_CLEAR);
  ctx.fillStyle = glow;
  ctx.fillRect(0, 0, WIDTH, HEIGHT);

  roundRect(ctx, 90, 90, 1020, 1420, 42);
  ctx.strokeStyle = INK;
  ctx.lineWidth = 10;
  ctx.stroke();

  roundRect(ctx, 125, 125, 950, 1350, 30);
  ctx.strokeStyle = GOLD;
  ctx.lineWidth = 4;
  ctx.stroke();
}

function drawHeader(ctx) {
  setText(ctx, font(900, 64), INK, "center");
  ctx.fillText("오늘도 버틴 인증서", CENTER_X, 250);
  setText(ctx, font(700, 28), MUTED, "center");
  ctx.fillText("도롱상회 생존관리청 발급", CENTER_X, 305);
}

// The headline is one line on purpose: the long before-work sentence runs off both edges.
function drawDay(ctx, state) {
  const headline = state.countdownText === "퇴근!" ? "퇴근 성공" : state.progressText;
  setText(ctx, font(900, 108), INK, "center");
  ctx.fillText(headline, CENTER_X, 500);

  setText(ctx, font(700, 38), INK, "center");
  wrapText(ctx, state.message || "꼬닥하지만 대단했습니다.", CENTER_X, 610, 820, 54);
}

function drawStat(ctx, x, y, label, value) {
  setText(ctx, font(800, 28), MUTED, "center");
  ctx.fillText(label, x, y);
  setText(ctx, font(900, 44), INK, "center");
  wrapText(ctx, value, x, y + 62, 270, 52);
}

function drawStamp(ctx) {
  ctx.save();
  ctx.translate(835, 1210);
  ctx.rotate(-0.14);
  ctx.beginPath();
  ctx.arc(0, 0, 110, 0, Math.PI * 2);
  ctx.strokeStyle = STAMP;
  ctx.lineWidth = 8;
  ctx.stroke();
  setText(ctx, font(900, 34), STAMP, "center");
  ctx.fillText("꼬닥", 0, -10);
  ctx.fillText("통과", 0, 34);
  ctx.restore();
}

function drawFooter(ctx, stats) {
  setText(ctx, font(700, 28), MUTED, "left");
  ctx.fillText(`발급일: ${stats.date}`, 170, 1340);
  ctx.fillText("서버 저장 없음 · 내 PC에서만 꼬닥게 기록됨", 170, 1390);
}

function setText(ctx, fontText, colour, align) {
  ctx.font = fontText;
  ctx.fillStyle = colour;
  ctx.textAlign = align;
}

function roundRect(ctx, x, y, w, h, r) {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

// Greedy wrapping by code points, not by words; a blank may begin a line.
function wrapText(ctx, text, x, y, maxWidth, lineHeight) {
  let line = "";
  let baseline = y;
  for (const character of text) {
    if (line && ctx.measureText(line + character).width > maxWidth) {
      ctx.fillText(line, x, baseline);
      line = character;
      baseline += lineHeight;
    } else {
      line += character;
    }
  }
  if (line) ctx.fillText(line, x, baseline);
}
