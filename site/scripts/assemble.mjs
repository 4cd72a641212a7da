// Writes the page scripts of the site into the theme's js folder.
// Usage: node assemble.mjs <node_modules dir> <site settings json> <out js dir>
//
//   book.js      jQuery 2.1.4 (becomes the page's global $/jQuery) + runtime/: the
//                page's `gitbook` object (start-up queue, events, state, storage)
//   wordbook.js  byte-identical copy of book.js
//   theme.js     a private jQuery 2.1.4 and Mousetrap + shared/ and controls/: toolbar,
//                sidebar, keyboard, in-page page loading and keyboard access
//   js.js        shared/ and features/: contents and reading position, resume, read-aloud,
//                script switch, search, pinyin, word list, study by the day and its record, word lookup
//   fontsettings.js  the reading preferences (font size, family, colour theme)
//
// BUNDLE_FILES below lists each bundle's files in order and where each file's borrowed
// names come from. shared/ holds helpers that both theme.js and js.js need; each bundle
// gets its own copy inside its own scope, so no helper becomes a page global.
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

// Each bundle's files, in the order they run, and what each takes from the files before
// it (by file, the top-level names it uses). Features keep their own names in a closure of
// their own, so they take only shared helpers. The build checks this list against the
// folders and the files: a file missing from it, a name no longer declared where it says,
// or taken from a file that runs later, fails the build.
export const BUNDLE_FILES = {
  'book.js': [
    { file: 'runtime/10-storage.js', uses: {} },
    { file: 'runtime/20-state.js', uses: {} },
    { file: 'runtime/30-gitbook.js', uses: { 'runtime/10-storage.js': ['createStorage'], 'runtime/20-state.js': ['fillState'] } },
  ],
  'theme.js': [
    { file: 'shared/10-fragment-element.js', uses: {} },
    { file: 'shared/20-dialog-focus.js', uses: {} },
    { file: 'shared/30-ruby-speech.js', uses: {} },
    { file: 'shared/40-page-loading-helpers.js', uses: {} },
    { file: 'controls/10-screen.js', uses: {} },
    { file: 'controls/20-toolbar.js', uses: {} },
    { file: 'controls/30-dropdown.js', uses: { 'shared/20-dialog-focus.js': ['holdFocusIn'] } },
    { file: 'controls/40-sidebar.js', uses: { 'controls/10-screen.js': ['isMobile'] } },
    { file: 'controls/50-keyboard.js', uses: {} },
    { file: 'controls/60-page-loading.js', uses: { 'shared/10-fragment-element.js': ['fragmentElement'], 'controls/10-screen.js': ['isSmallScreen'], 'controls/40-sidebar.js': ['currentBook'] } },
    { file: 'controls/90-start.js', uses: { 'controls/20-toolbar.js': ['renderToolbar'], 'controls/30-dropdown.js': ['initDropdowns'] } },
    { file: 'controls/95-keyboard-access.js', uses: { 'shared/20-dialog-focus.js': ['isTabKey', 'isShown', 'tabbableIn', 'holdFocusIn'], 'shared/30-ruby-speech.js': ['rubySpeechMode', 'storeRubySpeechMode', 'applyRubySpeech'], 'controls/50-keyboard.js': ['keyDescriptions', 'describeKeys', 'bindKeys'] } },
  ],
  'js.js': [
    { file: 'shared/10-fragment-element.js', uses: {} },
    { file: 'shared/20-dialog-focus.js', uses: {} },
    { file: 'shared/30-ruby-speech.js', uses: {} },
    { file: 'shared/40-page-loading-helpers.js', uses: {} },
    { file: 'features/10-contents-and-position.js', uses: { 'shared/10-fragment-element.js': ['fragmentElement'] } },
    { file: 'features/15-resume.js', uses: { 'shared/40-page-loading-helpers.js': ['startAfterFirstPaint'] } },
    { file: 'features/20-readaloud.js', uses: { 'shared/40-page-loading-helpers.js': ['whenPageIdle'] } },
    { file: 'features/30-opencc.js', uses: {} },
    { file: 'features/40-search.js', uses: { 'shared/20-dialog-focus.js': ['holdFocusIn'] } },
    { file: 'features/50-pinyin.js', uses: { 'shared/20-dialog-focus.js': ['holdFocusIn'], 'shared/30-ruby-speech.js': ['rubySpeechMode', 'rubyMarkup'], 'shared/40-page-loading-helpers.js': ['loadPageScript', 'whenIdle', 'whenPageIdle', 'startAfterFirstPaint', 'storedSwitch', 'simplifiedPageText'] } },
    { file: 'features/55-wordlist.js', uses: { 'shared/40-page-loading-helpers.js': ['whenPageIdle', 'startAfterFirstPaint'] } },
    { file: 'features/57-word-deck.js', uses: {} },
    { file: 'features/58-study.js', uses: { 'shared/40-page-loading-helpers.js': ['whenPageIdle', 'startAfterFirstPaint', 'holdFeatureStarts'] } },
    { file: 'features/59-read-along.js', uses: {} },
    { file: 'features/59-study-record.js', uses: { 'shared/40-page-loading-helpers.js': ['whenPageIdle'] } },
    { file: 'features/60-lookup.js', uses: { 'shared/40-page-loading-helpers.js': ['loadPageScript', 'whenIdle', 'whenPageIdle', 'startAfterFirstPaint', 'storedSwitch', 'simplifiedPageText'] } },
    { file: 'features/70-prefetch.js', uses: { 'shared/40-page-loading-helpers.js': ['whenIdle', 'startAfterFirstPaint'] } },
  ],
};

const DECLARATION = /^(?:function\*?|var|const|let)\s+([A-Za-z_$][\w$]*)/gm;

export function checkBundleFiles(bundles = BUNDLE_FILES, read = (file) => readFileSync(join(here, file), 'utf8'),
                                 folderFiles = (folder) => readdirSync(join(here, folder)).filter((f) => f.endsWith('.js'))) {
  for (const [bundle, list] of Object.entries(bundles)) {
    const order = list.map((entry) => entry.file);
    const folders = new Set(order.map((file) => file.split('/')[0]));
    for (const folder of folders) {
      for (const name of folderFiles(folder)) {
        if (!order.includes(`${folder}/${name}`)) throw new Error(`${bundle}: ${folder}/${name} is not in its list of files`);
      }
    }
    list.forEach((entry, at) => {
      for (const [from, names] of Object.entries(entry.uses)) {
        const source = order.indexOf(from);
        if (source < 0 || source >= at) throw new Error(`${bundle}: ${entry.file} takes names from ${from}, which does not run before it`);
        const declared = new Set([...read(from).matchAll(DECLARATION)].map((m) => m[1]));
        for (const name of names) {
          if (!declared.has(name)) throw new Error(`${bundle}: ${entry.file} takes ${name} from ${from}, which does not declare it`);
        }
      }
    });
  }
}

function partsOf(bundle) {
  return BUNDLE_FILES[bundle].map(({ file }) => `// ${file}\n${readText(join(here, file), 'script')}`);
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
  checkBundleFiles();
  const jquery2 = withoutSourceMap(readText(join(nodeModules, 'jquery-2', 'dist', 'jquery.min.js'), 'jQuery 2.1.4'));
  const mousetrap = readText(join(nodeModules, 'mousetrap', 'mousetrap.js'), 'Mousetrap');

  // jQuery runs at the top level, so it installs itself as the page's $ and jQuery.
  const book = [
    jquery2,
    ';(function (window, document, $) {',
    "'use strict';",
    ...partsOf('book.js'),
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
    ...partsOf('theme.js'),
    '})(themeJQuery, themeMousetrap, window.gitbook);',
    '})(window, document);',
    '',
  ].join('\n');

  // Every feature is its own closure; the outer one only keeps the shared helpers private.
  const site = [';(function () {', ...partsOf('js.js'), '})();', ''].join('\n');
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
