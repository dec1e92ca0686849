import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";

const here = (p: string) => fileURLToPath(new URL(p, import.meta.url));

// The page icon (named by index.html) and the window icon the GTK shell loads
// are copied to the root of the output under their own names.
const rootFiles = ["icon.svg", "icon.png"];
// The page photographs (backgrounds of two built-in templates) are served at
// assets/<name>, their thumbnails at assets/thumbs/<name>.
const photoFiles = ["beton-bleu.jpg", "tempete.jpg"];

function rootResources(): Plugin {
  return {
    name: "ombrelune-root-resources",
    apply: "build",
    generateBundle() {
      for (const name of rootFiles) {
        this.emitFile({
          type: "asset",
          fileName: name,
          source: readFileSync(here(`./resources/${name}`)),
        });
      }
      for (const name of photoFiles) {
        this.emitFile({
          type: "asset",
          fileName: `assets/${name}`,
          source: readFileSync(here(`./resources/photos/${name}`)),
        });
        this.emitFile({
          type: "asset",
          fileName: `assets/thumbs/${name}`,
          source: readFileSync(here(`./resources/photos/thumbs/${name}`)),
        });
      }
    },
  };
}

// The content security policy in index.html forbids inline scripts, which the
// development server needs for hot reload; the policy is kept for builds only.
function devWithoutCsp(): Plugin {
  return {
    name: "ombrelune-dev-without-csp",
    apply: "serve",
    transformIndexHtml(html) {
      return html.replace(/<meta http-equiv="Content-Security-Policy"[^>]*>\s*/i, "");
    },
  };
}

// The host embeds the output as a GResource and serves it at the root of the
// app scheme, so every file keeps a fixed name: index.html, app.js, app.css,
// chunks/<name>.js, fonts/<name>.woff2 and assets/<name>.<ext> for anything else.
export default defineConfig({
  root: here("./ui"),
  base: "/",
  publicDir: false,
  plugins: [react(), rootResources(), devWithoutCsp()],
  // Module workers (the agenda's expansion) keep fixed names too.
  worker: {
    format: "es",
    rolldownOptions: { output: { entryFileNames: "assets/[name].js" } },
  },
  build: {
    outDir: here("./ui-dist"),
    emptyOutDir: true,
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    // One stylesheet in the order of the page's imports, the chunks' rules included:
    // a chunk's own sheet, loaded later, would come after the variants.
    cssCodeSplit: false,
    sourcemap: false,
    reportCompressedSize: false,
    rolldownOptions: {
      output: {
        // What the first screen does not draw (the settings with the help,
        // the tour and the template gallery) is a chunk of its own, loaded
        // when first shown, under a fixed name like every other file.
        entryFileNames: "app.js",
        chunkFileNames: "chunks/[name].js",
        assetFileNames: (asset) => {
          const name = asset.names[0] ?? "asset";
          if (name.endsWith(".css")) return "app.css";
          if (/\.(woff2?|ttf|otf)$/.test(name)) return "fonts/[name][extname]";
          return "assets/[name][extname]";
        },
      },
    },
  },
});
