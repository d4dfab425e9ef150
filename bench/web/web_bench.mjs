// The explorer page's figures, as the section "The explorer page" of
// docs/performance.md (not part of tools/bench, whose runs keep the section):
//   node bench/web/web_bench.mjs SITE PRIMGEN MODULES [BUILD]
// SITE the web build's site/, PRIMGEN the native primgen, MODULES the folder whose
// node_modules holds puppeteer-core, BUILD a native build tree whose `ctest -L web`
// (the web build and the page's test, CI's web step) is timed too.
//  - the solid of a 1000 x 1000 torus (1M vertices) made in the page (the module
//    in Chromium: primgen's words to the scene, then its report) against native
//    primgen info of the same words on one processor; medians of 7;
//  - the page ready to draw (its first frame) after a load, median of 7 fresh tabs;
//  - the module's size, raw and compressed (gzip -9);
//  - how many of the floats of that torus's PLY (solid and as drawn) differ
//    from primgen's, and by how many ulp at most.
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const [site, primgen, modules, build] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!site || !primgen || !modules) {
  console.error('usage: node bench/web/web_bench.mjs SITE PRIMGEN MODULES [BUILD]');
  process.exit(2);
}
const here = path.dirname(fileURLToPath(import.meta.url));
const reportFile = path.join(here, '..', '..', 'docs', 'performance.md');
const puppeteer = createRequire(path.join(modules, 'node_modules', 'x.js'))('puppeteer-core');
const rounds = 7;
const torus = ['torus', '--wraps', '1000', '--segments', '1000'];
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const server = await new Promise((resolve) => {
  const types = { '.js': 'text/javascript', '.html': 'text/html', '.css': 'text/css', '.wasm': 'application/wasm' };
  const s = http.createServer((req, res) => {
    let url = new URL(req.url, 'http://127.0.0.1').pathname;
    if (url === '/') url = '/index.html';
    const file = path.join(site, url);
    if (!file.startsWith(site) || !fs.existsSync(file)) { res.writeHead(404); res.end(); return; }
    res.writeHead(200, { 'content-type': types[path.extname(file)] || 'application/octet-stream' });
    fs.createReadStream(file).pipe(res);
  });
  s.listen(0, '127.0.0.1', () => resolve(s));
});
const origin = `http://127.0.0.1:${server.address().port}`;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'web-bench-'));
const browser = await puppeteer.launch({
  executablePath: '/usr/lib/chromium/chromium', headless: true, userDataDir: profile,
  args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--no-first-run'],
});

// Ready to draw: the page's first frame, from the start of the load.
const ready = [];
for (let k = 0; k < rounds; k++) {
  const page = await browser.newPage();
  await page.setViewport({ width: 1100, height: 700 });
  await page.goto(`${origin}/`);
  await page.waitForFunction('window.explorer && window.explorer.readyAt > 0', { timeout: 30000 });
  ready.push(await page.evaluate(() => window.explorer.readyAt));
  await page.close();
}

// The solid made in the page, through the module alone.
const page = await browser.newPage();
await page.goto(`${origin}/`);
await page.waitForFunction('window.explorer && window.explorer.readyAt > 0', { timeout: 30000 });
const inPage = await page.evaluate(async (words, rounds) => {
  const prim = await (await import('/primweb.js')).default();
  const times = [];
  let info = '';
  for (let k = 0; k < rounds; k++) {
    const list = new prim.StringList();
    for (const w of words) list.push_back(w);
    const t = performance.now();
    const model = new prim.Model(list);
    info = model.info();
    times.push(performance.now() - t);
    model.delete();
    list.delete();
  }
  return { times, info };
}, torus, rounds);

// The same words natively, on one processor (so the solid stage has one thread).
const native = [];
for (let k = 0; k < rounds; k++) {
  const t = process.hrtime.bigint();
  execFileSync('taskset', ['-c', '0', primgen, 'info', ...torus]);
  native.push(Number(process.hrtime.bigint() - t) / 1e6);
}
const nativeInfo = execFileSync(primgen, ['info', ...torus], { encoding: 'utf8' });

// The floats of the PLY files against primgen's.
const bits = new DataView(new ArrayBuffer(4));
const ordered = (x) => { bits.setFloat32(0, x, true); const i = bits.getInt32(0, true); return i < 0 ? -2147483648 - i : i; };
async function plyDiff(words) {
  const base64 = await page.evaluate(async (words) => {
    const prim = await (await import('/primweb.js')).default();
    const list = new prim.StringList();
    for (const w of words) list.push_back(w);
    const model = new prim.Model(list);
    const none = new prim.StringList();
    const bytes = model.write('t', 'ply', none).files[0].bytes;
    none.delete();
    model.delete();
    let s = '';
    for (let p = 0; p < bytes.length; p += 32768) s += String.fromCharCode(...bytes.subarray(p, p + 32768));
    return btoa(s);
  }, words);
  const a = Buffer.from(base64, 'base64');
  const file = path.join(profile, 't.ply');
  execFileSync(primgen, [...words, '-o', file]);
  const b = fs.readFileSync(file);
  const start = a.indexOf('end_header\n') + 11;
  const header = a.subarray(0, start).toString('latin1');
  const vertices = Number(header.match(/element vertex (\d+)/)[1]);
  const props = [...header.split('element face')[0].matchAll(/property (\w+) (\w+)/g)].map((m) => m[1]);
  const size = { float: 4, uchar: 1 };
  let p = start, floats = 0, differ = 0, most = 0;
  for (let v = 0; v < vertices; v++)
    for (const t of props) {
      if (t === 'float') {
        floats++;
        const d = Math.abs(ordered(a.readFloatLE(p)) - ordered(b.readFloatLE(p)));
        if (d) { differ++; most = Math.max(most, d); }
      }
      p += size[t];
    }
  return { floats, differ, most, facesSame: a.subarray(p).equals(b.subarray(p)) && a.length === b.length };
}
const solidDiff = await plyDiff(torus);
const drawnDiff = await plyDiff([...torus, '--as-drawn']);
await browser.close();
server.close();
fs.rmSync(profile, { recursive: true, force: true });

const wasm = fs.readFileSync(path.join(site, 'primweb.wasm'));
const gz = zlib.gzipSync(wasm, { level: 9 }).length;

let ciStep = null;
if (build) {
  // From scratch, as on CI's clean checkout: the web test's own build folder goes first.
  fs.rmSync(path.join(build, 'web'), { recursive: true, force: true });
  const t = process.hrtime.bigint();
  const r = spawnSync('ctest', ['--test-dir', build, '-L', 'web'], { encoding: 'utf8', env: { ...process.env, CI: '1' } });
  ciStep = { seconds: Number(process.hrtime.bigint() - t) / 1e9, ok: r.status === 0 };
}

const pageMs = median(inPage.times), nativeMs = median(native);
const same = inPage.info.split('\n').filter((l) => !/volume|area|bounds/.test(l)).join('\n') ===
             nativeInfo.split('\n').filter((l) => !/volume|area|bounds/.test(l)).join('\n');
const cpu = os.cpus()[0].model.replace(/\s+/g, ' ').trim();
const date = new Date().toISOString().replace(/T(\d\d:\d\d).*/, ' $1 UTC');
const pct = (d) => `${d.differ} of ${d.floats} (${(100 * d.differ / d.floats).toFixed(2)}%), at most ${d.most} ulp apart; faces ${d.facesSame ? 'identical' : 'DIFFERENT'}`;
const section = `## The explorer page

Measured on ${date}, ${cpu}, by \`bench/web/web_bench.mjs\` (not part of \`tools/bench\`, whose runs keep this section), in Debian's Chromium (headless, SwiftShader), the page served from \`build-web/site\` on 127.0.0.1.

- the solid of a 1000 x 1000 torus (\`${torus.join(' ')}\`, 1000000 vertices): made in the page in ${pageMs.toFixed(0)} ms, native \`primgen info\` of the same words on one processor ${nativeMs.toFixed(0)} ms (the process's start included); ratio ${(pageMs / nativeMs).toFixed(2)} (goal <= 1.5); medians of ${rounds}; the reports' counts ${same ? 'the same' : 'DIFFERENT'}
- the page ready to draw (its first frame, from the start of the load): ${median(ready).toFixed(0)} ms, median of ${rounds} fresh tabs (goal <= 1000 ms)
- the module (\`primweb.wasm\`): ${wasm.length} bytes, ${gz} compressed (gzip -9; goal <= 500 kB); it is built without libzip and libpng (no WebAssembly build of them or zlib is to be had from Debian): its 3MF is primgen's parts, made by the same code, in a ZIP of stored entries of its own and the texture's PNG is the browser's encoder's, so this is the full build, with texture and 3MF
- the floats of that torus's PLY against primgen's (the module's sinf and cosf are musl's, primgen's glibc's): solid ${pct(solidDiff)}; as drawn ${pct(drawnDiff)}
${ciStep ? `- CI's web step (\`ctest -L web\`: the web build from scratch and the page's browser test): ${ciStep.seconds.toFixed(0)} s${ciStep.ok ? '' : ' (FAILED)'} (goal < 180 s)\n` : ''}`;

let report = fs.existsSync(reportFile) ? fs.readFileSync(reportFile, 'utf8') : '# Performance\n';
const at = report.indexOf('\n## The explorer page\n');
if (at >= 0) {
  const next = report.indexOf('\n## ', at + 1);
  report = report.slice(0, at + 1) + section + (next >= 0 ? report.slice(next) : '');
} else {
  report = report.replace(/\n*$/, '\n\n') + section;
}
fs.writeFileSync(reportFile, report);
process.stdout.write(section);
