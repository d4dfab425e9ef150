// Debian's Chromium started headless for the browser tests: SwiftShader's
// WebGL, none of the background work whose connections this machine refuses,
// a fresh profile of its own; no sandbox only when run as root, which it
// refuses otherwise.
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';

export async function launchHeadless(puppeteer, chromium, name) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), `${name}-`));
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-background-networking',
                '--disable-component-update', '--no-first-run', '--disable-sync', '--disable-extensions'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
  return { browser, profile };
}

// The browser closed and its profile removed (either may be missing after a failed start).
export async function closeHeadless(browser, profile) {
  if (browser) await browser.close();
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
}

// A server of the test's files on a free port of 127.0.0.1. `fileOf(path)`
// names the file a request's path is, or gives { type, body } itself; null or
// a missing file is a 404.
export function serveFiles(fileOf) {
  const types = { '.js': 'text/javascript', '.html': 'text/html', '.css': 'text/css', '.wasm': 'application/wasm',
                  '.png': 'image/png', '.glb': 'model/gltf-binary', '.gltf': 'model/gltf+json' };
  const server = http.createServer((req, res) => {
    const answer = fileOf(decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname));
    if (answer && typeof answer === 'object') {
      res.writeHead(200, { 'content-type': answer.type });
      res.end(answer.body);
      return;
    }
    if (!answer || !fs.existsSync(answer) || !fs.statSync(answer).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'content-type': types[path.extname(answer)] || 'application/octet-stream' });
    fs.createReadStream(answer).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// The file that `rest` (a request's path after its prefix) names under `root`,
// or null where it would lead outside it.
export function fileUnder(root, rest) {
  const file = path.resolve(root, './' + rest);
  return file.startsWith(root + path.sep) ? file : null;
}
