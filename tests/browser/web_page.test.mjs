// The explorer page (web/) in headless Chromium, served as static files: every
// control of every shape, the downloads against primgen's files, the picture,
// the address, the messages, and no console error.
//
// node --test web_page.test.mjs, with
//   SITE      the page's folder (the web build's site/)
//   PRIMGEN   the native primgen
//   MODULES   the folder whose node_modules holds puppeteer-core
//   CHROMIUM  the browser
//   OUT       where downloads, primgen's files and the screenshot go
import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import zlib from 'node:zlib';
import path from 'node:path';
import { createRequire } from 'node:module';
import { launchHeadless, closeHeadless, serveFiles, fileUnder } from './headless.mjs';

const env = (name) => {
  const value = process.env[name];
  assert.ok(value, `${name} is not set`);
  return value;
};
const site = path.resolve(env('SITE'));
const primgen = env('PRIMGEN');
const modules = path.join(path.resolve(env('MODULES')), 'node_modules');
const chromium = env('CHROMIUM');
const out = path.resolve(env('OUT'));
const puppeteer = createRequire(path.join(modules, 'x.js'))('puppeteer-core');
const downloads = path.join(out, 'downloads'), native = path.join(out, 'primgen');

// The page's site, as any static server gives it.
const serve = () => serveFiles((url) => fileUnder(site, url === '/' ? 'index.html' : url));

let server, browser, page, origin, profile, session;
const problems = [];  // console errors, page errors, failed requests
const started = new Map(), finished = new Set();

function watch(p) {
  p.on('console', (m) => { if (m.type() === 'error') problems.push(`console: ${m.text()}`); });
  p.on('pageerror', (e) => problems.push(`page error: ${e}`));
  p.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
}

async function open(hash = '') {
  const p = await browser.newPage();
  await p.setViewport({ width: 1100, height: 700 });
  watch(p);
  await p.goto(`${origin}/${hash}`);
  await p.waitForFunction('window.explorer && window.explorer.readyAt > 0', { timeout: 30000 });
  return p;
}

before(async () => {
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(downloads, { recursive: true });
  fs.mkdirSync(native, { recursive: true });
  server = await serve();
  origin = `http://127.0.0.1:${server.address().port}`;
  ({ browser, profile } = await launchHeadless(puppeteer, chromium, 'explorer-browser'));
  // Downloads at the browser's level, each saved under its id, reported when complete.
  session = await browser.target().createCDPSession();
  await session.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', downloadPath: downloads,
                                                       eventsEnabled: true });
  session.on('Browser.downloadWillBegin', (e) => started.set(e.guid, e.suggestedFilename));
  session.on('Browser.downloadProgress', (e) => { if (e.state === 'completed') finished.add(e.guid); });
  page = await open();
});

after(async () => {
  await closeHeadless(browser, profile);
  if (server) server.close();
});

// Waits until the page has made its mesh again after `action`.
async function remade(p, action) {
  const before = await p.evaluate(() => window.explorer.report.made);
  await action();
  await p.waitForFunction((n) => window.explorer.report.made > n, { timeout: 60000 }, before);
  return p.evaluate(() => JSON.parse(JSON.stringify(window.explorer.report)));
}

// primgen info's report for the same words, per object.
function nativeInfo(words) {
  const r = spawnSync(primgen, ['info', ...words], { encoding: 'utf8' });
  return { status: r.status, text: r.stdout, error: r.stderr.trim().replace(/^primgen: /, '') };
}
function infoObjects(text) {
  return text.split(/^object /m).slice(1).map((block) => {
    const o = {};
    for (const line of block.split('\n').slice(1)) {
      const m = line.match(/^ {2}([a-z -]+): (.*)$/);
      if (m) o[m[1]] = m[2];
    }
    return o;
  });
}

// The page's info against primgen's: counts and edges exactly, volume and area
// to a few parts in a million (the page's sine differs from glibc's in the last bits).
function sameInfo(pageText, nativeText, what) {
  const a = infoObjects(pageText), b = infoObjects(nativeText);
  assert.equal(a.length, b.length, `${what}: objects`);
  a.forEach((o, k) => {
    for (const key of ['vertices', 'records', 'triangles', 'closed', 'boundary edges', 'non-manifold edges',
                       'misoriented edges', 'euler characteristic', 'colour'])
      assert.equal(o[key], b[k][key], `${what}: object ${k} ${key}`);
    // An open surface's volume is the word "open".
    if (o.volume === 'open' || b[k].volume === 'open') assert.equal(o.volume, b[k].volume, `${what}: volume`);
    for (const key of o.volume === 'open' ? ['area'] : ['volume', 'area']) {
      const x = Number(o[key]), y = Number(b[k][key]);
      assert.ok(Math.abs(x - y) <= 1e-5 * Math.max(1, Math.abs(y)), `${what}: ${key} ${x}, primgen's ${y}`);
    }
  });
  assert.equal(pageText.split('\n').at(-2), nativeText.split('\n').at(-2), `${what}: objects left out`);
}

// A value of the field a step away from its default, within its range.
function movedValue(f) {
  if (f.kind === 'text') return `(${f.defaultText}) * 1.5`;
  if (f.kind === 'points') return `${f.defaultText} 0.25,1.5`;
  if (f.kind === 'choice') return String(1 - f.choices.indexOf(f.defaultText.split(',')[0]));
  const d = f.defaults[0];
  const step = f.kind === 'count' ? 1 : f.step;
  const v = d + step <= f.max ? d + step : d - step;
  return f.kind === 'count' ? String(v) : String(Number(v.toFixed(6)));
}

test('every control of every shape exists and moves the mesh as primgen makes it', async () => {
  const shapes = await page.evaluate(() => window.explorer.catalog.shapes);
  assert.ok(shapes.length >= 17, 'the catalog has its shapes');
  for (const shape of shapes) {
    const made = await remade(page, () => page.select('#shape', `shape:${shape.name}`));
    assert.equal(made.error, '', `${shape.name}: made`);
    sameInfo(await page.$eval('#info', (e) => e.textContent), nativeInfo([shape.name]).text, shape.name);
    const controls = await page.$$eval('#fields .field', (fs) => fs.map((f) => ({
      name: f.dataset.field,
      inputs: f.querySelectorAll('[data-component]').length,
      ranges: f.querySelectorAll('input[type=range]').length,
      help: f.querySelector('.help').textContent,
    })));
    assert.deepEqual(controls.map((c) => c.name), shape.fields.map((f) => f.name), `${shape.name}: one control a field`);
    for (const [k, f] of shape.fields.entries()) {
      const c = controls[k];
      const whole = ['choice', 'text', 'points'].includes(f.kind);
      assert.equal(c.inputs, whole ? 1 : f.components, `${shape.name} --${f.name}: one input a component`);
      assert.equal(c.ranges, whole ? 0 : f.components, `${shape.name} --${f.name}: sliders`);
      assert.ok(c.help.includes(f.help) && c.help.includes(f.rangeText) && c.help.includes(`default ${f.defaultText}`),
                `${shape.name} --${f.name}: help, range and default`);
      // Moved by one step (every component of a point), made as primgen makes it, then back.
      const value = movedValue(f);
      const report = await remade(page, () => page.evaluate((name, v) => {
        for (const input of document.querySelectorAll(`#fields [data-field="${name}"][data-component]`)) {
          input.value = v;
          input.dispatchEvent(new Event(input.tagName === 'SELECT' ? 'change' : 'input'));
        }
      }, f.name, value));
      const words = report.words;
      assert.ok(words.includes(`--${f.name}`), `${shape.name} --${f.name}: in the words ${words.join(' ')}`);
      const n = nativeInfo(words);
      assert.equal(report.error, n.error, `${words.join(' ')}: the same message as primgen's`);
      if (!report.error)
        sameInfo(await page.$eval('#info', (e) => e.textContent), n.text, words.join(' '));
      await remade(page, () => page.click('#reset'));
    }
  }
});

// --- Downloads against primgen's files.

const bits = new DataView(new ArrayBuffer(4));
function ordered(x) {
  bits.setFloat32(0, x, true);
  const i = bits.getInt32(0, true);
  return i < 0 ? -2147483648 - i : i;
}
// Floats compared: how many, how many not bit for bit, the largest distance in ulps.
const floats = { compared: 0, differ: 0, most: 0 };
function sameFloat(a, b, what) {
  floats.compared++;
  if (Object.is(a, b) || (Number.isNaN(a) && Number.isNaN(b))) return;
  const d = Math.abs(ordered(a) - ordered(b));
  floats.differ++;
  floats.most = Math.max(floats.most, d);
  assert.ok(d <= 4, `${what}: ${a} and primgen's ${b} are ${d} ulp apart`);
}

// A normal's component: within 4 ulp, or, where the solid's normal was made
// again from its faces (one the drawn shading turned against them), made from
// their corners' differences as STL's facet normals are: to 1e-4, as a unit vector.
function sameNormal(a, b, what) {
  if (Math.abs(a - b) < 1e-4) {
    floats.compared++;
    if (!Object.is(a, b)) floats.differ++;
    return;
  }
  sameFloat(a, b, what);
}

function compareStl(a, b, what) {
  assert.equal(a.length, b.length, `${what}: size`);
  assert.ok(a.subarray(0, 84).equals(b.subarray(0, 84)), `${what}: header and count`);
  for (let p = 84; p < a.length; p += 50) {
    // The facet's normal is made from its corners' differences, which magnify
    // theirs (a thin facet most): to 1e-4, as a unit vector; the corners within 4 ulp.
    for (let k = 0; k < 3; k++) {
      const x = a.readFloatLE(p + 4 * k), y = b.readFloatLE(p + 4 * k);
      assert.ok(Math.abs(x - y) < 1e-4, `${what} facet ${(p - 84) / 50}: normal ${x}, primgen's ${y}`);
    }
    for (let k = 3; k < 12; k++) sameFloat(a.readFloatLE(p + 4 * k), b.readFloatLE(p + 4 * k), `${what} facet ${(p - 84) / 50}`);
    assert.equal(a.readUInt16LE(p + 48), b.readUInt16LE(p + 48));
  }
}

function comparePly(a, b, what) {
  const end = (buf) => buf.indexOf('end_header\n') + 'end_header\n'.length;
  const header = a.subarray(0, end(a)).toString('latin1');
  assert.equal(header, b.subarray(0, end(b)).toString('latin1'), `${what}: header`);
  assert.equal(a.length, b.length, `${what}: size`);
  // The vertex element's float properties, the rest byte for byte.
  const vertices = Number(header.match(/element vertex (\d+)/)[1]);
  const props = [...header.split('element face')[0].matchAll(/property (\w+) (\w+)/g)].map((m) => [m[1], m[2]]);
  const size = { float: 4, uchar: 1, int: 4, uint: 4 };
  let p = end(a);
  for (let v = 0; v < vertices; v++)
    for (const [t, name] of props) {
      if (t === 'float') (name.startsWith('n') ? sameNormal : sameFloat)(a.readFloatLE(p), b.readFloatLE(p), `${what} vertex ${v}`);
      else assert.ok(a.subarray(p, p + size[t]).equals(b.subarray(p, p + size[t])), `${what} vertex ${v}: ${t}`);
      p += size[t];
    }
  assert.ok(a.subarray(p).equals(b.subarray(p)), `${what}: faces`);
}

function compareObj(a, b, what) {
  const la = a.toString('utf8').split('\n'), lb = b.toString('utf8').split('\n');
  assert.equal(la.length, lb.length, `${what}: lines`);
  la.forEach((line, k) => {
    const ta = line.split(' '), tb = lb[k].split(' ');
    if (['v', 'vn', 'vt'].includes(ta[0]) && ta.length === tb.length && ta[0] === tb[0]) {
      const same = ta[0] === 'vn' ? sameNormal : sameFloat;
      for (let c = 1; c < ta.length; c++) same(Math.fround(Number(ta[c])), Math.fround(Number(tb[c])), `${what} line ${k + 1}`);
    } else {
      assert.equal(line, lb[k], `${what} line ${k + 1}`);
    }
  });
}

function gltfParts(buf, binary) {
  if (!binary) {
    const json = JSON.parse(buf.toString('utf8'));
    const data = Buffer.from(json.buffers[0].uri.split(',')[1], 'base64');
    return { json, data };
  }
  const jsonLength = buf.readUInt32LE(12);
  const json = JSON.parse(buf.toString('utf8', 20, 20 + jsonLength));
  const binStart = 20 + jsonLength;
  return { json, data: buf.subarray(binStart + 8, binStart + 8 + buf.readUInt32LE(binStart)) };
}

// A PNG's pixels as the browser decodes them, RGB, base64.
async function pixels(png) {
  return page.evaluate(async (base64) => {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = canvas.getContext('2d');
    g.drawImage(bitmap, 0, 0);
    const data = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    let s = `${bitmap.width}x${bitmap.height}:`;
    const rgb = new Uint8Array(data.length / 4 * 3);
    for (let p = 0, q = 0; p < data.length; p += 4, q += 3) rgb.set(data.subarray(p, p + 3), q);
    for (let p = 0; p < rgb.length; p += 32768) s += String.fromCharCode(...rgb.subarray(p, p + 32768));
    return btoa(s);
  }, Buffer.from(png).toString('base64'));
}

// The page's texture image holds primgen's pixels (its bytes are the browser's encoder's).
async function samePicture(a, b, what) {
  assert.equal(a.subarray(0, 8).toString('latin1'), '\x89PNG\r\n\x1a\n', `${what}: a PNG`);
  assert.ok((await pixels(a)) === (await pixels(b)), `${what}: the image's pixels`);
}

// Every accessor's values and image's pixels, the JSON but for where the bytes lie.
async function compareGltf(a, b, what, binary) {
  const x = gltfParts(a, binary), y = gltfParts(b, binary);
  const strip = (j) => {
    const c = structuredClone(j);
    delete c.buffers;
    delete c.bufferViews;
    for (const acc of c.accessors) { delete acc.min; delete acc.max; }
    return c;
  };
  assert.deepEqual(strip(x.json), strip(y.json), `${what}: the file's structure`);
  const bytesOf = (j, d, view) => {
    const bv = j.bufferViews[view];
    return d.subarray(bv.byteOffset || 0, (bv.byteOffset || 0) + bv.byteLength);
  };
  for (const [k, image] of (x.json.images || []).entries())
    await samePicture(bytesOf(x.json, x.data, image.bufferView), bytesOf(y.json, y.data, y.json.images[k].bufferView),
                      `${what} image ${k}`);
  x.json.accessors.forEach((acc, k) => {
    const other = y.json.accessors[k];
    for (const key of ['min', 'max'])
      (acc[key] || []).forEach((v, c) => sameFloat(Math.fround(v), Math.fround(other[key][c]), `${what} accessor ${k} ${key}`));
    const va = bytesOf(x.json, x.data, acc.bufferView), vb = bytesOf(y.json, y.data, other.bufferView);
    assert.equal(va.length, vb.length, `${what} accessor ${k}: size`);
    const normals = x.json.meshes.some((m) => m.primitives.some((q) => q.attributes.NORMAL === k));
    if (acc.componentType === 5126)
      for (let p = 0; p < va.length; p += 4)
        (normals ? sameNormal : sameFloat)(va.readFloatLE(p), vb.readFloatLE(p), `${what} accessor ${k}`);
    else
      assert.ok(va.equals(vb), `${what} accessor ${k}: indices`);
  });
}

// A ZIP's entries in order, each { name, data } (stored or deflated). Plain
// ZIP, which every reader takes (assimp no ZIP64): no entry or offset marked
// 0xFFFFFFFF for a ZIP64 field.
function unzip(buf) {
  const end = buf.lastIndexOf(Buffer.from([0x50, 0x4b, 0x05, 0x06]));
  assert.ok(end >= 0, 'a ZIP');
  const count = buf.readUInt16LE(end + 10);
  let p = buf.readUInt32LE(end + 16);
  assert.ok(p !== 0xffffffff && count !== 0xffff, 'a ZIP without ZIP64 records');
  const entries = [];
  for (let k = 0; k < count; k++) {
    const method = buf.readUInt16LE(p + 10);
    const size = buf.readUInt32LE(p + 20), full = buf.readUInt32LE(p + 24), local = buf.readUInt32LE(p + 42);
    const nameLength = buf.readUInt16LE(p + 28), extra = buf.readUInt16LE(p + 30), comment = buf.readUInt16LE(p + 32);
    const name = buf.toString('utf8', p + 46, p + 46 + nameLength);
    assert.ok(size !== 0xffffffff && full !== 0xffffffff && local !== 0xffffffff, `${name}: no ZIP64 field`);
    const start = local + 30 + buf.readUInt16LE(local + 26) + buf.readUInt16LE(local + 28);
    const raw = buf.subarray(start, start + size);
    const data = method === 8 ? zlib.inflateRawSync(raw) : Buffer.from(raw);
    assert.equal(data.length, full, `${name}: its size`);
    entries.push({ name, data });
    p += 46 + nameLength + extra + comment;
  }
  return entries;
}

// 3MF: the same parts (the model's text is primgen's own code's), the same but
// for coordinates, each the shortest decimal of its float: those within 4 ulp.
function compareThreeMf(a, b, what) {
  const x = unzip(a), y = unzip(b);
  assert.deepEqual(x.map((e) => e.name), y.map((e) => e.name), `${what}: its parts`);
  const vertex = /^<vertex x="([^"]*)" y="([^"]*)" z="([^"]*)"\/>$/;
  x.forEach((e, k) => {
    const la = e.data.toString('utf8').split('\n'), lb = y[k].data.toString('utf8').split('\n');
    assert.equal(la.length, lb.length, `${what} ${e.name}: lines`);
    la.forEach((line, n) => {
      const va = line.match(vertex), vb = lb[n].match(vertex);
      if (!va || !vb) {
        assert.equal(line, lb[n], `${what} ${e.name} line ${n + 1}`);
        return;
      }
      for (let c = 1; c <= 3; c++)
        sameFloat(Math.fround(Number(va[c])), Math.fround(Number(vb[c])), `${what} line ${n + 1}`);
    });
  });
}

// The page's download of one format: the files it saved, by name.
// `objFiles`: how many files an OBJ is saved as (primgen's for the same words).
async function pageDownload(page, format, objFiles) {
  const before = new Set(started.keys());
  const files = await page.evaluate(() => window.explorer.fileStem());
  await page.click(`#downloads button[data-format="${format}"]`);
  const expected = format === 'obj' ? Math.max(objFiles, 1) : 1;
  const deadline = Date.now() + 30000;
  let ids = [];
  while (Date.now() < deadline) {
    ids = [...started.keys()].filter((g) => !before.has(g));
    if (ids.length >= expected && ids.every((g) => finished.has(g))) break;
    const message = await page.$eval('#message', (e) => e.textContent);
    if (message) return { message, files: {} };
    await new Promise((r) => setTimeout(r, 20));
  }
  const saved = {};
  for (const g of ids) saved[started.get(g)] = fs.readFileSync(path.join(downloads, g));
  return { message: await page.$eval('#message', (e) => e.textContent), files: saved, stem: files };
}

// A small random generator of the test's own, seeded, so a failure can be made again.
function seeded(seed) {
  let s = seed >>> 0;
  return () => {
    s = (s * 1664525 + 1013904223) >>> 0;
    return s / 4294967296;
  };
}

function randomCase(random, shapes) {
  const shape = shapes[Math.floor(random() * shapes.length)];
  const words = [shape.name];
  for (const f of shape.fields) {
    if (random() < 0.5) continue;
    // Turning takes sines of its own, where the page's and glibc's differ in
    // the last bits and a large shape carries that past a few ulp: the random
    // placements move, scale and fit, and do not turn.
    if (f.name === 'rotate') continue;
    const parts = [];
    for (let c = 0; c < (f.kind === 'choice' ? 1 : f.components); c++) {
      if (f.kind === 'choice') parts.push(f.choices[Math.floor(random() * f.choices.length)]);
      else if (f.kind === 'count') parts.push(String(f.min + Math.floor(random() * Math.min(f.max - f.min + 1, 30))));
      else parts.push(String(Number((f.min + random() * (f.max - f.min)).toFixed(3))));
    }
    words.push(`--${f.name}`, parts.join(','));
  }
  return words;
}

function addressOf(words) {
  const p = new URLSearchParams();
  let k = 0;
  if (words[0] === 'scene') { p.set('scene', words[1]); k = 2; } else { p.set('shape', words[0]); k = 1; }
  for (; k < words.length; k++) {
    if (words[k] === '--as-drawn') p.set('as-drawn', '1');
    else p.set(words[k].slice(2), words[++k]);
  }
  return '#' + p.toString();
}

test('downloads are primgen\'s files, for a table of cases and seeded random ones', async () => {
  const shapes = await page.evaluate(() => window.explorer.catalog.shapes);
  const table = [
    ['torus'], ['sphere', '--density', '7'], ['cone', '--top-cap', 'no', '--segments', '9'],
    ['band', '--twist', '0.5'], ['wedge', '--as-drawn'], ['superellipsoid', '--ns-exponent', '0.3'],
    ['supertoroid', '--textured', 'no'], ['sq-star'], ['torus', '--translate', '1,2,3', '--scale', '2'],
    ['scene', 'ringview'], ['scene', 'luneview'], ['scene', 'superquadric'],
  ];
  const random = seeded(29);
  for (let k = 0; k < 6; k++) table.push(randomCase(random, shapes));
  let refused3mf = 0;
  for (const words of table) {
    // A tab of its own, opened at the case's address, and OBJ last in one of
    // its own: the browser lets a tab's downloads through to ten only (an OBJ
    // saves its .mtl and images too) and, after a click that saves several
    // files, further ones only when the user allows it.
    let tab = await open(addressOf(words));
    const made = await tab.evaluate(() => JSON.parse(JSON.stringify(window.explorer.report)));
    const what = words.join(' ');
    const n = nativeInfo(words);
    assert.equal(made.error, n.error, `${what}: the same message as primgen's`);
    if (!made.error) sameInfo(await tab.$eval('#info', (e) => e.textContent), n.text, `${what}: from the address`);
    if (made.error) {
      await tab.close();
      continue;
    }
    const textured = !!await tab.evaluate(() => window.explorer.report.objects.length) &&
                     n.status === 0 && spawnSync(primgen, [...words, '-o', path.join(native, 't.gltf')]).status === 0 &&
                     JSON.parse(fs.readFileSync(path.join(native, 't.gltf'), 'utf8')).images !== undefined;
    // The files of primgen's OBJ: the .obj, its .mtl and its images.
    const objFolder = fs.mkdtempSync(path.join(native, 'obj-'));
    spawnSync(primgen, [...words, '-o', path.join(objFolder, 'x.obj')]);
    const objFiles = fs.readdirSync(objFolder).length;
    fs.rmSync(objFolder, { recursive: true });
    for (const format of ['stl', 'ply', 'glb', 'gltf', '3mf', 'obj']) {
      if (format === 'obj') {
        await tab.close();
        tab = await open(addressOf(words));
      }
      const got = await pageDownload(tab, format, objFiles);
      const stem = got.stem || 'x';
      const file = path.join(native, `${stem}.${format}`);
      const r = spawnSync(primgen, [...words, '-o', file], { encoding: 'utf8' });
      const nativeError = r.stderr.trim().replace(/^primgen: /, '');
      // A refusal is primgen's, but for the file's path.
      const withoutPath = (m) => m.replace(/^\S*\.[a-z0-9]+: /, '');
      if (r.status !== 0) {
        assert.equal(withoutPath(got.message), withoutPath(nativeError), `${what}.${format}: primgen's refusal`);
        assert.deepEqual(Object.keys(got.files), [], `${what}.${format}: nothing saved`);
        if (format === '3mf') refused3mf++;
        await tab.evaluate(() => { document.getElementById('message').textContent = ''; });
        continue;
      }
      assert.equal(got.message, '', `${what}.${format}: no message`);
      const name = `${stem}.${format}`;
      assert.ok(got.files[name], `${what}: the page saved ${name} (saved ${Object.keys(got.files)})`);
      const a = got.files[name], b = fs.readFileSync(file);
      if (format === 'stl') compareStl(a, b, `${what}.stl`);
      if (format === 'ply') comparePly(a, b, `${what}.ply`);
      if (format === 'obj') {
        compareObj(a, b, `${what}.obj`);
        const mtl = `${stem}.mtl`;
        assert.ok(got.files[mtl], `${what}: the page saved ${mtl}`);
        assert.equal(got.files[mtl].toString('utf8'), fs.readFileSync(path.join(native, mtl), 'utf8'), `${what}.mtl`);
        const png = `${stem}_texture.png`;
        assert.equal(!!got.files[png], textured, `${what}: the page saved ${png} where primgen writes it`);
        if (textured) await samePicture(got.files[png], fs.readFileSync(path.join(native, png)), `${what} ${png}`);
        // Each colour's image, as primgen writes it.
        const colours = [...new Set(fs.readFileSync(path.join(native, mtl), 'utf8').split('\n')
          .filter((l) => l.startsWith(`map_Kd ${stem}_colour_`)).map((l) => l.slice(7)))];
        assert.equal(Object.keys(got.files).length, 2 + (textured ? 1 : 0) + colours.length, `${what}: the OBJ's files`);
        for (const c of colours) {
          assert.ok(got.files[c], `${what}: the page saved ${c}`);
          await samePicture(got.files[c], fs.readFileSync(path.join(native, c)), `${what} ${c}`);
        }
      }
      if (format === 'glb' || format === 'gltf') await compareGltf(a, b, `${what}.${format}`, format === 'glb');
      if (format === '3mf') compareThreeMf(a, b, `${what}.3mf`);
    }
    await tab.close();
  }
  console.log(`# floats compared ${floats.compared}, not bit for bit ${floats.differ}, at most ${floats.most} ulp apart; ` +
              `3MF refused as primgen refuses it for ${refused3mf} cases`);
});

test('3MF in the unit chosen is primgen\'s with --unit', async () => {
  const tab = await open('#shape=sphere&density=12');
  for (const unit of ['in', 'cm']) {
    await tab.select('#unit', unit);
    const got = await pageDownload(tab, '3mf', false);
    const file = path.join(native, `unit-${unit}.3mf`);
    execFileSync(primgen, ['sphere', '--density', '12', '--unit', unit, '-o', file]);
    assert.equal(got.message, '', `--unit ${unit}: no message`);
    compareThreeMf(got.files[`${got.stem}.3mf`], fs.readFileSync(file), `sphere --unit ${unit}`);
  }
  await tab.close();
});

test('the picture shows the shape lit', async () => {
  await remade(page, () => page.evaluate(() => { location.hash = '#shape=sphere'; }));
  const shot = await page.evaluate(() => {
    const canvas = document.querySelector('#view canvas');
    const c = document.createElement('canvas');
    c.width = canvas.width;
    c.height = canvas.height;
    const g = c.getContext('2d');
    g.drawImage(canvas, 0, 0);
    const data = g.getImageData(0, 0, c.width, c.height).data;
    const bg = [data[0], data[1], data[2]];
    let n = 0, lo = 255, hi = 0;
    for (let p = 0; p < data.length; p += 4) {
      if (Math.abs(data[p] - bg[0]) + Math.abs(data[p + 1] - bg[1]) + Math.abs(data[p + 2] - bg[2]) < 12) continue;
      n++;
      const l = 0.2126 * data[p] + 0.7152 * data[p + 1] + 0.0722 * data[p + 2];
      lo = Math.min(lo, l);
      hi = Math.max(hi, l);
    }
    return { n, lo, hi, total: data.length / 4, png: canvas.toDataURL('image/png') };
  });
  fs.writeFileSync(path.join(out, 'sphere.png'), Buffer.from(shot.png.split(',')[1], 'base64'));
  assert.ok(shot.n > shot.total * 0.1, `the sphere covers ${shot.n} of ${shot.total} pixels`);
  assert.ok(shot.hi - shot.lo > 100, `lit: from dark to bright (${shot.lo.toFixed(0)} to ${shot.hi.toFixed(0)})`);
});

test('the address brings back the state', async () => {
  await remade(page, () => page.select('#shape', 'shape:supertoroid'));
  for (const [name, value] of [['tube-radius', '0.35'], ['u-segments', '11']])
    await remade(page, () => page.evaluate((n, v) => {
      const input = document.querySelector(`#fields [data-field="${n}"][data-component="0"]`);
      input.value = v;
      input.dispatchEvent(new Event('input'));
    }, name, value));
  const address = await page.evaluate(() => location.hash);
  const info = await page.$eval('#info', (e) => e.textContent);
  const words = await page.evaluate(() => window.explorer.words());
  const again = await open(address);
  assert.deepEqual(await again.evaluate(() => window.explorer.words()), words, 'the same words');
  assert.equal(await again.$eval('#info', (e) => e.textContent), info, 'the same shape');
  assert.equal(await again.$eval('#fields [data-field="u-segments"][data-component="0"]', (e) => e.value), '11');
  await again.close();
});

test('a value out of range and a shape over the vertex limit say so', async () => {
  await remade(page, () => page.select('#shape', 'shape:torus'));
  const set = (name, value) => remade(page, () => page.evaluate((n, v) => {
    const input = document.querySelector(`#fields [data-field="${n}"][data-component="0"]`);
    input.value = v;
    input.dispatchEvent(new Event('input'));
  }, name, value));
  let r = await set('wraps', '2');
  assert.equal(r.error, nativeInfo(['torus', '--wraps', '2']).error);
  assert.equal(await page.$eval('#message', (e) => e.textContent), r.error, 'shown');
  assert.ok(await page.$eval('#fields [data-field="wraps"]', (e) => e.classList.contains('bad')), 'the field marked');
  await set('wraps', '100000');
  r = await set('segments', '100000');
  assert.match(r.error, /^torus: these values make \d+ vertices, more than the limit of \d+/);
  r = await set('segments', '20');
  assert.equal(r.error, '', 'back within the limit');
  // A formula that does not parse, and one with a point at infinity: primgen's messages.
  await remade(page, () => page.select('#shape', 'shape:parametric'));
  r = await set('y', 'sin(u');
  assert.equal(r.error, nativeInfo(['parametric', '--y', 'sin(u']).error);
  assert.match(r.error, /--y/);
  r = await set('y', '1 / (u - u)');
  assert.equal(r.error, nativeInfo(['parametric', '--y', '1 / (u - u)']).error);
  r = await set('y', 'sin(u) * 0.5');
  assert.equal(r.error, '', 'a formula that makes a surface');
  sameInfo(await page.$eval('#info', (e) => e.textContent), nativeInfo(['parametric', '--y', 'sin(u) * 0.5']).text,
           'parametric --y');
});

test('a slider moved from the keyboard re-makes the mesh; the view turns, pans and zooms with the mouse', async () => {
  await remade(page, () => page.select('#shape', 'shape:torus'));
  const slider = '#fields [data-field="wraps"] input[type=range]';
  await page.focus(slider);
  const wraps = await page.evaluate(() =>
    window.explorer.catalog.shapes.find((s) => s.name === 'torus').fields.find((f) => f.name === 'wraps').defaults[0]);
  const r = await remade(page, () => page.keyboard.press('ArrowRight'));
  assert.deepEqual(r.words, ['torus', '--wraps', String(wraps + 1)], `one step up from ${wraps}`);
  assert.equal(await page.$eval('#fields [data-field="wraps"] input[type=number]', (e) => e.value), String(wraps + 1),
               'the box follows');
  const picture = () => page.evaluate(() => document.querySelector('#view canvas').toDataURL('image/png'));
  const box = await (await page.$('#view canvas')).boundingBox();
  const cx = box.x + box.width / 2, cy = box.y + box.height / 2;
  let before = await picture();
  for (const button of ['left', 'right']) {
    await page.mouse.move(cx, cy);
    await page.mouse.down({ button });
    await page.mouse.move(cx + 80, cy + 30, { steps: 5 });
    await page.mouse.up({ button });
    const after = await picture();
    assert.notEqual(after, before, `a ${button} drag (${button === 'left' ? 'orbit' : 'pan'}) moves the view`);
    before = after;
  }
  await page.mouse.move(cx, cy);
  await page.mouse.wheel({ deltaY: -400 });
  await page.waitForFunction((b) => document.querySelector('#view canvas').toDataURL('image/png') !== b, { timeout: 5000 }, before);
});

test('no console error, page error or failed request', () => {
  assert.deepEqual(problems, []);
});
