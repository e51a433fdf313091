// A program's whole process tree as /proc shows it: its memory (PSS) and its CPU time.
import { readFileSync, readdirSync } from "node:fs";
import { execFileSync } from "node:child_process";

const TICKS_PER_SECOND = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));

// [pid, ppid, utime + stime in ticks] of every process still there.
function processes() {
  const found = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      // The command name may hold spaces and parentheses; the fields follow its last ")".
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      found.push({ pid: Number(name), ppid: Number(fields[1]), ticks: Number(fields[11]) + Number(fields[12]) });
    } catch {
      // Gone since the folder was listed.
    }
  }
  return found;
}

function commandLine(pid) {
  try {
    return readFileSync(`/proc/${pid}/cmdline`, "utf8");
  } catch {
    return "";
  }
}

// The root and all its descendants, and any process whose command line carries `mark` (a
// helper that left the tree by forking twice still belongs to the program).
export function tree(root, mark) {
  const all = processes();
  const members = new Set([root]);
  for (let grown = true; grown; ) {
    grown = false;
    for (const { pid, ppid } of all) {
      if (!members.has(pid) && (members.has(ppid) || (mark && commandLine(pid).includes(mark)))) {
        members.add(pid);
        grown = true;
      }
    }
  }
  return all.filter(({ pid }) => members.has(pid));
}

export const cpuSeconds = (members) => members.reduce((sum, { ticks }) => sum + ticks, 0) / TICKS_PER_SECOND;

// The sum over the members of fields of /proc/PID/smaps_rollup, in KiB.
function rollupKiB(members, fields) {
  let sum = 0;
  for (const { pid } of members) {
    try {
      const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
      for (const field of fields) sum += Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(rollup)[1]);
    } catch {
      // Gone, or a kernel thread without a memory map.
    }
  }
  return sum;
}

// Resident memory with each shared page divided among its sharers.
export const pssKiB = (members) => rollupKiB(members, ["Pss"]);

// The unique set: pages no other process maps, which the members alone cost the machine.
export const ussKiB = (members) => rollupKiB(members, ["Private_Clean", "Private_Dirty"]);
