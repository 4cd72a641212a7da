// Read-aloud without a network: when both remote endpoints refuse connections, the
// reader's own voice (served by our site server as in the reader window) speaks the
// lesson; with a remote endpoint working it is never asked.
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
async function openLesson(browser) {
  const page = await openPage(browser, LESSON);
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
function askLocalVoice(page, input, { token = TOKEN } = {}) {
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
    const title = await page.evaluate(() => document.querySelector('.markdown-section h1').textContent.trim());
    assert.ok(first.input.startsWith(title), 'the first group starts with the lesson title');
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

  test('the local voice: longer text, longer audio; no token or a wrong one, refused', async () => {
    const page = await openPage(browser, LESSON);
    const short = await askLocalVoice(page, '学而时习之。');
    const long = await askLocalVoice(page, '学而时习之，不亦说乎？有朋自远方来，不亦乐乎？人不知而不愠，不亦君子乎？');
    assert.equal(short.status, 200);
    assert.equal(short.type, 'audio/wav');
    assert.ok(wavInfo(long.bytes).seconds > 2 * wavInfo(short.bytes).seconds,
      `${wavInfo(short.bytes).seconds} s vs ${wavInfo(long.bytes).seconds} s`);

    assert.equal((await askLocalVoice(page, '学而时习之。', { token: null })).status, 401);
    assert.equal((await askLocalVoice(page, '学而时习之。', { token: '000000' })).status, 401);
    await page.close();
  });

  test('another origin cannot use the local voice', async () => {
    const page = await browser.newPage();
    await page.goto('about:blank');
    const outcome = await page.evaluate(async ([url, bearer]) => {
      try {
        const response = await fetch(url, {
          method: 'POST',
          headers: { Authorization: `Bearer ${bearer}`, 'Content-Type': 'application/json' },
          body: JSON.stringify({ input: '学而时习之。' }),
        });
        return `status ${response.status}`;
      } catch (e) {
        return 'refused';
      }
    }, [LOCAL_ENDPOINT, TOKEN]);
    assert.equal(outcome, 'refused');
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
});
