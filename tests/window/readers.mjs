// The readers one test file starts: each is killed after the file's tests, so a failed
// test leaves none running, and the file's own home folder is deleted then.
//
//   const readers = useReaders('vellomira-features-');
//   const reader = await readers.start();             // on readers.home, home page loaded
//   const other = await readers.launch({ home });     // any home, nothing awaited
import { rmSync } from 'node:fs';
import { after } from 'node:test';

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
