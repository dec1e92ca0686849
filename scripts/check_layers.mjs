// The host's layers, checked on every #include of src/: a file may include
// only its own layer's headers and those of the layers below it, and the
// libraries of a toolkit or of a system only where its layer is implemented.
// The CMake libraries link in the same order; this check also catches what a
// link does not (a header-only use, an include by relative path).
//
//   node scripts/check_layers.mjs [ROOT]
//
// Prints every violation as "file:line: text" and exits 1 when there is one.
import { existsSync, readFileSync, readdirSync, statSync } from 'node:fs';
import { dirname, join, relative, resolve, sep } from 'node:path';

const DOMAINS = ['board', 'windows', 'services', 'deskicons', 'wallpaper', 'settings'];
const PROGRAM = new Set(['main.cpp', 'startup.cpp', 'startup.h', 'app_config.cpp', 'app_config.h']);
const BRIDGE = new Set(['bridge.cpp', 'bridge.h']);

// The layer of a path relative to src/ (forward slashes).
export function layerOf(path) {
  const parts = path.split('/');
  if (parts[0] === 'base') return 'base';
  if (parts[0] === 'platform') {
    if (parts.length === 2) return 'platform';
    if (['shell', 'gtk', 'fake', 'updater'].includes(parts[1])) return parts[1];
    if (parts[1] === 'win') {
      if (parts.length === 3) return 'platform';
      if (parts[2] === 'linux' && ['model', 'fixture'].includes(parts[3]) && parts.length > 4) return `linux/${parts[3]}`;
      if (parts[2] === 'linux' || parts[2] === 'real') return parts[2];
    }
    return 'unknown';
  }
  if (parts.length === 1) {
    if (PROGRAM.has(parts[0])) return 'program';
    if (BRIDGE.has(parts[0])) return 'bridge';
    return 'commands';
  }
  if (DOMAINS.includes(parts[0])) return parts[0];
  return 'unknown';
}

const BELOW_COMMANDS = ['base', 'platform', 'shell', 'commands'];
// What each layer may include, its own layer first.
export const MAY_INCLUDE = {
  base: ['base'],
  platform: ['platform', 'base'],
  // What every shell shares, over the shell interface.
  shell: ['shell', 'platform', 'base'],
  gtk: ['gtk', 'shell', 'platform', 'base'],
  fake: ['fake', 'shell', 'platform', 'base'],
  updater: ['updater', 'platform', 'base'],
  // The Linux backend: its models of what Windows has and Linux lacks take
  // their real data from outside; its calls act on this machine and hand the
  // models that data; its test fixture seeds and drives both, and nothing
  // else reaches the fixture.
  'linux/model': ['linux/model', 'platform', 'base'],
  linux: ['linux', 'linux/model', 'platform', 'base'],
  'linux/fixture': ['linux/fixture', 'linux', 'linux/model', 'platform', 'base'],
  real: ['real', 'platform', 'base'],
  commands: BELOW_COMMANDS,
  ...Object.fromEntries(DOMAINS.map((d) => [d, [d, ...BELOW_COMMANDS]])),
  // The wallpaper mask hides the desktop's icons around its photograph.
  wallpaper: ['wallpaper', 'deskicons', ...BELOW_COMMANDS],
  bridge: ['bridge', ...DOMAINS, ...BELOW_COMMANDS],
  // The program wires the shell, the layer and the bodies; it never reaches
  // into the Linux backend or the fake shell.
  program: ['program', 'bridge', 'gtk', 'updater', ...DOMAINS, ...BELOW_COMMANDS],
};

// System headers that belong to one implementation: the toolkit to the GTK
// shell (and the icon lookup of the Linux backend), Windows to the real
// layer (and Base64's system encoder in base).
const SYSTEM_HEADERS = [
  { pattern: /^(gtk|gdk|webkit2|libnotify|libayatana-appindicator|libdbusmenu-glib)\/|^keybinder\.h$/, layers: ['gtk', 'linux'] },
  { pattern: /^(glib|gio|gdk-pixbuf)[/.]/, layers: ['gtk', 'linux'] },
  // Progman's painting and the JPEG encoder of the Linux backend.
  { pattern: /^(cairo|jpeglib)\.h$/, layers: ['gtk', 'linux'] },
  // The Linux backend's own connection to the X server.
  { pattern: /^xcb\//, layers: ['gtk', 'linux'] },
  // The updater's HTTPS transfers.
  { pattern: /^curl\//, layers: ['updater'] },
  {
    pattern: /^(windows|wincrypt|shlobj|shellapi|shobjidl|objbase|ole2|commctrl|knownfolders|psapi|winreg|dwmapi|wincodec|objidl)\.h$/i,
    layers: ['real', 'base'],
  },
];

function sourceFiles(dir) {
  const out = [];
  for (const name of readdirSync(dir)) {
    const p = join(dir, name);
    if (statSync(p).isDirectory()) out.push(...sourceFiles(p));
    else if (/\.(h|hpp|cpp)$/.test(name)) out.push(p);
  }
  return out;
}

// Every violation in the tree under root, as "src/…:line: text".
export function check(root) {
  const src = resolve(root, 'src');
  const problems = [];
  const rel = (p) => relative(src, p).split(sep).join('/');
  for (const file of sourceFiles(src)) {
    const from = rel(file);
    const layer = layerOf(from);
    if (layer === 'unknown') {
      problems.push(`src/${from}:1: the file is in no layer (scripts/check_layers.mjs)`);
      continue;
    }
    const lines = readFileSync(file, 'utf8').split('\n');
    lines.forEach((line, i) => {
      const where = `src/${from}:${i + 1}`;
      const quoted = line.match(/^\s*#\s*include\s+"([^"]+)"/);
      if (quoted) {
        // Relative to the file first, then to src/ (the one include root).
        const near = resolve(dirname(file), quoted[1]);
        const target = existsSync(near) ? near : resolve(src, quoted[1]);
        if (!existsSync(target)) return;   // a generated header (page_shim.h)
        const to = rel(target);
        if (to.startsWith('..')) {
          problems.push(`${where}: includes "${quoted[1]}", outside src/`);
          return;
        }
        const toLayer = layerOf(to);
        if (!MAY_INCLUDE[layer].includes(toLayer))
          problems.push(`${where}: ${layer} includes ${toLayer} ("${quoted[1]}")`);
        return;
      }
      const system = line.match(/^\s*#\s*include\s+<([^>]+)>/);
      if (!system) return;
      for (const rule of SYSTEM_HEADERS)
        if (rule.pattern.test(system[1]) && !rule.layers.includes(layer))
          problems.push(`${where}: ${layer} includes <${system[1]}>, which only ${rule.layers.join(' and ')} may`);
    });
  }
  return problems;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const root = process.argv[2] ?? resolve(dirname(new URL(import.meta.url).pathname), '..');
  const problems = check(root);
  for (const p of problems) console.error(p);
  if (problems.length) {
    console.error(`couches : ${problems.length} inclusion(s) interdite(s)`);
    process.exit(1);
  }
  console.log('couches : aucune inclusion interdite');
}
