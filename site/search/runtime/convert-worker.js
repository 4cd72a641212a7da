// Traditional to Simplified for search queries, off the page's thread: loading the
// converter's script and building its dictionaries take longer than a frame. The page
// sends { id, text, script } (script: the converter's address) and is answered { id, text }
// or { id, error }.
let convert = null;

self.onmessage = (event) => {
  const { id, text, script } = event.data;
  try {
    if (!convert) {
      importScripts(script);
      convert = self.OpenCC.Converter({ from: 'tw', to: 'cn' });
    }
    self.postMessage({ id, text: convert(text) });
  } catch (err) {
    self.postMessage({ id, error: String(err && err.message ? err.message : err) });
  }
};
