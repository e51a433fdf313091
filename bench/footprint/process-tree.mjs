// A program's whole process tree as /proc shows it: its memory and its CPU time.
import { readFileSync, readdirSync } from "node:fs";

// [pid, ppid] of every process still there.
function processes() {
  const found = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      // The command name may hold spaces and parentheses; the fields follow its last ")".
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      found.push({ pid: Number(name), ppid: Number(fields[1]) });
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

// The CPU time of a tree's threads in nanoseconds, as the scheduler counts it
// (/proc/PID/task/TID/schedstat), from the first `sample` on. A thread's time is taken from
// its first to its last sample, so frequent samples lose little of a thread that ends
// between two; a thread or process first seen later counts from its start.
export class CpuMeter {
  #first = new Map();
  #last = new Map();
  #started = false;

  sample(members) {
    for (const { pid } of members) {
      let threads;
      try {
        threads = readdirSync(`/proc/${pid}/task`);
      } catch {
        continue;
      }
      for (const tid of threads) {
        try {
          const ran = Number(readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8").split(" ")[0]);
          const thread = `${pid}/${tid}`;
          if (!this.#first.has(thread)) this.#first.set(thread, this.#started ? 0 : ran);
          this.#last.set(thread, ran);
        } catch {
          // Ended since the folder was listed.
        }
      }
    }
    this.#started = true;
  }

  get nanoseconds() {
    let sum = 0;
    for (const [thread, last] of this.#last) sum += last - this.#first.get(thread);
    return sum;
  }
}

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

// The unique set: pages no other process maps, which the members alone cost the machine. Its
// clean part (the program's own code and files read) becomes shared while another copy of
// the program runs.
export const ussKiB = (members) => rollupKiB(members, ["Private_Clean", "Private_Dirty"]);

// The pages the members wrote and alone hold, whatever else runs.
export const privateDirtyKiB = (members) => rollupKiB(members, ["Private_Dirty"]);
