// The readers one test file starts: each is killed after the file's tests, so a failed
// test leaves none running, and the file's own home folder is deleted then.
//
//   const readers = useReaders('vellomira-features-');
//   const reader = await readers.start();             // on readers.home, home page loaded
//   const other = await readers.launch({ home });     // any home, nothing awaited
import { rmSync } from 'node:fs';
import { createServer as createHttpServer } from 'node:http';
import { after, before } from 'node:test';

import { APP_ORIGIN, launchReader, makeHome } from './driven.mjs';

export function useReaders(homePrefix) {
  const started = [];
  const home = makeHome(homePrefix);
  after(() => {
    started.forEach((r) => r.kill());
    // A quit reader's web engine helpers may still be writing its storage for a moment
    // after the reader itself has ended (a folder then refuses to go: ENOTEMPTY).
    rmSync(home, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  });
  async function launch(options = {}) {
    const reader = await launchReader({ home, ...options });
    started.push(reader);
    return reader;
  }
  return {
    home,
    launch,
    // A reader that has loaded the home page, on the file's own home folder.
    async start() {
      const reader = await launch();
      await reader.loaded(`${APP_ORIGIN}/`);
      return reader;
    },
  };
}

// A plain page on a loopback port of the test file's own (for the window `external` and
// for leaving the app origin): `outside.url` is set before the file's tests and the server
// closed after them.
export function useOutsidePage() {
  const outside = { url: null };
  let server;
  before(async () => {
    server = createHttpServer((req, res) => {
      res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8' });
      res.end('<!DOCTYPE html><title>outside</title><p>outside page</p>');
    });
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    outside.url = `http://127.0.0.1:${server.address().port}`;
  });
  after(() => server.close());
  return outside;
}

// One reader at a time on the file's home, for files whose readers hold its data files: a
// test that failed leaves its reader running, so the next start ends it first.
export function oneReaderAtATime(readers) {
  let current = null;
  return {
    async stop() {
      if (current) {
        current.kill();
        await current.exited;
        current = null;
      }
    },
    async start() {
      await this.stop();
      current = await readers.start();
      return current;
    },
    async launch(options) {
      await this.stop();
      current = await readers.launch(options);
      return current;
    },
  };
}
