// Interface modules bundled by Vite into one script for a page of the real
// program: the script defines window[name] with what `source` exports.
import { build } from "vite";
import react from "@vitejs/plugin-react";
import { ROOT } from "../harness.mjs";

/** Bundles `source` (module text that imports from ui/ by absolute path); resolves to the script's text. */
export async function bundleForPage(name, source) {
  const entryName = `${name}-under-test.js`;
  const entry = `\0${entryName}`;
  const result = await build({
    configFile: false,
    logLevel: "silent",
    root: ROOT,
    plugins: [
      react(),
      {
        name: `${name}-entry`,
        resolveId: (id) => (id.endsWith(entryName) ? entry : null),
        load: (id) => (id === entry ? source : null),
      },
    ],
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      minify: false,
      lib: { entry: entryName, formats: ["iife"], name, fileName: () => `${name}.js` },
    },
  });
  const outputs = (Array.isArray(result) ? result : [result]).flatMap((r) => r.output);
  const chunk = outputs.find((o) => o.type === "chunk");
  if (!chunk) throw new Error("the bundle has no script");
  return `${chunk.code}\nwindow.${name} = ${name};`;
}

/** Runs `body`, the source of an async function of `M` (window[name]), in the page; resolves to its value. */
export async function runInPage(driver, name, body, ...args) {
  const r = await driver.executeAsyncScript(
    `const done = arguments[arguments.length - 1];
     const args = Array.prototype.slice.call(arguments, 0, -1);
     const run = async (M, ...args) => { ${body} };
     run(window[${JSON.stringify(name)}], ...args).then(
       (value) => done({ ok: true, value }),
       (error) => done({ ok: false, error: error && error.message !== undefined ? error.message : String(error) }),
     );`,
    ...args,
  );
  if (!r.ok) throw new Error(`page code failed: ${r.error}`);
  return r.value;
}
