// Checks the page's layers with dependency-cruiser (rules in
// .dependency-cruiser.cjs) and writes one JUnit test case per rule to the file
// named on the command line: a rule with any violation fails, and its
// violations are printed. Exits non-zero on any violation, or when the check
// itself could not run or read no module.
import { spawnSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const ROOT = join(dirname(fileURLToPath(import.meta.url)), "..");
const junit = process.argv[2];
if (!junit) {
  console.error("usage: node scripts/layers.mjs RAPPORT.xml");
  process.exit(2);
}

const run = spawnSync(
  join(ROOT, "node_modules", ".bin", "depcruise"),
  ["ui", "--config", ".dependency-cruiser.cjs", "--output-type", "json"],
  { cwd: ROOT, encoding: "utf8", maxBuffer: 64 * 1024 * 1024 },
);
let report;
try {
  report = JSON.parse(run.stdout);
} catch {
  process.stderr.write(run.stderr ?? "");
  console.error("couches : dependency-cruiser n'a pas rendu de rapport");
  process.exit(1);
}

const { summary } = report;
const rules = summary.ruleSetUsed.forbidden ?? [];
const byRule = new Map(rules.map((rule) => [rule.name, []]));
for (const v of summary.violations) {
  const path = v.cycle ? [v.from, ...v.cycle.map((step) => step.name ?? step)].join(" → ") : `${v.from} → ${v.to}`;
  (byRule.get(v.rule.name) ?? byRule.set(v.rule.name, []).get(v.rule.name)).push(path);
}

const escape = (text) =>
  String(text).replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]);
const cases = [];
const read = summary.totalCruised;
console.log(`${read} modules, ${summary.totalDependenciesCruised} dépendances lus`);
cases.push(
  read > 0
    ? `  <testcase classname="couches" name="modules lus"/>`
    : `  <testcase classname="couches" name="modules lus"><failure message="aucun module lu sous ui/"/></testcase>`,
);
for (const [name, paths] of byRule) {
  if (paths.length === 0) {
    console.log(`  ok  ${name}`);
    cases.push(`  <testcase classname="couches" name="${escape(name)}"/>`);
    continue;
  }
  console.log(`  ÉCHEC ${name} (${paths.length})`);
  for (const path of paths) console.log(`        ${path}`);
  cases.push(
    `  <testcase classname="couches" name="${escape(name)}">` +
      `<failure message="${escape(`${paths.length} import(s) interdit(s)`)}">${escape(paths.join("\n"))}</failure>` +
      `</testcase>`,
  );
}

const failures = summary.violations.length > 0 || read === 0 ? 1 : 0;
mkdirSync(dirname(junit), { recursive: true });
writeFileSync(
  junit,
  `<?xml version="1.0" encoding="UTF-8"?>\n<testsuites>\n<testsuite name="couches de l'interface" tests="${cases.length}">\n` +
    `${cases.join("\n")}\n</testsuite>\n</testsuites>\n`,
);
process.exit(failures || (run.status !== 0 ? 1 : 0));
