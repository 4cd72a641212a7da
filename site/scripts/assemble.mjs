// Writes the page scripts of the site into the theme's js folder.
// Usage: node assemble.mjs <node_modules dir> <site settings json> <out js dir>
import { mkdirSync, readFileSync, readdirSync, writeFileSync, existsSync } from 'node:fs';
import { join, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const [, , nodeModules, settingsPath, outDir] = process.argv;
if (!nodeModules || !settingsPath || !outDir) {
  console.error('usage: node assemble.mjs <node_modules dir> <site settings json> <out js dir>');
  process.exit(2);
}
mkdirSync(outDir, { recursive: true });

// Writes only when the text changed, so the asset table is not rebuilt needlessly.
function writeIfChanged(name, text) {
  const path = join(outDir, name);
  if (existsSync(path) && readFileSync(path, 'utf8') === text) return;
  writeFileSync(path, text);
}

const read = (name) => (existsSync(join(here, name)) ? readFileSync(join(here, name), 'utf8') : '');
const jsParts = existsSync(join(here, 'js'))
  ? readdirSync(join(here, 'js')).filter((f) => f.endsWith('.js')).sort()
  : [];

writeIfChanged('book.js', read('book.js'));
writeIfChanged('wordbook.js', read('book.js'));
writeIfChanged('theme.js', read('theme.js'));
writeIfChanged('fontsettings.js', read('fontsettings.js'));
writeIfChanged('js.js', jsParts.map((f) => readFileSync(join(here, 'js', f), 'utf8')).join('\n'));
