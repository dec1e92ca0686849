// The page's layers, checked on every test run (scripts/layers.mjs):
//
//   ui/core/     document, store, data, commands, events, shell access, page,
//                routing, types, the frame's slots and state: imports only core
//   ui/styles/   palettes, colour, surfaces, the stylesheet: core at most
//   features     ui/board/, ui/screens/, ui/zones/, ui/widgets/, ui/settings/,
//                ui/help/: core and styles; one another only through core's slots
//   ui/app/      the entry, the root's composition, the frame's view: anything,
//                a feature through its index.ts only
//
// and no circle anywhere. Type-only imports count: a circle of types is a
// circle of modules to a reader.

const FEATURES = "(board|screens|zones|widgets|settings|help)";
const LAYERS = `(core|styles|app|${FEATURES.slice(1, -1)})`;
// Tests beside a feature may mount the composed window (ui/app/) to drive
// their feature inside it; every other rule holds for tests too.
const TEST = "\\.test\\.tsx?$";
// Test harnesses: a testing/ folder or a testing.ts module.
const TESTING = "/testing(/|\\.tsx?$)";

/** @type {import('dependency-cruiser').IConfiguration} */
module.exports = {
  forbidden: [
    {
      name: "no-circular",
      severity: "error",
      comment: "Modules form no circle, through values or types.",
      from: { path: "^ui/" },
      to: { circular: true },
    },
    {
      name: "core-imports-only-core",
      severity: "error",
      comment: "ui/core/ knows no feature, no style table and not the composition.",
      from: { path: "^ui/core/" },
      to: { path: "^ui/", pathNot: "^ui/core/" },
    },
    {
      name: "styles-import-only-core",
      severity: "error",
      comment: "ui/styles/ holds tables and colour helpers: it builds on core alone.",
      from: { path: "^ui/styles/" },
      to: { path: "^ui/", pathNot: "^ui/(core|styles)/" },
    },
    {
      name: "features-not-each-other",
      severity: "error",
      comment: "A feature reaches another only through core's slots.",
      from: { path: `^ui/${FEATURES}/` },
      to: { path: `^ui/${FEATURES}/`, pathNot: "^ui/$1/" },
    },
    {
      name: "features-not-the-app",
      severity: "error",
      comment: "Features are composed by ui/app/ and never import it (their tests may mount it).",
      from: { path: `^ui/${FEATURES}/`, pathNot: TEST },
      to: { path: "^ui/app/" },
    },
    {
      name: "app-through-feature-index",
      severity: "error",
      comment: "ui/app/ reaches a feature through its index.ts alone (its tests and harnesses may reach further).",
      from: { path: "^ui/app/", pathNot: `${TEST}|${TESTING}` },
      to: { path: `^ui/${FEATURES}/`, pathNot: `^ui/${FEATURES}/index\\.tsx?$` },
    },
    {
      name: "every-module-in-a-layer",
      severity: "error",
      comment: "A page module lives in one of the layers' folders.",
      from: { path: "^ui/", pathNot: `^ui/(${LAYERS}/|index\\.html$)` },
      to: {},
    },
    {
      name: "no-test-code-in-the-page",
      severity: "error",
      comment: "Only tests use test files and the test harnesses.",
      from: { path: "^ui/", pathNot: `${TEST}|${TESTING}` },
      to: { path: `${TEST}|${TESTING}` },
    },
    {
      name: "not-to-unresolvable",
      severity: "error",
      comment: "Every import names a module that exists.",
      from: { path: "^ui/" },
      to: { couldNotResolve: true },
    },
  ],
  options: {
    doNotFollow: { path: "node_modules" },
    tsPreCompilationDeps: true,
    tsConfig: { fileName: "tsconfig.json" },
    enhancedResolveOptions: {
      exportsFields: ["exports"],
      conditionNames: ["import", "require", "node", "default", "types"],
      extensions: [".ts", ".tsx", ".js", ".mjs", ".json"],
    },
  },
};
