// Prints "<passed> <failed> <skipped>" for the JUnit XML files named on the
// command line (CTest, Vitest and node --test all write that format). A file
// that is missing or holds no test case counts as nothing. With --failures
// first, prints instead the name of each failed case, one a line.
import { existsSync, readFileSync } from "node:fs";

const args = process.argv.slice(2);
const listFailures = args[0] === "--failures";
if (listFailures) args.shift();
const unescape = (text) =>
  text.replace(/&(lt|gt|quot|apos|amp);/g, (_, e) => ({ lt: "<", gt: ">", quot: '"', apos: "'", amp: "&" })[e]);
let passed = 0;
let failed = 0;
let skipped = 0;
for (const file of args) {
  if (!existsSync(file)) continue;
  const xml = readFileSync(file, "utf8");
  // Each test case is either self-closing or has a body that may hold
  // <failure>, <error> or <skipped>.
  const cases = xml.matchAll(/<testcase\b([^>]*?)(?:\/>|>([\s\S]*?)<\/testcase>)/g);
  for (const [, attrs, body = ""] of cases) {
    if (/<(failure|error)\b/.test(body)) {
      failed += 1;
      if (listFailures) {
        const attr = (name) => unescape(new RegExp(`\\b${name}="([^"]*)"`).exec(attrs)?.[1] ?? "");
        const where = attr("classname") || attr("file");
        console.log(where ? `${where} › ${attr("name")}` : attr("name"));
      }
    }
    else if (/<skipped\b/.test(body)) skipped += 1;
    else passed += 1;
  }
}
if (!listFailures) console.log(`${passed} ${failed} ${skipped}`);
