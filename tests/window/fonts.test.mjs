// Chinese text in the real reader window under Xvfb: characters are drawn with real
// glyphs (not the missing-glyph box), 宋 and 黑 give different faces, and the page's
// language picks Simplified forms, or Taiwan forms after the switch to Traditional.
// Without a font that has Chinese glyphs every one of these fails.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { rmSync } from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';

import { APP_ORIGIN, makeHome } from './driven.mjs';
import { click, focusReader, openInReader, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-01/2657.html`;
const SECTION = '.book-body .page-inner section';
// U+0378 is unassigned: no font has it, so it is drawn as the missing-glyph box.
const UNASSIGNED = '\u0378';
// Characters whose Simplified, Japanese and Taiwan forms differ in the same face, and
// which the switch to Traditional leaves as they are.
const REGIONAL = '骨令直';

const readers = useReaders('vellomira-fonts-');
const shots = makeHome('vellomira-font-shots-');
after(() => rmSync(shots, { recursive: true, force: true }));

// Picks a family through the font drop-down with real clicks, as a reader does.
async function chooseFamily(reader, label) {
  // The menu stays open after a choice; a second press on its toggle would close it.
  const menuOpen = "return getComputedStyle(document.querySelector('.font-settings .dropdown-menu')).display !== 'none'";
  if (!(await reader.run(menuOpen))) await click(reader, '.book-header .font-settings .toggle-dropdown');
  await waitInPage(reader, menuOpen);
  const index = await reader.run(`return [...document.querySelectorAll('.font-settings .dropdown-menu .button')]
    .findIndex((b) => b.textContent.trim() === ${JSON.stringify(label)})`);
  assert.ok(index >= 0, `no ${label} button in the font drop-down`);
  await reader.run(`document.getElementById('family-under-test')?.removeAttribute('id');
    document.querySelectorAll('.font-settings .dropdown-menu .button')[${index}].id = 'family-under-test'; return true`);
  await click(reader, '#family-under-test');
  const family = label === '宋' ? 0 : 1;
  await waitInPage(reader, `return document.querySelector('.book').classList.contains('font-family-${family}')`);
}

// Canvas pictures of single characters in the lesson's own font: a fingerprint of the
// alpha channel and the number of inked pixels.
function canvasGlyphs(reader, characters) {
  return reader.run(`const section = document.querySelector(${JSON.stringify(SECTION)});
    const canvas = document.createElement('canvas'); canvas.width = 96; canvas.height = 96;
    section.appendChild(canvas);
    const ctx = canvas.getContext('2d');
    const style = getComputedStyle(section);
    ctx.font = '64px ' + style.fontFamily;
    const pictures = ${JSON.stringify(characters)}.map((ch) => {
      ctx.clearRect(0, 0, 96, 96);
      ctx.fillText(ch, 8, 76);
      const alpha = ctx.getImageData(0, 0, 96, 96).data.filter((_, i) => i % 4 === 3);
      let hash = 0;
      for (const a of alpha) hash = (Math.imul(hash, 31) + a) >>> 0;
      return { hash, ink: alpha.filter((a) => a > 0).length };
    });
    canvas.remove();
    return pictures`);
}

// Screen pictures of text in the lesson, as the window shows it: one line per probe, each
// inheriting the lesson's font and language unless the probe names a language of its own.
async function screenGlyphs(reader, name, probes) {
  const rects = await reader.run(`const section = document.querySelector(${JSON.stringify(SECTION)});
    const box = document.createElement('div');
    box.id = 'glyph-probes';
    box.style.cssText = 'position:fixed;left:0;top:0;z-index:100000;background:#fff;color:#000;padding:8px';
    for (const [text, lang] of ${JSON.stringify(probes)}) {
      const line = document.createElement('div');
      line.textContent = text;
      if (lang) line.lang = lang;
      line.style.cssText = 'font-size:48px;line-height:64px;height:64px;width:400px;white-space:nowrap';
      box.appendChild(line);
    }
    section.appendChild(box);
    await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, 300))));
    return [...box.children].map((l) => { const r = l.getBoundingClientRect(); return [r.left, r.top, r.width, r.height].map(Math.round); })`);
  const shot = path.join(shots, `${name}.png`);
  execFileSync('import', ['-window', focusReader(reader), shot]);
  await reader.run("document.getElementById('glyph-probes').remove(); return true");
  return rects.map(([x, y, w, h], i) => {
    const crop = path.join(shots, `${name}-${i}.png`);
    execFileSync('convert', [shot, '-crop', `${w}x${h}+${x}+${y}`, '+repage', crop]);
    return crop;
  });
}

function differingPixels(a, b) {
  try {
    execFileSync('compare', ['-metric', 'AE', a, b, 'null:'], { stdio: ['ignore', 'pipe', 'pipe'] });
    return 0;
  } catch (error) {
    const count = Number.parseFloat(String(error.stderr));
    if (Number.isNaN(count)) throw error;
    return count;
  }
}

const inked = (crop) => Number(execFileSync('convert', [crop, '-threshold', '50%', '-negate', '-format', '%[fx:mean*w*h]', 'info:'], { encoding: 'utf8' }));

let reader;
test('the reader opens a lesson', async () => {
  reader = await readers.start();
  await openInReader(reader, LESSON);
});

for (const label of ['黑', '宋']) {
  test(`with ${label}, two Chinese characters have glyphs of their own, unlike an unassigned code point`, async () => {
    await chooseFamily(reader, label);
    const [zhong, guo, missing] = await canvasGlyphs(reader, ['中', '国', UNASSIGNED]);
    assert.ok(zhong.ink > 0 && guo.ink > 0, `nothing drawn: ${JSON.stringify({ zhong, guo })}`);
    assert.notEqual(zhong.hash, guo.hash, '中 and 国 are drawn alike');
    assert.notEqual(zhong.hash, missing.hash, '中 is drawn as the missing-glyph box');
    assert.notEqual(guo.hash, missing.hash, '国 is drawn as the missing-glyph box');
  });
}

test('宋 and 黑 draw the same Chinese text with different faces, on canvas and on screen', async () => {
  const text = '经典诵读';
  await chooseFamily(reader, '黑');
  const [sansCanvas] = await canvasGlyphs(reader, [text]);
  const [sansScreen] = await screenGlyphs(reader, 'sans', [[text]]);
  await chooseFamily(reader, '宋');
  const [serifCanvas] = await canvasGlyphs(reader, [text]);
  const [serifScreen] = await screenGlyphs(reader, 'serif', [[text]]);
  assert.notEqual(serifCanvas.hash, sansCanvas.hash, 'the canvas draws 宋 like 黑');
  assert.ok(inked(sansScreen) > 100 && inked(serifScreen) > 100, 'the probe text is not on screen');
  assert.ok(differingPixels(sansScreen, serifScreen) > 200, `宋 and 黑 look alike on screen; see ${shots}`);
});

// Each row: the probe's own language, and whether it must look like the page's text.
const FORMS = [
  ['zh-CN', true],
  ['ja', false],
  ['zh-TW', false],
];
for (const label of ['黑', '宋']) {
  test(`with ${label}, the lesson shows Simplified forms, not Japanese or Taiwan ones`, async () => {
    await chooseFamily(reader, label);
    const [page, ...others] = await screenGlyphs(reader, `forms-${label === '宋' ? 'serif' : 'sans'}`,
      [[REGIONAL], ...FORMS.map(([lang]) => [REGIONAL, lang])]);
    FORMS.forEach(([lang, same], i) => {
      const difference = differingPixels(page, others[i]);
      if (same) assert.equal(difference, 0, `the page's text is not drawn as ${lang}`);
      else assert.ok(difference > 50, `the page's text is drawn with ${lang} forms`);
    });
  });
}

test('after the switch to Traditional, the lesson shows Taiwan forms, and Simplified ones after the switch back', async () => {
  await chooseFamily(reader, '黑');
  const toggle = async (label) => {
    await click(reader, '.book-header .opencc-btn');
    await waitInPage(reader, `return document.querySelector('.book-header .opencc-btn').textContent.trim() === ${JSON.stringify(label)}`, { timeoutMs: 60000 });
  };
  await toggle('简');
  let [page, tw, cn] = await screenGlyphs(reader, 'forms-traditional', [[REGIONAL], [REGIONAL, 'zh-TW'], [REGIONAL, 'zh-CN']]);
  assert.equal(differingPixels(page, tw), 0, 'the Traditional page is not drawn with Taiwan forms');
  assert.ok(differingPixels(page, cn) > 50, 'the Traditional page is drawn with Simplified forms');
  assert.equal(await reader.run("return document.documentElement.lang"), 'zh-CN', 'the page keeps its language for search');

  await toggle('繁');
  [page, tw, cn] = await screenGlyphs(reader, 'forms-simplified', [[REGIONAL], [REGIONAL, 'zh-TW'], [REGIONAL, 'zh-CN']]);
  assert.equal(differingPixels(page, cn), 0, 'the page switched back is not drawn with Simplified forms');
  assert.equal(await reader.quit(), 0);
});
