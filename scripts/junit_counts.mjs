// Prints "<passed> <failed> <skipped>" for the JUnit XML files named on the
// command line (CTest, Vitest and node --test all write that format). A file
// that is missing or holds no test case counts as nothing.
import { existsSync, readFileSync } from "node:fs";

let passed = 0;
let failed = 0;
let skipped = 0;
for (const file of process.argv.slice(2)) {
  if (!existsSync(file)) continue;
  const xml = readFileSync(file, "utf8");
  // Each test case is either self-closing or has a body that may hold
  // <failure>, <error> or <skipped>.
  const cases = xml.matchAll(/<testcase\b[^>]*?(?:\/>|>([\s\S]*?)<\/testcase>)/g);
  for (const [, body = ""] of cases) {
    if (/<(failure|error)\b/.test(body)) failed += 1;
    else if (/<skipped\b/.test(body)) skipped += 1;
    else passed += 1;
  }
}
console.log(`${passed} ${failed} ${skipped}`);
