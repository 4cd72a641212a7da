// A small speech service for the read-aloud tests: HTTPS on 127.0.0.1 with a
// certificate made at start, the browser's CORS preflight for the app origin,
// strict checks of the request, and real MP3 audio made with espeak-ng and lame.
import { execFileSync } from 'node:child_process';
import { createHash, X509Certificate } from 'node:crypto';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:https';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

export const SPEECH_PATH = '/v1/audio/speech';

// The body the reader must send, keys in this order, `input` last.
export const EXPECTED_BODY_KEYS = [
  'model', 'voice', 'style', 'role', 'styleDegree', 'speed', 'pitch', 'cleaning_options', 'input',
];

function makeCertificate(dir, hosts) {
  const key = join(dir, 'key.pem');
  const cert = join(dir, 'cert.pem');
  const san = ['DNS:localhost', 'IP:127.0.0.1', ...hosts.map((h) => `DNS:${h}`)].join(',');
  execFileSync('openssl', [
    'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1',
    '-subj', '/CN=fake speech service', '-addext', `subjectAltName=${san}`,
    '-keyout', key, '-out', cert,
  ], { stdio: 'ignore' });
  return { key: readFileSync(key), cert: readFileSync(cert) };
}

// Base64 of the SHA-256 of the certificate's public key, as Chromium's
// --ignore-certificate-errors-spki-list wants it.
function spkiHash(certPem) {
  const der = new X509Certificate(certPem).publicKey.export({ type: 'spki', format: 'der' });
  return createHash('sha256').update(der).digest('base64');
}

function makeAudio(dir, text) {
  const wav = join(dir, 'speech.wav');
  const mp3 = join(dir, 'speech.mp3');
  execFileSync('espeak-ng', ['-v', 'cmn', '-w', wav, text], { stdio: 'ignore' });
  execFileSync('lame', ['--quiet', wav, mp3], { stdio: 'ignore' });
  return readFileSync(mp3);
}

function hostOf(req) {
  return String(req.headers.host || '').replace(/:\d+$/, '').toLowerCase();
}

/**
 * Starts the service. Options:
 *   origin  the page origin allowed to call it (e.g. "http://vellomira.localhost")
 *   token   the bearer token it accepts
 *   hosts   host names the tests map to it (put into the certificate)
 *   speech  text spoken in the answer's audio (short keeps the tests quick)
 * Per host, `setBehaviour(host, b)` picks the answer: "ok" (default), "error"
 * (HTTP 503), "drop" (connection closed without an answer), "hold" (answer
 * held until `release()`) or "garbage" (status 200 with bytes that are no audio).
 */
export async function startFakeSpeechService({ origin, token, hosts = [], speech = '你好，朋友。今天我们一起慢慢地读书。' }) {
  const dir = mkdtempSync(join(tmpdir(), 'fake-speech-'));
  const { key, cert } = makeCertificate(dir, hosts);
  const audio = makeAudio(dir, speech);
  const behaviours = new Map();
  const requests = [];
  const preflights = [];
  const held = [];

  const corsHeaders = {
    'Access-Control-Allow-Origin': origin,
    'Vary': 'Origin',
  };

  function problem(res, status, message) {
    res.writeHead(status, { ...corsHeaders, 'Content-Type': 'text/plain; charset=utf-8' });
    res.end(message);
  }

  function checkRequest(req, bodyText) {
    if (req.method !== 'POST') return 'method must be POST';
    if (req.url !== SPEECH_PATH) return `path must be ${SPEECH_PATH}`;
    if (req.headers.origin !== origin) return 'unexpected origin';
    if (req.headers.authorization !== `Bearer ${token}`) return 'bad authorization';
    if (!/^application\/json\b/.test(req.headers['content-type'] || '')) return 'body must be JSON';
    let body;
    try {
      body = JSON.parse(bodyText);
    } catch {
      return 'body is not JSON';
    }
    if (JSON.stringify(Object.keys(body)) !== JSON.stringify(EXPECTED_BODY_KEYS)) return 'body keys out of order';
    if (typeof body.input !== 'string' || body.input.length === 0) return 'input missing';
    return null;
  }

  const server = createServer({ key, cert }, (req, res) => {
    const host = hostOf(req);
    if (req.method === 'OPTIONS') {
      const asked = String(req.headers['access-control-request-headers'] || '')
        .toLowerCase().split(',').map((s) => s.trim()).filter(Boolean).sort();
      preflights.push({ host, path: req.url, origin: req.headers.origin, method: req.headers['access-control-request-method'], headers: asked });
      const allowed = ['authorization', 'content-type'];
      if (req.headers.origin !== origin || req.headers['access-control-request-method'] !== 'POST'
        || asked.some((h) => !allowed.includes(h))) {
        res.writeHead(403);
        res.end();
        return;
      }
      res.writeHead(204, {
        ...corsHeaders,
        'Access-Control-Allow-Methods': 'POST',
        'Access-Control-Allow-Headers': 'Authorization, Content-Type',
        'Access-Control-Max-Age': '0',
      });
      res.end();
      return;
    }

    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', () => {
      const bodyText = Buffer.concat(chunks).toString('utf8');
      let body = null;
      try { body = JSON.parse(bodyText); } catch { /* reported by checkRequest */ }
      const entry = { host, method: req.method, path: req.url, headers: { ...req.headers }, bodyText, body };
      requests.push(entry);

      const behaviour = behaviours.get(host) || 'ok';
      if (behaviour === 'drop') {
        req.socket.destroy();
        return;
      }
      if (behaviour === 'error') {
        problem(res, 503, 'service unavailable');
        return;
      }
      const fault = checkRequest(req, bodyText);
      entry.fault = fault;
      if (fault) {
        problem(res, 400, fault);
        return;
      }
      const answer = () => {
        const payload = behaviour === 'garbage' ? Buffer.from('this is not audio at all\n'.repeat(64)) : audio;
        // Declared as something else on purpose: the reader must label it itself.
        res.writeHead(200, { ...corsHeaders, 'Content-Type': 'application/octet-stream', 'Content-Length': payload.length });
        res.end(payload);
      };
      if (behaviour === 'hold') held.push(answer);
      else answer();
    });
  });

  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();

  return {
    port,
    audio,
    spki: spkiHash(cert),
    requests,
    preflights,
    setBehaviour(host, behaviour) {
      behaviours.set(host.toLowerCase(), behaviour);
    },
    reset() {
      behaviours.clear();
      requests.length = 0;
      preflights.length = 0;
      held.length = 0;
    },
    release() {
      while (held.length) held.shift()();
    },
    // Chromium switches that resolve the given hosts to this service and trust its
    // certificate. The browser must also send these hosts past the site proxy
    // (launchBrowser's proxyBypass option).
    chromiumArgs(mappedHosts = hosts) {
      const rules = mappedHosts.map((h) => `MAP ${h} 127.0.0.1:${port}`).join(', ');
      return [
        `--host-resolver-rules=${rules}`,
        `--ignore-certificate-errors-spki-list=${spkiHash(cert)}`,
      ];
    },
    async close() {
      server.closeAllConnections();
      await new Promise((resolve) => server.close(resolve));
      rmSync(dir, { recursive: true, force: true });
    },
  };
}
