import { afterEach, describe, test } from "node:test";
import assert from "node:assert/strict";

import { MESSAGES, TITLES, pickMessage, pickTitle } from "../../dist/src/messages.js";

const SPICY = [
  "월급은 멀고 퇴근은 더디지만, 아무튼 버팁니다.",
  "도망치지 않은 것만으로도 조직 기여입니다.",
];

const realRandom = Math.random;
afterEach(() => {
  Math.random = realRandom;
});

function pickWith(random, phase, tone) {
  Math.random = () => random;
  return pickMessage(phase, tone);
}

// The module remembers the message it gave out last; these leave it at a known one.
function leaveLastAt(phase, index) {
  pickWith(0, phase === "done" ? "before" : "done", "soft");
  pickWith((index + 0.5) / MESSAGES[phase].length, phase, "soft");
}
function leaveLastAtSpicy(spicyIndex) {
  pickWith(0, "done", "soft");
  pickWith((MESSAGES.working.length + spicyIndex + 0.5) / (MESSAGES.working.length + 2), "working", "spicy");
}

// One draw per pool position, each after `prepare`: together they list the pool in order.
function drawPool(prepare, size, phase, tone) {
  return Array.from({ length: size }, (_, index) => {
    prepare();
    return pickWith((index + 0.5) / size, phase, tone);
  });
}
const afterUnrelatedMessage = (phase) => () => pickWith(0, phase === "done" ? "before" : "done", "soft");

describe("MESSAGES", () => {
  test("holds every phase's messages in order", () => {
    assert.deepStrictEqual(MESSAGES, {
      before: [
        "아직 출근 전입니다. 이 평화를 기억하세요.",
        "사회생활 스킨 장착 준비 중입니다.",
        "커피를 들었다면 이미 절반은 출근했습니다.",
      ],
      working: [
        "지금은 일하는 척 구간입니다.",
        "회의가 없다는 것만으로도 축복입니다.",
        "아직 인간입니다. 꽤 선방 중입니다.",
        "오늘의 집중력은 소량 입고되었습니다.",
      ],
      lunch: [
        "합법적 멍때림 시간이 도착했습니다.",
        "점심은 직장인의 작은 퇴근입니다.",
        "밥 먹는 동안만큼은 업무도 눈치껏 조용히.",
      ],
      afternoon: [
        "커피가 아니면 설명이 안 되는 시간대입니다.",
        "영혼은 먼저 퇴근했습니다.",
        "오후의 당신은 이미 충분히 장합니다.",
        "집중력이 로그아웃되었습니다.",
      ],
      almostDone: [
        "퇴근까지 조금 남았습니다. 인간의 형태를 유지하세요.",
        "지금부터는 표정 관리 구간입니다.",
        "거의 다 왔습니다. 가방은 아직 참으세요.",
        "칼퇴의 기운이 얇게 감지됩니다.",
      ],
      done: [
        "축하합니다. 오늘도 사회생활의 형태를 유지했습니다.",
        "퇴근 가능. 더 머무르면 앱도 말리지 못합니다.",
        "오늘의 살이가 정상 종료되었습니다.",
      ],
      weekend: [
        "오늘은 꼬닥게 쉬어도 됩니다.",
        "출근 버튼이 비활성화된 귀한 날입니다.",
        "업무 알림은 마음속 휴지통으로 이동했습니다.",
      ],
    });
  });
});

describe("pickMessage", () => {
  for (const phase of Object.keys(MESSAGES)) {
    test(`soft pool of "${phase}" is its own list`, () => {
      assert.deepStrictEqual(drawPool(afterUnrelatedMessage(phase), MESSAGES[phase].length, phase, "soft"), MESSAGES[phase]);
    });

    test(`spicy pool of "${phase}" is its own list followed by the two spicy lines`, () => {
      const pool = [...MESSAGES[phase], ...SPICY];
      assert.deepStrictEqual(drawPool(afterUnrelatedMessage(phase), pool.length, phase, "spicy"), pool);
    });
  }

  test("tone left out, or anything but exactly \"spicy\", is soft", () => {
    for (const tone of [undefined, "soft", "SPICY", "Spicy", " spicy", "hot"]) {
      assert.deepStrictEqual(drawPool(afterUnrelatedMessage("working"), 4, "working", tone), MESSAGES.working, `tone ${tone}`);
    }
  });

  test("a phase without a list of its own draws from \"working\"", () => {
    for (const phase of ["overtime", "", undefined, "toString", "constructor"]) {
      assert.deepStrictEqual(drawPool(afterUnrelatedMessage("working"), 4, phase, "soft"), MESSAGES.working, `phase ${phase}`);
    }
  });

  test("the message shown last leaves the spicy pool of its phase: six become five", () => {
    const withoutSecond = [MESSAGES.working[0], ...MESSAGES.working.slice(2), ...SPICY];
    assert.deepStrictEqual(drawPool(() => leaveLastAt("working", 1), 5, "working", "spicy"), withoutSecond);
  });

  test("a spicy line shown last is not the first message of the next phase", () => {
    const afternoonWithoutIt = [...MESSAGES.afternoon, SPICY[1]];
    assert.deepStrictEqual(drawPool(() => leaveLastAtSpicy(0), 5, "afternoon", "spicy"), afternoonWithoutIt);
    assert.deepStrictEqual(drawPool(() => leaveLastAtSpicy(1), 4, "done", "spicy"), [...MESSAGES.done, SPICY[0]]);
  });

  test("repeated soft picks of one phase never repeat the message just shown", () => {
    leaveLastAt("working", 0);
    const picks = [0, 0, 0, 0.99, 0.99, 0.5].map((random) => pickWith(random, "before", "soft"));
    const [first, second, third] = MESSAGES.before;
    assert.deepStrictEqual(picks, [first, second, first, third, second, third]);
  });

  test("a long run of random picks across phase changes never repeats a message", () => {
    let seed = 12345;
    const nextRandom = () => (seed = (seed * 48271) % 2147483647) / 2147483647;
    const phases = ["before", "working", "lunch", "working", "afternoon", "almostDone", "done", "weekend"];
    let previous = null;
    const seen = new Set();
    for (let step = 0; step < 800; step += 1) {
      const phase = phases[Math.floor(step / 5) % phases.length];
      const message = pickWith(nextRandom(), phase, "spicy");
      assert.ok([...MESSAGES[phase], ...SPICY].includes(message), `${message} for ${phase}`);
      assert.notEqual(message, previous);
      previous = message;
      seen.add(message);
    }
    assert.equal(seen.size, Object.values(MESSAGES).flat().length + SPICY.length);
  });
});

describe("pickTitle", () => {
  const cases = [
    [{ focusSessionsCompleted: 0 }, "사회생활 생존자"],
    [{ focusSessionsCompleted: 1 }, "무표정 고수"],
    [{ focusSessionsCompleted: 2 }, "카페인 의존형 인간"],
    [{ focusSessionsCompleted: 3 }, "칼퇴 원정대"],
    [{ focusSessionsCompleted: 4 }, "인간 모드 우수자"],
    [{ focusSessionsCompleted: 5 }, "인간 모드 우수자"],
    [{ focusSessionsCompleted: 40 }, "인간 모드 우수자"],
    [{ focusSessionsCompleted: null }, "사회생활 생존자"],
    [{ focusMinutes: 75 }, "사회생활 생존자"],
    [{}, "사회생활 생존자"],
    [undefined, "사회생활 생존자"],
    [{ focusSessionsCompleted: -1 }, "사회생활 생존자"],
  ];
  for (const [stats, title] of cases) {
    test(`${JSON.stringify(stats)} earns "${title}"`, () => {
      assert.equal(pickTitle(stats), title);
    });
  }

  test("TITLES lists the seven day titles in order", () => {
    assert.deepStrictEqual(TITLES, [
      "사회생활 생존자",
      "무표정 고수",
      "카페인 의존형 인간",
      "칼퇴 원정대",
      "점심 이후 좀비",
      "파일명_진짜최종 장인",
      "메신저 읽씹 참전용사",
    ]);
  });
});
