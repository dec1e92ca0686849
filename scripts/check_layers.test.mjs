// The layer check on small trees: each case adds one file to a tree that
// passes, and the check must name that file's line, or nothing.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { check } from './check_layers.mjs';

const CLEAN = {
  'base/json.h': '#pragma once\n#include <nlohmann/json.hpp>\n',
  'platform/shell.h': '#include "../base/json.h"\n',
  'platform/win/fs.h': '#include "../../base/json.h"\n',
  'platform/win/linux/fs.cpp': '#include "../fs.h"\n#include <gio/gio.h>\n',
  'platform/gtk/shell.cpp': '#include "../shell.h"\n#include <gtk/gtk.h>\n',
  'files.h': '#include "platform/win/fs.h"\n',
  'board/inspect.cpp': '#include "../files.h"\n',
  'bridge.cpp': '#include "board/inspect.cpp"\n#include "files.h"\n',
  'startup.cpp': '#include "bridge.cpp"\n#include "platform/gtk/shell.cpp"\n',
};

function withTree(extra, fn) {
  const root = mkdtempSync(join(tmpdir(), 'layers-'));
  try {
    for (const [path, text] of Object.entries({ ...CLEAN, ...extra })) {
      const full = join(root, 'src', path);
      mkdirSync(dirname(full), { recursive: true });
      writeFileSync(full, text);
    }
    return fn(root);
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
}

test('a tree that keeps its layers passes', () => {
  withTree({}, (root) => assert.deepEqual(check(root), []));
});

test('every upward or sideways include is named with its line', () => {
  const cases = [
    ['base/bad.h', '#pragma once\n#include "../platform/shell.h"\n', 'src/base/bad.h:2: base includes platform'],
    ['platform/win/linux/bad.cpp', '#include "../../../files.h"\n', 'src/platform/win/linux/bad.cpp:1: linux includes commands'],
    ['platform/win/linux/model/seeded.cpp', '#include "../fixture/session.h"\n', 'src/platform/win/linux/model/seeded.cpp:1: linux/model includes linux/fixture'],
    ['platform/win/linux/records.cpp', '#include "fixture/session.h"\n', 'src/platform/win/linux/records.cpp:1: linux includes linux/fixture'],
    ['platform/win/linux/fixture/up.cpp', '#include "../../../../store.h"\n', 'src/platform/win/linux/fixture/up.cpp:1: linux/fixture includes commands'],
    ['platform/win/linux/model/reads.cpp', '#include "../fs.cpp"\n', 'src/platform/win/linux/model/reads.cpp:1: linux/model includes linux'],
    ['platform/win/linux/root.cpp', '#include "files.h"\n', 'src/platform/win/linux/root.cpp:1: linux includes commands'],
    ['platform/gtk/bad.cpp', '#include "../win/linux/fs.cpp"\n', 'src/platform/gtk/bad.cpp:1: gtk includes linux'],
    ['board/bad.cpp', '#include "../services/search.h"\n', 'src/board/bad.cpp:1: board includes services'],
    ['files.cpp', '#include "bridge.cpp"\n', 'src/files.cpp:1: commands includes bridge'],
    ['main.cpp', '#include "platform/win/linux/fs.cpp"\n', 'src/main.cpp:1: program includes linux'],
    ['store.cpp', '#include <gtk/gtk.h>\n', 'src/store.cpp:1: commands includes <gtk/gtk.h>'],
    ['platform/shell/shell_ops.cpp', '#include <windows.h>\n', 'src/platform/shell/shell_ops.cpp:1: shell includes <windows.h>'],
    ['platform/win/fs_ops.h', '#include "../shell/shell_ops.h"\n', 'src/platform/win/fs_ops.h:1: platform includes shell'],
    ['platform/updater/bad.cpp', '#include "../gtk/shell.cpp"\n', 'src/platform/updater/bad.cpp:1: updater includes gtk'],
    ['platform/gtk/curl.cpp', '#include <curl/curl.h>\n', 'src/platform/gtk/curl.cpp:1: gtk includes <curl/curl.h>'],
    ['stray/x.cpp', '', 'src/stray/x.cpp:1: the file is in no layer'],
  ];
  for (const [path, text, expected] of cases) {
    const extra = { [path]: text };
    if (path === 'board/bad.cpp') extra['services/search.h'] = '#pragma once\n';
    if (path === 'platform/win/linux/model/seeded.cpp' || path === 'platform/win/linux/records.cpp')
      extra['platform/win/linux/fixture/session.h'] = '#pragma once\n';
    if (path === 'platform/win/linux/fixture/up.cpp') extra['store.h'] = '#pragma once\n';
    if (path === 'platform/win/fs_ops.h') extra['platform/shell/shell_ops.h'] = '#include "../shell.h"\n';
    withTree(extra, (root) => {
      const problems = check(root);
      assert.equal(problems.length, 1, `${path}: ${problems.join(' | ')}`);
      assert.ok(problems[0].startsWith(expected), `${problems[0]} should start with ${expected}`);
    });
  }
});

test("the host's own includes keep their layers", () => {
  const root = join(dirname(new URL(import.meta.url).pathname), '..');
  const problems = check(root);
  assert.deepEqual(problems, [], `upward includes:\n${problems.join('\n')}`);
});
