// Read-aloud: the request the page sends to the speech service, the fallback
// endpoint, the alerts, and the button through loading, playing, stop and replay.
// The service is our fake one on 127.0.0.1; the endpoint hosts of the site
// settings are mapped to it inside this browser only.
import { test, before, after, beforeEach } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { useSiteBrowser, openPage, ORIGIN } from './harness.mjs';
import { startFakeSpeechService, EXPECTED_BODY_KEYS } from './support/fake-speech-service.mjs';

const settings = JSON.parse(readFileSync(new URL('../../site/settings.json', import.meta.url), 'utf8'));
const ENDPOINTS = settings.speech.endpoints;
const LOCAL_ENDPOINT = settings.speech.localEndpoint;
const TOKEN = settings.speech.token;
const HOSTS = ENDPOINTS.map((url) => new URL(url).hostname);
const [PRIMARY, FALLBACK] = HOSTS;
const LESSON = '/vellomiratheon/vellomiratheon-01/2657.html';
// A lesson with its seven day sections (the first lesson is an introduction without any).
const LESSON_WITH_DAYS = '/vellomiratheon/vellomiratheon-01/2696.html';
const BUTTON = '.book-header a[aria-label="语音播报"]';

let speech;
before(async () => {
  speech = await startFakeSpeechService({ origin: ORIGIN, token: TOKEN, hosts: HOSTS });
});
// The endpoint hosts skip the site proxy and resolve to the fake service.
const site = useSiteBrowser(() => ({ args: speech.chromiumArgs(), proxyBypass: HOSTS }));
after(async () => {
  await speech?.close();
});
beforeEach(() => speech.reset());

// A lesson page that records its alerts and console lines.
async function openLesson(path = LESSON) {
  const page = await openPage(site.browser, path);
  const seen = { alerts: [], console: [] };
  page.on('dialog', (dialog) => {
    seen.alerts.push(dialog.message());
    dialog.accept();
  });
  page.on('console', (message) => seen.console.push({ type: message.type(), text: message.text() }));
  await page.waitForSelector(BUTTON);
  return { page, seen };
}

// The button's icon state and the text that follows the icon.
async function buttonState(page) {
  return page.locator(BUTTON).evaluate((link) => {
    const icon = link.querySelector('i');
    const state = ['fa-volume-up', 'fa-spinner', 'fa-spin', 'fa-stop'].filter((c) => icon.classList.contains(c)).join(' ');
    return { icon: state, hasFa: icon.classList.contains('fa'), text: link.textContent };
  });
}

async function waitForButton(page, icon) {
  await page.waitForFunction(([selector, cls]) => {
    const i = document.querySelector(selector + ' i');
    return i && i.classList.contains(cls);
  }, [BUTTON, icon], { timeout: 15000 });
}

async function until(condition, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > end) throw new Error('condition not met in time');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The hosts asked, in order, with the browser's own retries of a request folded into one.
function hostsInOrder() {
  return speech.requests.map((r) => r.host).filter((host, i, all) => i === 0 || all[i - 1] !== host);
}

const IDLE = { icon: 'fa-volume-up', hasFa: true, text: '' };
const LOADING = { icon: 'fa-spinner fa-spin', hasFa: true, text: ' 合成中' };
const PLAYING = { icon: 'fa-stop', hasFa: true, text: ' 停止' };

test('a press sends the exact request: token, JSON body in order, the lesson text without the update line', async () => {
  const { page, seen } = await openLesson(LESSON_WITH_DAYS);
  speech.setBehaviour(PRIMARY, 'hold');
  await page.click(BUTTON);
  await waitForButton(page, 'fa-spinner');
  assert.deepEqual(await buttonState(page), LOADING);

  // Presses while the spinner shows are ignored.
  await page.click(BUTTON);
  await page.click(BUTTON);
  await new Promise((resolve) => setTimeout(resolve, 300));
  assert.equal(speech.requests.length, 1);

  const [request] = speech.requests;
  assert.equal(request.host, PRIMARY);
  assert.equal(request.method, 'POST');
  assert.equal(request.path, '/v1/audio/speech');
  assert.equal(request.headers.authorization, `Bearer ${TOKEN}`);
  assert.match(request.headers['content-type'], /^application\/json/);
  assert.equal(request.headers.origin, ORIGIN);
  assert.equal(request.fault, null);
  assert.deepEqual(Object.keys(request.body), EXPECTED_BODY_KEYS);
  const { input, ...template } = request.body;
  assert.deepEqual(template, {
    model: 'tts-1',
    voice: 'zh-CN-YunjianNeural',
    style: 'narration-relaxed',
    role: 'YoungAdultFemale',
    styleDegree: 1.5,
    speed: 1,
    pitch: 0.95,
    cleaning_options: { remove_markdown: true, remove_emoji: true, remove_urls: true, remove_line_breaks: false },
  });
  assert.ok(speech.preflights.some((p) => p.host === PRIMARY && p.origin === ORIGIN), 'the browser asked before sending');

  const page_ = await page.evaluate(() => ({
    title: document.querySelector('.markdown-section h1').textContent.trim(),
    days: [...document.querySelectorAll('.markdown-section h2')].map((h) => h.textContent.trim()),
    last: [...document.querySelectorAll('.markdown-section p')].pop().textContent.trim(),
  }));
  assert.ok(input.startsWith(page_.title), 'the text starts with the lesson title');
  assert.equal(input, input.trim());
  assert.ok(page_.days.length > 0, 'the lesson has day sections to look for');
  for (const day of page_.days) assert.ok(input.includes(day), `the text holds the day section ${day}`);
  assert.ok(input.includes(page_.last), 'the text holds the last paragraph');
  assert.ok(!input.includes('最后更新于：'), 'no last-update line');
  assert.ok(!input.includes('安装APP不迷路'), 'no app link text');
  // The page itself still shows the update line: only a copy was trimmed.
  assert.equal(await page.locator('.markdown-section .sa-last-update-time').count(), 1);

  speech.release();
  await waitForButton(page, 'fa-stop');
  assert.deepEqual(await buttonState(page), PLAYING);
  assert.deepEqual(seen.alerts, []);
  await page.close();
});

test('playing: a press stops, the next replays without a request, and the end of the clip restores the speaker', async () => {
  const { page } = await openLesson();
  await page.click(BUTTON);
  await waitForButton(page, 'fa-stop');
  assert.equal(speech.requests.length, 1);

  await page.click(BUTTON);
  assert.deepEqual(await buttonState(page), IDLE);

  await page.click(BUTTON);
  await waitForButton(page, 'fa-stop');
  assert.deepEqual(await buttonState(page), PLAYING);

  // The clip lasts a few seconds; its end returns the button to idle.
  await waitForButton(page, 'fa-volume-up');
  assert.deepEqual(await buttonState(page), IDLE);
  await page.click(BUTTON);
  await waitForButton(page, 'fa-stop');
  assert.equal(speech.requests.length, 1, 'replays never ask the service again');
  await page.close();
});

test('a failing primary endpoint falls back to the second with the same body', async () => {
  for (const failure of ['error', 'drop']) {
    speech.reset();
    const { page, seen } = await openLesson();
    speech.setBehaviour(PRIMARY, failure);
    await page.click(BUTTON);
    await waitForButton(page, 'fa-stop');
    // Chromium itself may retry once on a dropped keep-alive connection.
    assert.deepEqual(hostsInOrder(), [PRIMARY, FALLBACK], failure);
    const last = speech.requests.at(-1);
    assert.equal(last.bodyText, speech.requests[0].bodyText, failure);
    assert.equal(last.fault, null, failure);
    const warning = seen.console.find((m) => m.type === 'warning');
    assert.ok(warning && warning.text.startsWith(`接口 ${ENDPOINTS[0]} 失败:`), `${failure}: ${JSON.stringify(seen.console)}`);
    if (failure === 'error') assert.match(warning.text, /Status 503/);
    assert.deepEqual(seen.alerts, []);
    await page.close();
  }
});

test('both remote endpoints and the local voice down: the alert, the button idle, and the next press asks again', async () => {
  const { page, seen } = await openLesson();
  speech.setBehaviour(PRIMARY, 'error');
  speech.setBehaviour(FALLBACK, 'drop');
  const localAsked = [];
  await page.route(LOCAL_ENDPOINT, (route) => {
    localAsked.push(route.request().method());
    return route.abort('connectionrefused');
  });
  await page.click(BUTTON);
  await until(() => seen.alerts.length > 0);
  assert.deepEqual(seen.alerts, ['语音服务暂时不可用，请稍后再试。']);
  assert.deepEqual(await buttonState(page), IDLE);
  assert.deepEqual(hostsInOrder(), [PRIMARY, FALLBACK]);
  assert.ok(localAsked.length > 0, 'the local voice was asked last');

  speech.reset();
  await page.click(BUTTON);
  await waitForButton(page, 'fa-stop');
  assert.deepEqual(hostsInOrder(), [PRIMARY]);
  await page.close();
});

test('too little text: the alert and nothing sent', async () => {
  const { page, seen } = await openLesson();
  await page.evaluate(() => {
    const section = document.querySelector('.markdown-section');
    // Only the update line and four characters are left.
    [...section.children].forEach((el) => { if (!el.querySelector('.sa-last-update-time')) el.remove(); });
    section.insertAdjacentHTML('afterbegin', '<h1> 四个字啊 </h1>');
  });
  await page.click(BUTTON);
  await page.waitForTimeout(300);
  assert.deepEqual(seen.alerts, ['正文内容太少，无法播报。']);
  assert.deepEqual(await buttonState(page), IDLE);
  assert.equal(speech.requests.length + speech.preflights.length, 0);
  await page.close();
});

test('audio the page cannot decode: the console error, the button idle, and the next press asks again', async () => {
  const { page, seen } = await openLesson();
  speech.setBehaviour(PRIMARY, 'garbage');
  await page.click(BUTTON);
  await until(() => seen.console.some((m) => m.type === 'error' && m.text.startsWith('Audio Error Code:')));
  await waitForButton(page, 'fa-volume-up');
  assert.deepEqual(await buttonState(page), IDLE);
  assert.deepEqual(seen.alerts, []);

  speech.setBehaviour(PRIMARY, 'ok');
  await page.click(BUTTON);
  await waitForButton(page, 'fa-stop');
  assert.deepEqual(hostsInOrder(), [PRIMARY], 'a second request to the primary');
  assert.equal(speech.requests.length, 2);
  await page.close();
});

test('the remote voice gives no timing: the highlight follows the sentence groups by the share of audio played, and leaves with the clip', async () => {
  const page = await site.browser.newPage();
  // Every highlight the page sets, with how far the audio had played then.
  await page.addInitScript(() => {
    window.__spoken = [];
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
      window.__audio = this;
      return play.call(this);
    };
    const registry = Object.getPrototypeOf(CSS.highlights);
    const set = registry.set;
    registry.set = function (name, highlight) {
      if (name === 'vellomira-reading') {
        const audio = window.__audio;
        window.__spoken.push({
          text: [...highlight].map((r) => r.toString()).join('').replace(/\s+/g, ''),
          played: audio.currentTime / audio.duration,
        });
      }
      return set.call(this, name, highlight);
    };
  });
  await openPage(site.browser, LESSON, { page });
  await page.waitForSelector(BUTTON);
  await page.click(BUTTON);
  await page.waitForFunction(() => window.__spoken.length >= 2, null, { timeout: 15000 });
  const [first, second] = await page.evaluate(() => window.__spoken);
  const { title, text } = await page.evaluate(() => {
    const copy = document.querySelector('.markdown-section').cloneNode(true);
    copy.querySelectorAll('.sa-last-update-time, rt').forEach((e) => e.remove());
    return { title: document.querySelector('.markdown-section h1').textContent.trim(), text: copy.textContent.replace(/\s+/g, '') };
  });
  assert.ok(first.text.startsWith(title) && text.startsWith(first.text), `group 1 first: ${first.text}`);
  assert.ok(second.text.length > 0 && text.slice(first.text.length).startsWith(second.text), `then group 2: ${second.text}`);
  // Group 1 as the audio starts; group 2 once the audio's share played reaches its place.
  assert.ok(first.played < 0.05, JSON.stringify(first));
  assert.ok(second.played >= first.text.length / text.length - 0.02 && second.played < 1, JSON.stringify(second));
  assert.equal(speech.requests.length, 1, 'one request for the whole text');

  await waitForButton(page, 'fa-volume-up');
  assert.equal(await page.evaluate(() => CSS.highlights.has('vellomira-reading')), false, 'cleared at the end of the clip');
  await page.close();
});
