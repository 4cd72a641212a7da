// Writes the page scripts of the site into the theme's js folder.
// Usage: node assemble.mjs <node_modules dir> <site settings json> <out js dir>
//
//   book.js      jQuery 2.1.4 (becomes the page's global $/jQuery) + runtime/*.js: the
//                page's `gitbook` object (start-up queue, events, state, storage)
//   wordbook.js  byte-identical copy of book.js
//   theme.js     a private jQuery 2.1.4 and Mousetrap + controls/*.js: toolbar, sidebar,
//                keyboard and in-page page loading
//   js.js        features/*.js joined in file-name order: contents and reading position,
//                resume, read-aloud, script switch, search, pinyin
//   fontsettings.js
//
// shared/*.js holds helpers that both theme.js and js.js need; each bundle gets its own
// copy inside its own scope, so no helper becomes a page global.
//
// In every script, `/*@setting dotted.key*/null` is replaced by the JSON of that key
// of the settings file, so addresses and tokens stay settings, not literals.
import { readFileSync, readdirSync, existsSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';
import { writeIfChanged } from '../build_tools/write_if_changed.mjs';

const here = dirname(fileURLToPath(import.meta.url));

function fail(message) {
  console.error(`assemble.mjs: ${message}`);
  process.exit(1);
}

function readText(path, what) {
  if (!existsSync(path)) fail(`${what} not found: ${path}`);
  return readFileSync(path, 'utf8');
}

// Library files end with a source-map comment naming a map we do not ship.
function withoutSourceMap(text) {
  return text.replace(/\n\/\/# sourceMappingURL=\S*\s*$/, '\n');
}

function partsOf(folder) {
  const dir = join(here, folder);
  // A missing folder would leave its bundle silently empty.
  if (!existsSync(dir)) throw new Error(`script folder ${folder}/ not found`);
  return readdirSync(dir)
    .filter((f) => f.endsWith('.js'))
    .sort()
    .map((f) => `// ${folder}/${f}\n${readFileSync(join(dir, f), 'utf8')}`);
}

export function lookupSetting(settings, dottedKey) {
  let value = settings;
  for (const part of dottedKey.split('.')) {
    if (value === null || typeof value !== 'object' || !Object.prototype.hasOwnProperty.call(value, part)) {
      throw new Error(`setting "${dottedKey}" is missing from the site settings`);
    }
    value = value[part];
  }
  return value;
}

export function substituteSettings(text, settings, scriptName) {
  return text.replace(/\/\*@setting\s+([\w.-]+)\s*\*\/\s*null/g, (match, key) => {
    try {
      return JSON.stringify(lookupSetting(settings, key));
    } catch (e) {
      throw new Error(`${scriptName}: ${e.message}`);
    }
  });
}

export function assembleScripts(nodeModules, settings) {
  const jquery2 = withoutSourceMap(readText(join(nodeModules, 'jquery-2', 'dist', 'jquery.min.js'), 'jQuery 2.1.4'));
  const mousetrap = readText(join(nodeModules, 'mousetrap', 'mousetrap.js'), 'Mousetrap');

  // jQuery runs at the top level, so it installs itself as the page's $ and jQuery.
  const book = [
    jquery2,
    ';(function (window, document, $) {',
    "'use strict';",
    ...partsOf('runtime'),
    '})(window, document, window.jQuery);',
    '',
  ].join('\n');

  // A local `module` makes jQuery and Mousetrap hand themselves over instead of
  // replacing the page's globals; Mousetrap also sets window.Mousetrap, which is put back.
  const theme = [
    ';(function (window, document) {',
    'var module = { exports: {} };',
    jquery2,
    'var themeJQuery = module.exports;',
    'var pageMousetrap = window.Mousetrap;',
    'module = { exports: {} };',
    mousetrap,
    'var themeMousetrap = module.exports;',
    "if (pageMousetrap === undefined) { delete window.Mousetrap; } else { window.Mousetrap = pageMousetrap; }",
    '(function ($, Mousetrap, gitbook) {',
    "'use strict';",
    ...partsOf('shared'),
    ...partsOf('controls'),
    '})(themeJQuery, themeMousetrap, window.gitbook);',
    '})(window, document);',
    '',
  ].join('\n');

  // Every feature is its own closure; the outer one only keeps the shared helpers private.
  const site = [';(function () {', ...partsOf('shared'), ...partsOf('features'), '})();', ''].join('\n');
  const fontsettings = existsSync(join(here, 'fontsettings.js')) ? readFileSync(join(here, 'fontsettings.js'), 'utf8') : '';

  const out = {
    'book.js': book,
    'wordbook.js': book,
    'theme.js': theme,
    'js.js': site,
    'fontsettings.js': fontsettings,
  };
  for (const name of Object.keys(out)) out[name] = substituteSettings(out[name], settings, name);
  return out;
}

function main() {
  const [, , nodeModules, settingsPath, outDir] = process.argv;
  if (!nodeModules || !settingsPath || !outDir) {
    console.error('usage: node assemble.mjs <node_modules dir> <site settings json> <out js dir>');
    process.exit(2);
  }
  let settings;
  try {
    settings = JSON.parse(readText(settingsPath, 'site settings'));
  } catch (e) {
    fail(`cannot read the site settings ${settingsPath}: ${e.message}`);
  }
  let scripts;
  try {
    scripts = assembleScripts(nodeModules, settings);
  } catch (e) {
    fail(e.message);
  }
  for (const [name, text] of Object.entries(scripts)) writeIfChanged(join(outDir, name), text);
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) main();
