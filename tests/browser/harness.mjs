// Browser test harness: the built site, served by our own site server, in Debian's
// Chromium driven by playwright-core. Used by every tests/browser/*.test.mjs file.
//
//   import { useSiteBrowser, openPage, ORIGIN } from './harness.mjs';
//
//   const site = useSiteBrowser();                // server and browser for the whole file
//   test('...', async () => {
//     const page = await openPage(site.browser, '/vellomiratheon/vellomiratheon-01/2657.html');
//     ...                                         // page is a playwright Page
//     site.browser = await site.browser.restart(); // same profile, new browser process
//   });
//
// useSiteBrowser(options): registers node:test before/after hooks that start the site
//   server and one browser (launchBrowser's options, or a function returning them, called
//   when the hooks run) and close both after the file's tests. Returns { server, browser },
//   filled in by the before hook; the after hook closes whatever `browser` is then.
// useSiteServer(): the same for the site server alone, for files that launch their own
//   browsers (launchBrowser(site.server, ...)).
// startSiteServer(): runs the program named by VELLOMIRA_SITE_SERVER (CTest sets it to
//   the vellomira-site-server target), waits for its "listening on 127.0.0.1:PORT"
//   line and returns { port, proxy, stop() }.
// launchBrowser(server, options): options are
//   viewport  { width, height }, default 1280x720
//   userAgent text replacing the browser's user agent
//   args      extra Chromium switches (e.g. --host-resolver-rules=... for a fake service)
//   proxyBypass host names that go straight to the network instead of the site server
//             (e.g. hosts mapped to a fake service); loopback names are never proxied
//   profileDir an existing profile folder to reuse; by default a new temp folder
//   keepProfile true to leave a folder made here in place on close()
//   contextOptions more playwright launchPersistentContext options
// It returns { context, profileDir, newPage(), restart(options), close() }. Every page
// sees http://vellomira.localhost exactly as the reader window does.
// openPage(browser, path, { waitUntil }): opens ORIGIN + path in a new tab, waits for the
//   load event (default) and for the page runtime to have started; returns the Page.
// waitForRuntime(page): waits until gitbook has run its start-up queue and the reader's own
//   features have started (they start after the first paint).
// pressKey(page, key): sends one key press and resolves after it has been handled.
// setUserAgent(page, text): the user agent of one tab from its next load on, without
//   starting another browser.
// countNavigations(page, fn): the full page loads of the tab while fn runs.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { createInterface } from 'node:readline';
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';

export const ORIGIN = 'http://vellomira.localhost';
export const CHROMIUM = '/usr/bin/chromium';
const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
];
const SERVER_START_TIMEOUT_MS = 15000;

export function siteUrl(path) {
  return ORIGIN + path;
}

export async function startSiteServer(executable = process.env.VELLOMIRA_SITE_SERVER) {
  if (!executable) {
    throw new Error('VELLOMIRA_SITE_SERVER is not set: it must name the vellomira-site-server program (CTest sets it)');
  }
  const child = spawn(executable, [], { stdio: ['ignore', 'pipe', 'inherit'] });
  const lines = createInterface({ input: child.stdout });
  const port = await new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${executable} did not report its port in time`)), SERVER_START_TIMEOUT_MS);
    child.once('error', (e) => {
      clearTimeout(timer);
      reject(e);
    });
    child.once('exit', (code) => {
      clearTimeout(timer);
      reject(new Error(`${executable} ended with status ${code} before listening`));
    });
    // "listening on 127.0.0.1:PORT", then "voice token TOKEN".
    const seen = [];
    lines.on('line', (line) => {
      if (seen.length >= 2) return; // keep draining stdout
      seen.push(line.trim());
      const listening = /^listening on 127\.0\.0\.1:(\d+)$/.exec(seen[0]);
      if (!listening) {
        clearTimeout(timer);
        reject(new Error(`unexpected first line from ${executable}: ${seen[0]}`));
      } else if (seen.length === 2) {
        clearTimeout(timer);
        const token = /^voice token ([0-9a-f]+)$/.exec(seen[1]);
        if (token) resolve({ port: Number(listening[1]), voiceToken: token[1] });
        else reject(new Error(`unexpected second line from ${executable}: ${seen[1]}`));
      }
    });
  });
  child.removeAllListeners('exit');
  return {
    port: port.port,
    // The local voice's secret of this run, which the reader hands its own pages.
    voiceToken: port.voiceToken,
    proxy: `http://127.0.0.1:${port.port}`,
    stop: () =>
      new Promise((resolve) => {
        if (child.exitCode !== null || child.signalCode !== null) return resolve();
        child.once('exit', () => resolve());
        child.kill('SIGTERM');
      }),
  };
}

export async function launchBrowser(server, options = {}) {
  const profileDir = options.profileDir || mkdtempSync(join(tmpdir(), 'vellomira-profile-'));
  // A folder made here is deleted on close (also after restarts), one passed in is kept.
  const deleteOnClose = options.profileDir ? Boolean(options.deleteProfileOnClose) : !options.keepProfile;
  const context = await chromium.launchPersistentContext(profileDir, {
    executablePath: CHROMIUM,
    headless: true,
    args: [
      ...CHROMIUM_ARGS,
      `--proxy-server=${server.proxy}`,
      // *.localhost counts as loopback, which Chromium never proxies unless told to.
      `--proxy-bypass-list=${['<-loopback>', ...(options.proxyBypass || [])].join(';')}`,
      ...(options.args || []),
    ],
    viewport: options.viewport || { width: 1280, height: 720 },
    ...(options.userAgent ? { userAgent: options.userAgent } : {}),
    ...(options.contextOptions || {}),
  });
  // As the reader's window does: the token for the app origin's top frame only.
  if (!options.withoutVoiceToken) {
    await context.addInitScript(({ origin, token }) => {
      if (window.top === window && location.origin === origin) {
        Object.defineProperty(window, '__vellomiraVoiceToken', { value: token, enumerable: false, configurable: false, writable: false });
      }
    }, { origin: ORIGIN, token: server.voiceToken });
  }
  return {
    context,
    profileDir,
    newPage: () => context.newPage(),
    async close() {
      await context.close();
      if (deleteOnClose) rmSync(profileDir, { recursive: true, force: true });
    },
    // Closes this browser and starts a new one on the same profile: a restart.
    async restart(restartOptions = {}) {
      await context.close();
      return launchBrowser(server, { ...options, ...restartOptions, profileDir, deleteProfileOnClose: deleteOnClose });
    },
  };
}

// launchOptions null starts the server alone.
function useSite(launchOptions) {
  const site = { server: undefined, browser: undefined };
  before(async () => {
    site.server = await startSiteServer();
    if (launchOptions === null) return;
    const options = typeof launchOptions === 'function' ? await launchOptions() : launchOptions;
    site.browser = await launchBrowser(site.server, options);
  });
  after(async () => {
    await site.browser?.close();
    await site.server?.stop();
  });
  return site;
}

export function useSiteBrowser(options = {}) {
  return useSite(options);
}

export function useSiteServer() {
  return useSite(null);
}

// The runtime has run its start-up queue and the reader's own features, which start after
// the first paint, have started.
export async function waitForRuntime(page) {
  await page.waitForFunction(() => window.gitbook && window.gitbook.state && window.gitbook.state.config !== undefined &&
    performance.getEntriesByName('vellomira-started').length > 0);
}

export async function openPage(browser, path, { waitUntil = 'load', page } = {}) {
  const tab = page || (await browser.newPage());
  await tab.goto(siteUrl(path), { waitUntil });
  await waitForRuntime(tab);
  return tab;
}

// One key press, then a round trip through the page so its handlers have run.
export async function pressKey(page, key) {
  await page.keyboard.press(key);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 0)));
}

export async function setUserAgent(page, userAgent) {
  const session = await page.context().newCDPSession(page);
  await session.send('Emulation.setUserAgentOverride', { userAgent });
}

// Resolves with the main-frame navigations (full page loads) that happen while fn runs
// and for settleMs after it.
export async function countNavigations(page, fn, settleMs = 500) {
  const seen = [];
  const onFrame = (frame) => {
    if (frame === page.mainFrame()) seen.push(frame.url());
  };
  page.on('framenavigated', onFrame);
  try {
    await fn();
    await page.waitForTimeout(settleMs);
  } finally {
    page.off('framenavigated', onFrame);
  }
  return seen;
}
