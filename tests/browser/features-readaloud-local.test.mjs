// Read-aloud without a network: when both remote endpoints refuse connections, the
// reader's own voice (served by our site server as in the reader window) speaks the
// lesson, sent as tone-numbered pinyin from the page's reading engine with the run's
// own token; with a remote endpoint working it is never asked.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { useSiteServer, launchBrowser, openPage, ORIGIN } from './harness.mjs';
import { startFakeSpeechService } from './support/fake-speech-service.mjs';

const settings = JSON.parse(readFileSync(new URL('../../site/settings.json', import.meta.url), 'utf8'));
const TOKEN = settings.speech.token;
const REMOTE_HOSTS = settings.speech.endpoints.map((url) => new URL(url).hostname);
const LOCAL_ENDPOINT = settings.speech.localEndpoint;
const LESSON = '/vellomiratheon/vellomiratheon-01/2657.html';
const BUTTON = '.book-header a[aria-label="语音播报"]';

const site = useSiteServer();
// Only syllables with their tone and the pauses: nothing else reaches the voice.
const PINYIN_ONLY = /^[a-z]+[1-5]([,.]? [a-z]+[1-5])*[,.]?$/;

// The fields of a WAV answer: its header tags and how long it plays.
function wavInfo(bytes) {
  const view = Buffer.from(bytes);
  if (view.length < 44) return { riff: '', seconds: 0 };
  return {
    riff: view.subarray(0, 4).toString('latin1'),
    wave: view.subarray(8, 12).toString('latin1'),
    format: view.readUInt16LE(20),
    seconds: view.readUInt32LE(40) / view.readUInt32LE(28),
    dataMatchesLength: view.readUInt32LE(40) === view.length - 44,
  };
}

// A lesson page that records alerts and every answer of the local voice.
async function openLesson(browser, { page: given } = {}) {
  const page = await openPage(browser, LESSON, given ? { page: given } : {});
  const seen = { alerts: [], local: [], remote: [] };
  page.on('dialog', (dialog) => {
    seen.alerts.push(dialog.message());
    dialog.accept();
  });
  page.on('requestfinished', async (request) => {
    const url = new URL(request.url());
    if (request.url() === LOCAL_ENDPOINT && request.method() === 'POST') {
      const response = await request.response();
      seen.local.push({ input: JSON.parse(request.postData()).input, status: response.status(), wav: wavInfo(await response.body()) });
    } else if (REMOTE_HOSTS.includes(url.hostname)) {
      seen.remote.push(url.hostname);
    }
  });
  page.on('requestfailed', (request) => {
    if (REMOTE_HOSTS.includes(new URL(request.url()).hostname)) seen.remote.push(`${new URL(request.url()).hostname} failed`);
  });
  await page.waitForSelector(BUTTON);
  return { page, seen };
}

// Audio played sixteen times as fast, so that the first group ends within the test.
function playFast(page) {
  return page.addInitScript(() => {
    const play = HTMLMediaElement.prototype.play;
    HTMLMediaElement.prototype.play = function () {
      this.playbackRate = 16;
      return play.call(this);
    };
  });
}

async function waitForIcon(page, icon, timeout = 30000) {
  await page.waitForFunction(([selector, cls]) => {
    const i = document.querySelector(selector + ' i');
    return i && i.classList.contains(cls);
  }, [BUTTON, icon], { timeout });
}

async function until(condition, timeoutMs = 30000) {
  const end = Date.now() + timeoutMs;
  while (!condition()) {
    if (Date.now() > end) throw new Error('condition not met in time');
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// The local voice asked from the page itself, with the page's own request.
function askLocalVoice(page, input, { token = site.server.voiceToken } = {}) {
  return page.evaluate(async ([url, text, bearer]) => {
    const headers = { 'Content-Type': 'application/json' };
    if (bearer) headers.Authorization = `Bearer ${bearer}`;
    const response = await fetch(url, { method: 'POST', headers, body: JSON.stringify({ model: 'tts-1', input: text }) });
    return { status: response.status, type: response.headers.get('content-type'), bytes: [...new Uint8Array(await response.arrayBuffer())] };
  }, [LOCAL_ENDPOINT, input, token]);
}

describe('both remote endpoints refusing connections', () => {
  let browser;
  before(async () => {
    // Port 1 on loopback: every connection to the remote hosts is refused.
    browser = await launchBrowser(site.server, {
      args: [`--host-resolver-rules=${REMOTE_HOSTS.map((h) => `MAP ${h} 127.0.0.1:1`).join(', ')}`],
      proxyBypass: REMOTE_HOSTS,
    });
  });
  after(() => browser?.close());

  test('a press plays the lesson in the local voice: WAV answers, group by group, no alert', async () => {
    const { page, seen } = await openLesson(browser);
    await page.click(BUTTON);
    await waitForIcon(page, 'fa-stop');
    assert.deepEqual(seen.alerts, []);
    assert.deepEqual(seen.remote, REMOTE_HOSTS.map((h) => `${h} failed`), 'both remote endpoints were tried first');
    await until(() => seen.local.length >= 2);
    const [first, second] = seen.local;
    for (const answer of [first, second]) {
      assert.equal(answer.status, 200);
      assert.deepEqual(
        [answer.wav.riff, answer.wav.wave, answer.wav.format, answer.wav.dataMatchesLength],
        ['RIFF', 'WAVE', 1, true],
      );
      assert.ok(answer.wav.seconds > 0.5, JSON.stringify(answer.wav));
    }
    const title = await page.evaluate(() => window.vellomiraReadings.load()
      .then((engine) => engine.speechPinyin(document.querySelector('.markdown-section h1').textContent.trim())));
    for (const answer of [first, second]) assert.match(answer.input, PINYIN_ONLY);
    assert.ok(first.input.startsWith(title), `the first group starts with the lesson title: ${first.input}`);
    assert.ok(first.input.length <= second.input.length, 'the first group is the short one');

    // A press stops; the next replays from the first group without asking again.
    await page.click(BUTTON);
    await waitForIcon(page, 'fa-volume-up');
    const asked = seen.local.length;
    await page.click(BUTTON);
    await waitForIcon(page, 'fa-stop');
    await page.waitForTimeout(300);
    assert.equal(seen.local.length, asked);
    await page.close();
  });

  test('the group being spoken is highlighted and in view, moves on with the voice, and a stop clears it', async () => {
    const page = await browser.newPage();
    await playFast(page);
    await openPage(browser, LESSON, { page });
    await page.waitForSelector(BUTTON);
    const highlighted = () => page.evaluate(() => {
      const h = CSS.highlights.get('vellomira-reading');
      return h ? [...h].map((r) => r.toString()).join('') : null;
    });
    await page.click(BUTTON);
    await page.waitForFunction(() => CSS.highlights.has('vellomira-reading'), null, { timeout: 30000 });
    const first = await highlighted();
    const title = await page.evaluate(() => document.querySelector('.markdown-section h1').textContent.trim());
    assert.ok(first.startsWith(title), first);
    await page.waitForFunction((before) => {
      const h = CSS.highlights.get('vellomira-reading');
      return h && [...h].map((r) => r.toString()).join('') !== before;
    }, first, { timeout: 60000 });
    const second = await highlighted();
    assert.ok(second && second !== first, second);
    assert.ok(await page.evaluate(() => {
      const rect = [...CSS.highlights.get('vellomira-reading')][0].getBoundingClientRect();
      return rect.bottom > 0 && rect.top < window.innerHeight;
    }), 'the group is in view');
    // A press while it plays (not while the next group loads) stops and clears it.
    for (let pressed = false; !pressed;) {
      pressed = await page.evaluate((selector) => {
        const icon = document.querySelector(selector + ' i');
        if (!icon.classList.contains('fa-stop')) return false;
        document.querySelector(selector).click();
        return true;
      }, BUTTON);
      if (!pressed) await page.waitForTimeout(20);
    }
    await waitForIcon(page, 'fa-volume-up');
    assert.equal(await page.evaluate(() => CSS.highlights.has('vellomira-reading')), false);
    await page.close();
  });

  test('a press while the next group is being spoken stops the reading, and the late audio never plays', async () => {
    const page = await browser.newPage();
    await playFast(page);
    // The first group's audio comes at once; the later ones are held until released, so
    // that the first group ends while the second is still being spoken.
    let asked = 0;
    const held = [];
    await page.route(LOCAL_ENDPOINT, (route) => {
      asked += 1;
      if (asked === 1) route.continue();
      else held.push(route);
    });
    await openPage(browser, LESSON, { page });
    await page.waitForSelector(BUTTON);
    const played = () => page.evaluate(() => window.__played);
    await page.evaluate(() => {
      window.__played = [];
      document.addEventListener('playing', (e) => window.__played.push(e.target.currentSrc), true);
    });
    await page.click(BUTTON);
    await waitForIcon(page, 'fa-stop');
    await waitForIcon(page, 'fa-spinner', 60000);
    assert.equal(await page.getAttribute(BUTTON, 'aria-pressed'), 'true');
    await page.click(BUTTON);
    await waitForIcon(page, 'fa-volume-up');
    assert.equal(await page.getAttribute(BUTTON, 'aria-pressed'), 'false');
    const before = (await played()).length;
    await until(() => held.length >= 1);
    held.forEach((route) => route.continue());
    await page.waitForTimeout(500);
    assert.equal((await played()).length, before, 'no audio started after the stop');
    assert.ok(await page.evaluate((selector) => document.querySelector(selector + ' i').classList.contains('fa-volume-up'), BUTTON));
    // The next press reads again from the first group.
    await page.click(BUTTON);
    await waitForIcon(page, 'fa-stop');
    const highlight = await page.evaluate(() => [...CSS.highlights.get('vellomira-reading')].map((r) => r.toString()).join(''));
    const title = await page.evaluate(() => document.querySelector('.markdown-section h1').textContent.trim());
    assert.ok(highlight.startsWith(title), highlight);
    await page.close();
  });

  // The web view now and then fails to load a clip of the reader's own voice. Here the
  // second group's first addresses (one, or every one) point at bytes no player takes.
  for (const { name, broken, goesOn } of [
    { name: 'a group that fails to load once is loaded again from the same audio, and the reading goes on', broken: 1, goesOn: true },
    { name: 'a group that fails every time stops the reading once, without asking again in a loop', broken: 1000, goesOn: false },
  ]) {
    test(name, async () => {
      const page = await browser.newPage();
      await playFast(page);
      await page.addInitScript((count) => {
        const real = URL.createObjectURL;
        window.__made = 0;
        window.__playedSources = [];
        URL.createObjectURL = function (blob) {
          window.__made += 1;
          const bad = window.__made >= 2 && window.__made < 2 + count;
          return real.call(URL, bad ? new Blob(['not audio at all'], { type: 'audio/wav' }) : blob);
        };
        const play = HTMLMediaElement.prototype.play;
        HTMLMediaElement.prototype.play = function () {
          if (this.src.startsWith('blob:')) {
            window.__audio = this;
            window.__playedSources.push(this.src);
          }
          return play.call(this);
        };
      }, broken);
      const { page: lesson, seen } = await openLesson(browser, { page });
      await lesson.click(BUTTON);
      if (goesOn) {
        // The second group plays through from a fresh address (the reading then goes on to
        // the next group, or ends there), with no second request to the voice for it.
        await lesson.waitForFunction(() => {
          const [, failed, again] = window.__playedSources;
          return !!again && again !== failed && (window.__playedSources.length >= 4 || (window.__audio.ended && window.__audio.src === again));
        }, null, { timeout: 60000 });
        assert.equal(new Set(seen.local.map((answer) => answer.input)).size, seen.local.length, 'no group asked for twice');
      } else {
        await lesson.waitForFunction(() => window.__playedSources.length >= 2, null, { timeout: 60000 });
        await waitForIcon(lesson, 'fa-volume-up');
        assert.equal(await lesson.getAttribute(BUTTON, 'aria-pressed'), 'false');
        const made = await lesson.evaluate(() => window.__made);
        await lesson.waitForTimeout(500);
        assert.equal(await lesson.evaluate(() => window.__made), made, 'no address made after the stop');
        // Group 1, the group's first address and its two reloads.
        assert.ok(made <= 4, `${made} addresses made`);
      }
      assert.deepEqual(seen.alerts, []);
      await lesson.close();
    });
  }

  test('the local voice: longer text, longer audio; no token or a wrong one, refused', async () => {
    const page = await openPage(browser, LESSON);
    const short = await askLocalVoice(page, 'xue2 er2 shi2 xi2 zhi1.');
    const long = await askLocalVoice(page, 'xue2 er2 shi2 xi2 zhi1, bu4 yi4 yue4 hu1? you3 peng2 zi4 yuan3 fang1 lai2, bu4 yi4 le4 hu1? ren2 bu4 zhi1 er2 bu4 yun4, bu4 yi4 jun1 zi3 hu1?');
    assert.equal(short.status, 200);
    assert.equal(short.type, 'audio/wav');
    assert.ok(wavInfo(long.bytes).seconds > 2 * wavInfo(short.bytes).seconds,
      `${wavInfo(short.bytes).seconds} s vs ${wavInfo(long.bytes).seconds} s`);

    // The token is this run's secret, not the remote service's built-in one.
    assert.equal((await askLocalVoice(page, 'xue2 er2.', { token: null })).status, 401);
    assert.equal((await askLocalVoice(page, 'xue2 er2.', { token: '000000' })).status, 401);
    assert.equal((await askLocalVoice(page, 'xue2 er2.', { token: TOKEN })).status, 401);
    // Han text or English words are not spoken at all.
    assert.equal((await askLocalVoice(page, '学而时习之。')).status, 400);
    assert.equal((await askLocalVoice(page, 'hello world.')).status, 400);
    await page.close();
  });

  test('sentences -> the pinyin the voice is handed: classical readings, numbers, Latin, Traditional', async () => {
    const page = await openPage(browser, LESSON);
    const speech = (texts) => page.evaluate((all) => window.vellomiraReadings.load()
      .then((engine) => all.map((text) => engine.speechPinyin(text))), texts);
    const cases = [
      ['子曰：“学而时习之，不亦说乎？”', 'zi3 yue1, xue2 er2 shi2 xi2 zhi1, bu4 yi4 yue4 hu1.'],
      ['其为人也孝弟', 'qi2 wei2 ren2 ye3 xiao4 ti4'],
      ['道千乘之国', 'dao3 qian1 sheng4 zhi1 guo2'],  // 道 = 导 (陆德明: 音导)
      ['曾子曰：吾日三省吾身。', 'zeng1 zi3 yue1, wu2 ri4 san1 xing3 wu2 shen1.'],
      ['今天的经文共80字。', 'jin1 tian1 de5 jing1 wen2 gong4 ba1 shi2 zi4.'],
      ['2025年，第105课', 'er4 ling2 er4 wu3 nian2, di4 yi1 bai3 ling2 wu3 ke4'],
      ['用Python读三遍！', 'yong4 du2 san1 bian4.'],
      ['《论语·学而》', 'lun2 yu3 xue2 er2'],
    ];
    assert.deepEqual(await speech(cases.map(([text]) => text)), cases.map(([, pinyin]) => pinyin));

    // Traditional glyphs after the script switch are read as their Simplified forms.
    await page.click('.opencc-btn');
    await page.waitForFunction(() => document.querySelector('.markdown-section h1').textContent.includes('課'), null, { timeout: 30000 });
    assert.deepEqual(await speech(['不亦說乎', '葉公問政', '其為仁之本與！']),
      ['bu4 yi4 yue4 hu1', 'she4 gong1 wen4 zheng4', 'qi2 wei2 ren2 zhi1 ben3 yu2.']);
    await page.click('.opencc-btn');
    await page.waitForFunction(() => document.querySelector('.markdown-section h1').textContent.includes('课'), null, { timeout: 30000 });
    await page.close();
  });

});

describe('a remote endpoint working', () => {
  let speech;
  let browser;
  before(async () => {
    speech = await startFakeSpeechService({ origin: ORIGIN, token: TOKEN, hosts: REMOTE_HOSTS });
    speech.setBehaviour(REMOTE_HOSTS[0], 'drop');
    browser = await launchBrowser(site.server, { args: speech.chromiumArgs(), proxyBypass: REMOTE_HOSTS });
  });
  after(async () => {
    await browser?.close();
    await speech?.close();
  });

  test('the fallback answers and the local voice is never asked', async () => {
    const { page, seen } = await openLesson(browser);
    const localRequests = [];
    page.on('request', (request) => {
      if (request.url() === LOCAL_ENDPOINT) localRequests.push(request.method());
    });
    await page.click(BUTTON);
    await waitForIcon(page, 'fa-stop');
    await page.waitForTimeout(300);
    assert.ok(speech.requests.some((r) => r.host === REMOTE_HOSTS[1]), 'the fallback answered');
    assert.deepEqual(localRequests, []);
    assert.deepEqual(seen.local, []);
    assert.deepEqual(seen.alerts, []);
    await page.close();
  });

  test('with pinyin ruby shown, the service gets each character once, without the readings', async () => {
    const { page } = await openLesson(browser);
    await page.click('.pinyin-btn');
    await page.waitForSelector('.markdown-section h1 ruby');
    const asked = speech.requests.length;
    await page.click(BUTTON);
    await waitForIcon(page, 'fa-stop');
    const sent = speech.requests.slice(asked).find((r) => r.host === REMOTE_HOSTS[1]);
    assert.ok(sent, 'the fallback was asked');
    const title = await page.evaluate(() => [...document.querySelector('.markdown-section h1 .pinyin-ruby').childNodes]
      .map((n) => (n.nodeName === 'RUBY' ? n.firstChild.nodeValue : n.textContent)).join('').trim());
    assert.ok(sent.body.input.startsWith(title), sent.body.input.slice(0, 40));
    assert.doesNotMatch(sent.body.input, /[a-zāáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜ]{2,}/, 'no pinyin in the text');
    await page.evaluate(() => localStorage.setItem('vellomira-pinyin', 'off'));
    await page.close();
  });
});
