// Debian's Chromium started headless for the browser tests: SwiftShader's
// WebGL, none of the background work whose connections this machine refuses,
// a fresh profile of its own; no sandbox only when run as root, which it
// refuses otherwise.
import fs from 'node:fs';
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
