// The command bridge in the real reader window: which page may call what (every key of the
// grant table, from every kind of caller), values that cross the bridge unchanged and never
// run, open_url and its window `external`, and the links retargeted at start-up.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import { after, before, describe, test } from 'node:test';

import { APP_ORIGIN } from './driven.mjs';
import { click, openInReader, waitInPage } from './reader-page.mjs';
import { useReaders } from './readers.mjs';

const HOME = `${APP_ORIGIN}/`;
const LESSON = `${APP_ORIGIN}/vellomiratheon/vellomiratheon-03/2770.html`;
const modules = JSON.parse(readFileSync(new URL('../../host/permissions/modules.json', import.meta.url), 'utf8'));
const APP_COMMANDS = ['open_url', 'check_for_update', 'download_and_install_update', 'do_install_update'];
const GRANTED = [
  ...modules.modules.flatMap((m) => m.default.map((c) => `plugin:${m.key}|${c}`)),
  ...APP_COMMANDS,
];
const REFUSED = modules.modules.flatMap((m) => m.other.map((c) => `plugin:${m.key}|${c}`));
const notAllowed = (key) => `Command ${key} not allowed by ACL`;
// Calls whose arguments would do something lasting; the rest get no arguments at all.
const SAFE_ARGUMENTS = { open_url: { url: 'relative-only' } };

const readers = useReaders('vellomira-bridge-');
// A script literal for the driven reader's line protocol, where U+2028 and U+2029 would end the line.
const literal = (value) => JSON.stringify(value).replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');

// A loopback web server the test owns; it counts the requests it gets.
let server;
let serverUrl;
const hits = [];
before(async () => {
  server = http.createServer((req, res) => {
    hits.push(req.url);
    res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Access-Control-Allow-Origin': '*' });
    res.end('<!DOCTYPE html><title>outside</title><p>outside page</p>');
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  serverUrl = `http://127.0.0.1:${server.address().port}`;
});
after(() => server.close());

// Calls every key in the page of `label` and returns { key: ['ok', value] | ['err', text] }.
function callAll(reader, keys, label = 'main') {
  return reader.run(`
    const keys = ${JSON.stringify(keys)};
    const args = ${JSON.stringify(SAFE_ARGUMENTS)};
    const out = {};
    for (const key of keys) {
      try { out[key] = ['ok', await window.__VELLOMIRA__.core.invoke(key, args[key] || {})]; }
      catch (e) { out[key] = ['err', e]; }
    }
    return out;`, label);
}

describe('permissions', () => {
  test('the grant table has 96 keys and the manifests 71 more, refused', () => {
    assert.equal(GRANTED.length, 96);
    assert.equal(REFUSED.length, 71);
  });

  test('from main on the app origin: granted keys run, the others are refused by name', async () => {
    const reader = await readers.start();
    const seen = await callAll(reader, [...GRANTED, ...REFUSED]);
    for (const key of GRANTED) {
      assert.notDeepEqual(seen[key], ['err', notAllowed(key)], `${key} is granted`);
    }
    for (const key of REFUSED) assert.deepEqual(seen[key], ['err', notAllowed(key)]);
    assert.deepEqual(seen['plugin:app|version'], ['ok', '31.36.0']);
    assert.deepEqual(seen['plugin:window|title'], ['ok', 'Vellomira']);

    const odd = await callAll(reader, ['open_urlx', 'OPEN_URL', 'open_url ', 'Check_for_update', 'plugin:nothing|here',
      'plugin:window|TITLE', 'plugin:window|title ', 'plugin:', '']);
    for (const key of ['open_urlx', 'OPEN_URL', 'open_url ', 'Check_for_update', '']) {
      assert.deepEqual(odd[key], ['err', `Command ${key} not found`]);
    }
    for (const key of ['plugin:nothing|here', 'plugin:window|TITLE', 'plugin:window|title ', 'plugin:']) {
      assert.deepEqual(odd[key], ['err', notAllowed(key)]);
    }
    assert.equal(await reader.quit(), 0);
  });

  test('from another origin in main, from an iframe of another origin, and from external: all refused', async () => {
    const reader = await readers.start();
    // An iframe of another origin inside the app page, calling through its own bridge.
    const framed = await reader.run(`
      const frame = document.createElement('iframe');
      frame.src = 'data:text/html,' + encodeURIComponent("<script>const keys = ['plugin:app|version', 'check_for_update'];" +
        "Promise.all(keys.map((k) => window.__VELLOMIRA__ ? window.__VELLOMIRA__.core.invoke(k).then((v) => ['ok', v], (e) => ['err', e]) : ['none']))" +
        ".then((r) => parent.postMessage(JSON.stringify(r), '*'));<\\/script>");
      const answer = new Promise((resolve) => addEventListener('message', (e) => resolve(JSON.parse(e.data)), { once: true }));
      document.body.appendChild(frame);
      return await answer;`);
    for (const [kind, value] of framed) assert.ok(kind === 'none' || (kind === 'err' && /not allowed by ACL/.test(value)), JSON.stringify(framed));
    // The iframe cannot reach the app page's document to post in its name.
    assert.equal(await reader.run(`
      const frame = document.createElement('iframe');
      frame.src = 'data:text/html,' + encodeURIComponent("<script>let r; try { parent.document.dispatchEvent(new CustomEvent('vellomira:invoke', { detail: '{}' })); r = 'reached'; } catch (e) { r = 'blocked'; } parent.postMessage(r, '*');<\\/script>");
      const answer = new Promise((resolve) => addEventListener('message', (e) => resolve(e.data), { once: true }));
      document.body.appendChild(frame);
      return await answer;`), 'blocked');

    const keys = [...GRANTED.filter((k) => k !== 'plugin:window|internal_toggle_maximize'), ...REFUSED];
    // The window external, on a page of its own.
    await reader.openExternal(`${serverUrl}/external`);
    await reader.waitForLine((l) => l.startsWith('window-load-finished external '));
    const fromExternal = await callAll(reader, keys, 'external');
    for (const key of keys) assert.deepEqual(fromExternal[key], ['err', notAllowed(key)], `external: ${key}`);
    await reader.close('external');

    // A page of another origin in main itself.
    const mark = reader.lines.length;
    await reader.run(`location.href = ${JSON.stringify(`${serverUrl}/other`)}; return true`);
    await reader.loaded(`${serverUrl}/other`, { after: mark });
    const fromOther = await callAll(reader, keys);
    for (const key of keys) assert.deepEqual(fromOther[key], ['err', notAllowed(key)], `other origin: ${key}`);
    assert.equal(await reader.quit(), 0);
  });
});

describe('values crossing the bridge', () => {
  const HOSTILE = [
    "it's", '"double"', 'back\\slash', 'line\nbreak\r', 'sep\u2028arators\u2029', '</script><script>window.__pwned = 1</script>',
    "'); window.__pwned = 1; ('", '"); window.__pwned = 1; ("', 'lone \ud800 high', 'lone \udfff low', 'pair \ud83d\ude00',
    '\u0000nul', '\ufdd0 marker', '`${window.__pwned = 1}`',
  ];

  test('results, rejection texts and event payloads arrive exactly and run nothing', async () => {
    const reader = await readers.start();
    const seen = await reader.run(`
      const hostile = ${literal(HOSTILE)};
      const api = window.__VELLOMIRA__;
      const out = { results: [], rejections: [], events: [] };
      const heard = [];
      const stop = await api.event.listen('smuggle', (message) => heard.push(message.payload));
      for (const text of hostile) {
        out.results.push(await api.core.invoke('plugin:path|basename', { path: '/folder/' + text }));
        try { await api.core.invoke(text); } catch (e) { out.rejections.push(e); }
        await api.event.emit('smuggle', { text, list: [text] });
      }
      for (let i = 0; i < 50 && heard.length < hostile.length; i += 1) await new Promise((r) => setTimeout(r, 50));
      await stop();
      out.events = heard;
      out.pwned = window.__pwned === undefined ? null : window.__pwned;
      return out;`);
    assert.equal(seen.pwned, null, 'no value ran as script');
    assert.deepEqual(seen.results, HOSTILE.map((t) => (t.includes('/') ? t.slice(t.lastIndexOf('/') + 1) : t)));
    assert.deepEqual(seen.rejections, HOSTILE.map((t) => `Command ${t} not found`));
    assert.deepEqual(seen.events, HOSTILE.map((t) => ({ text: t, list: [t] })));
    assert.equal(await reader.quit(), 0);
  });
});

// Nothing a page, a frame or another window sends can end the reader: wrong argument
// types reject with a text, and a message too deep to copy is refused on its text.
describe('hostile calls', () => {
  const NAMES = ['url', 'label', 'x', 'y', 'event', 'handler', 'eventId', 'payload', 'target', 'rid', 'headers',
    'timeout', 'proxy', 'allowDowngrades', 'onEvent', 'path', 'paths', 'ext', 'updateRid', 'bytesRid'];
  const VALUES = [null, true, -1, 1.5, 1e300, 18446744073709551616, '', 'x', [], {}, [[1, 2]], { a: {} }];
  // Sends, from the document it runs in, a call whose arguments nest 200,000 deep (about
  // 400 KB, which the page's own JSON.parse accepts) and resolves with the bridge's answer.
  const SEND_DEEP = `new Promise((resolve) => {
      const call = '{"id":987654,"cmd":"plugin:app|version","args":{"a":' + '['.repeat(200000) + ']'.repeat(200000) + '}}';
      document.addEventListener('vellomira:reply', (e) => { const a = JSON.parse(e.detail); if (a.id === 987654) resolve(a); });
      document.dispatchEvent(new CustomEvent('vellomira:invoke', { detail: call }));
      setTimeout(() => resolve({ ok: 'no answer' }), 5000);
    })`;

  test('every granted command, given wrongly typed arguments, settles with a value or a text', async () => {
    const reader = await readers.start();
    const keys = GRANTED.filter((k) => k !== 'plugin:window|internal_toggle_maximize');
    const seen = await reader.run(`
      const keys = ${JSON.stringify(keys)};
      const values = ${JSON.stringify(VALUES)};
      const names = ${JSON.stringify(NAMES)};
      const odd = [];
      for (const value of values) {
        const args = Object.fromEntries(names.map((n) => [n, value]));
        for (const key of keys) {
          try { await window.__VELLOMIRA__.core.invoke(key, args); }
          catch (e) { if (typeof e !== 'string') odd.push([key, value, String(e)]); }
        }
      }
      return odd;`);
    assert.deepEqual(seen, []);
    assert.deepEqual(await reader.run(`return await window.__VELLOMIRA__.core.invoke('plugin:updater|check', { allowDowngrades: null }).then(() => 'ok', (e) => e)`),
      await reader.run(`return await window.__VELLOMIRA__.core.invoke('plugin:updater|check', {}).then(() => 'ok', (e) => e)`));
    assert.equal(await reader.run(`return await window.__VELLOMIRA__.core.invoke('plugin:app|version')`), '31.36.0');
    assert.equal(await reader.quit(), 0);
  });

  test('a message nested 200,000 deep is refused from the app page, a data: frame in it and external', async () => {
    const reader = await readers.start();
    const fromPage = await reader.run(`return await ${SEND_DEEP}`);
    assert.equal(fromPage.ok, false);
    assert.match(fromPage.text, /nested deeper than 32 levels/);

    const fromFrame = await reader.run(`
      const frame = document.createElement('iframe');
      frame.src = 'data:text/html,' + encodeURIComponent('<script>(' + ${JSON.stringify(`async () => parent.postMessage(JSON.stringify(await ${SEND_DEEP}), '*')`)} + ')()<\/script>');
      const answer = new Promise((resolve) => addEventListener('message', (e) => resolve(JSON.parse(e.data)), { once: true }));
      document.body.appendChild(frame);
      return await answer;`);
    assert.notEqual(fromFrame.ok, true, JSON.stringify(fromFrame).slice(0, 200));

    await reader.openExternal(`${serverUrl}/deep`);
    await reader.waitForLine((l) => l.startsWith('window-load-finished external '));
    const fromExternal = await reader.run(`return await ${SEND_DEEP}`, 'external');
    assert.notEqual(fromExternal.ok, true);
    await reader.close('external');

    assert.equal(await reader.run(`return await window.__VELLOMIRA__.core.invoke('plugin:app|version')`), '31.36.0');
    assert.equal(await reader.quit(), 0);
  });
});

describe('open_url', () => {
  test('opens nothing but http and https addresses', async () => {
    const reader = await readers.start();
    for (const url of ['file:///etc/passwd', 'file:///', 'javascript:alert(1)', 'data:text/html,<p>x</p>', 'about:blank']) {
      const answer = await reader.run(`try { return ['ok', await window.__VELLOMIRA__.core.invoke('open_url', { url: ${JSON.stringify(url)} })]; } catch (e) { return ['err', e]; }`);
      assert.equal(answer[0], 'err', url);
      assert.match(answer[1], /^only http and https addresses can be opened, not [a-z]+:$/, url);
    }
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.ok(!reader.lines.some((l) => l.startsWith('window-load-finished external')), 'nothing opened');
    assert.equal(await reader.quit(), 0);
  });

  test('opens external on an absolute address, once; a relative one is refused', async () => {
    const reader = await readers.start();
    const before = hits.length;
    const invoke = (url) => reader.run(`try { return ['ok', await window.__VELLOMIRA__.core.invoke('open_url', { url: ${JSON.stringify(url)} })]; } catch (e) { return ['err', e]; }`);

    const relative = await invoke('index.html');
    assert.equal(relative[0], 'err');
    assert.match(relative[1], /not absolute/);
    assert.deepEqual(await invoke(undefined), ['err', 'invalid args `url` for command `open_url`: command open_url missing required key url']);
    assert.deepEqual(await invoke(42), ['err', 'invalid args `url` for command `open_url`: invalid type: number, expected a string']);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.ok(!reader.lines.some((l) => l.startsWith('window-load-finished external')), 'nothing opened');

    assert.deepEqual(await invoke(`${serverUrl}/first`), ['ok', null]);
    await reader.waitForLine((l) => l.startsWith(`window-load-finished external ${serverUrl}/first`));
    assert.deepEqual(hits.slice(before).filter((u) => u === '/first'), ['/first']);
    const second = await invoke(`${serverUrl}/second`);
    assert.deepEqual(second, ['err', 'a window labelled `external` already exists']);
    assert.ok(!hits.includes('/second'));

    // Closing main leaves the reader running while external is open.
    await reader.close('main');
    await new Promise((resolve) => setTimeout(resolve, 1000));
    assert.equal(reader.child.exitCode, null, 'the reader still runs with external open');
    await reader.close('external');
    const { code } = await reader.exited;
    assert.equal(code, 0);
  });
});

describe('links that open a new window', () => {
  // A loopback address instead of the publisher's site; the page's own link is kept.
  const retarget = (selector, inner) => `
    const link = document.querySelector(${JSON.stringify(selector)});
    link.href = ${JSON.stringify('__URL__')};
    ${inner ? "link.insertAdjacentHTML('afterbegin', '<span class=\"inner-mark\">&#9733;</span>');" : ''}
    link.scrollIntoView({ block: 'center' });
    return link.getAttribute('target');`;

  for (const [name, selector, inner] of [
    ['the motto link', '.f_bq a', false],
    ['"安装APP不迷路"', 'a#app', false],
    ['an element inside the motto link', '.f_bq a', true],
  ]) {
    test(`${name} in the first document navigates main itself`, async () => {
      const reader = await readers.start();
      await waitInPage(reader, "return document.readyState === 'complete'");
      const url = `${serverUrl}/retarget-${encodeURIComponent(name)}`;
      assert.equal(await reader.run(retarget(selector, inner).replace('__URL__', url)), '_blank');
      const mark = reader.lines.length;
      await click(reader, inner ? `${selector} .inner-mark` : selector);
      await reader.loaded(url, { after: mark });
      assert.ok(!reader.lines.some((l) => l.startsWith('window-load-finished external')));
      assert.equal(await reader.quit(), 0);
    });
  }

  test('after a full page load the web view\'s default applies again', async () => {
    const reader = await readers.start();
    await openInReader(reader, LESSON); // a full load: the start-up script is gone
    const url = `${serverUrl}/after-full-load`;
    assert.equal(await reader.run(retarget('a#app', false).replace('__URL__', url)), '_blank');
    const mark = reader.lines.length;
    await click(reader, 'a#app');
    await new Promise((resolve) => setTimeout(resolve, 2000));
    assert.ok(!reader.lines.slice(mark).some((l) => l.includes(url)), 'main did not follow the link');
    assert.equal(await reader.run('return location.href'), LESSON);
    assert.equal(await reader.quit(), 0);
  });
});
