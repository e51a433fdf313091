import { describe, test } from "node:test";
import assert from "node:assert/strict";

import { DEFAULT_SETTINGS } from "../../dist/src/countdown.js";
import { fillSettingsForm, isValidWorkRange, readSettingsForm } from "../../dist/src/settings.js";

// The dialog's six named controls, reached as a form reaches them.
function fakeForm(values = {}) {
  const controls = {
    workStart: { type: "time", value: "" },
    workEnd: { type: "time", value: "" },
    lunchStart: { type: "time", value: "" },
    lunchEnd: { type: "time", value: "" },
    tone: { type: "select-one", value: "" },
    alwaysOnTop: { type: "checkbox", checked: false },
  };
  for (const [name, value] of Object.entries(values)) {
    if (name === "alwaysOnTop") controls[name].checked = value;
    else controls[name].value = value;
  }
  return {
    controls,
    elements: { namedItem: (name) => (Object.hasOwn(controls, name) ? controls[name] : null) },
  };
}

const current = () => ({
  ...DEFAULT_SETTINGS,
  workDays: [1, 2, 3, 4],
  workStart: "08:30",
  lunchStart: "11:30",
  tone: "spicy",
  theme: "night",
  extra: { kept: true },
});

describe("fillSettingsForm", () => {
  test("puts each setting into the control of its name and skips settings without one", () => {
    const form = fakeForm({ workStart: "07:00", tone: "soft" });
    fillSettingsForm(form, current());
    assert.deepEqual(form.controls, {
      workStart: { type: "time", value: "08:30" },
      workEnd: { type: "time", value: "18:00" },
      lunchStart: { type: "time", value: "11:30" },
      lunchEnd: { type: "time", value: "13:00" },
      tone: { type: "select-one", value: "spicy" },
      alwaysOnTop: { type: "checkbox", checked: true },
    });
  });

  test("ticks the check box for any truthy value and unticks it otherwise", () => {
    const cases = [[true, true], [1, true], ["no", true], [false, false], [0, false], ["", false], [null, false], [undefined, false]];
    for (const [value, checked] of cases) {
      const form = fakeForm({ alwaysOnTop: !checked });
      fillSettingsForm(form, { alwaysOnTop: value });
      assert.equal(form.controls.alwaysOnTop.checked, checked, String(value));
    }
  });

  test("leaves the controls of settings that the record lacks as they were", () => {
    const form = fakeForm({ workEnd: "17:00", lunchEnd: "14:00" });
    fillSettingsForm(form, { workStart: "10:00" });
    assert.equal(form.controls.workStart.value, "10:00");
    assert.equal(form.controls.workEnd.value, "17:00");
    assert.equal(form.controls.lunchEnd.value, "14:00");
  });
});

describe("readSettingsForm", () => {
  test("replaces the six edited settings, keeps the rest and the key order, and changes neither argument", () => {
    const form = fakeForm({ workStart: "10:00", workEnd: "19:30", lunchStart: "12:30", lunchEnd: "13:30", tone: "soft", alwaysOnTop: false });
    const before = structuredClone(form.controls);
    const settings = current();
    const next = readSettingsForm(form, settings);
    assert.deepEqual(Object.entries(next), Object.entries({
      ...current(),
      workStart: "10:00",
      workEnd: "19:30",
      lunchStart: "12:30",
      lunchEnd: "13:30",
      tone: "soft",
      alwaysOnTop: false,
    }));
    assert.notEqual(next, settings);
    assert.deepEqual(settings, current());
    assert.deepEqual(form.controls, before);
  });

  test("keeps the current time of an emptied time field", () => {
    const form = fakeForm({ workStart: "09:30", workEnd: "18:30", tone: "spicy", alwaysOnTop: true });
    const next = readSettingsForm(form, current());
    assert.equal(next.lunchStart, "11:30");
    assert.equal(next.lunchEnd, "13:00");
    assert.equal(next.workStart, "09:30");
  });

  test("stores soft when no tone is chosen and a boolean for the check box", () => {
    const cases = [
      [{ tone: "", alwaysOnTop: true }, { tone: "soft", alwaysOnTop: true }],
      [{ tone: "spicy", alwaysOnTop: false }, { tone: "spicy", alwaysOnTop: false }],
    ];
    for (const [values, expected] of cases) {
      const next = readSettingsForm(fakeForm(values), { ...current(), tone: "bitter", alwaysOnTop: "yes" });
      assert.deepEqual({ tone: next.tone, alwaysOnTop: next.alwaysOnTop }, expected, JSON.stringify(values));
    }
  });
});

describe("isValidWorkRange", () => {
  test("accepts only a work start that sorts strictly before the work end", () => {
    const cases = [
      ["09:00", "18:00", true],
      ["18:00", "09:00", false],
      ["09:00", "09:00", false],
      ["08:59", "09:00", true],
      ["00:00", "23:59", true],
      // Textual, not by time: a one-digit hour sorts after "18".
      ["9:00", "18:00", false],
      [undefined, "18:00", true],
      ["09:00", undefined, false],
      [undefined, undefined, false],
    ];
    for (const [workStart, workEnd, expected] of cases) {
      assert.equal(isValidWorkRange({ workStart, workEnd }), expected, `${workStart} to ${workEnd}`);
    }
  });
});
