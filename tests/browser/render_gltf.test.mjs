// primgen's glTF files as a browser shows them: every shape (its defaults) and
// every viewer scene written as .glb and .gltf, served on 127.0.0.1, loaded by
// three.js's GLTFLoader in headless Chromium (software WebGL) and drawn.
//
// node --test render_gltf.test.mjs, with
//   PRIMGEN    the primgen program
//   MODULES    the folder whose node_modules holds three and puppeteer-core
//   CHROMIUM   the browser
//   OUT        where the files and screenshots go
//   PROGRAM_PICTURE  the superquadric program's own start-up picture (PNG)
//   FRAMES     the folder of each viewer's own start-up frame, VIEWER.png
import { before, after, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { launchHeadless, closeHeadless, serveFiles, fileUnder } from './headless.mjs';
import { fileURLToPath } from 'node:url';

const env = (name) => {
  const value = process.env[name];
  assert.ok(value, `${name} is not set`);
  return value;
};
const primgen = env('PRIMGEN');
const modules = path.join(path.resolve(env('MODULES')), 'node_modules');
const chromium = env('CHROMIUM');
const out = path.resolve(env('OUT'));
const programPicture = env('PROGRAM_PICTURE');
const framesDir = path.resolve(env('FRAMES'));
const here = path.dirname(fileURLToPath(import.meta.url));
const puppeteer = createRequire(path.join(modules, 'x.js'))('puppeteer-core');

const filesDir = path.join(out, 'files');
const shotsDir = path.join(out, 'screenshots');

// Every file to draw: [name, primgen arguments].
function cases() {
  const list = execFileSync(primgen, ['list'], { encoding: 'utf8' });
  const shapes = [...list.matchAll(/^ {2}([a-z][a-z-]*)/gm)].map((m) => m[1]).filter((s) => s !== 'scene');
  assert.ok(shapes.length >= 17, 'primgen list lists the shapes');
  const scenes = ['conicview', 'globeview', 'luneview', 'bandview', 'ringview', 'superquadric'];
  // The superquadrics stand on y as the other shapes do; they are seen along
  // their own axis (turned back a quarter about x), as this page has always seen them.
  // The standard primitives and formula surfaces are seen turned, three sides
  // of a box at once (a face missing or wound wrong shows), the Mobius strip
  // from above its edge.
  const ownAxis = (s) =>
    /^(super|sq-)/.test(s) ? ['--rotate', '90,0,0']
      : /^(cone|sphere|wedge|band|torus)$/.test(s) ? [] : ['--rotate', '35,30,0'];
  const turned = ['--rotate', '35,30,0'];
  // Away from the defaults: the open and one-sided ends of the formula
  // surfaces (a twisted join, poles) and the other shapes' options that change
  // what is drawn (an open sweep, a profile, another knot).
  const other = [
    ['klein-bottle', ['parametric', '--x', '(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*cos(u)',
                      '--y', '(2 + cos(u/2)*sin(v) - sin(u/2)*sin(2*v))*sin(u)',
                      '--z', 'sin(u/2)*sin(v) + cos(u/2)*sin(2*v)', '--u-join', 'twisted']],
    ['boy-surface', ['parametric',
                     '--x', '(3*(sin(u)*cos(v))^2 - 1 + 2*sin(u)*sin(v)*cos(u)*((sin(u)*sin(v))^2 - cos(u)^2) + ' +
                            'cos(u)*sin(u)*cos(v)*((sin(u)*cos(v))^2 - cos(u)^2) - sin(u)^4*sin(4*v)/4)/2',
                     '--y', 'sqrt(3)/2*((sin(u)*sin(v))^2 - cos(u)^2 + cos(u)*sin(u)*cos(v)*(cos(u)^2 - ' +
                            '(sin(u)*cos(v))^2) - sin(u)^4*sin(4*v)/4)',
                     '--z', '(sin(u)*(cos(v) + sin(v)) + cos(u))^4/8 + (sin(u)*(cos(v) + sin(v)) + cos(u))*sin(u)*' +
                            '(sin(v) - cos(v))*(cos(u) - sin(u)*sin(v))*(sin(u)*cos(v) - cos(u))/2',
                     '--u-range', '0,3.14159265', '--v-range', '0,3.14159265', '--u-join', 'none', '--poles', 'both',
                     '--v-join', 'twisted', '--u-segments', '96', '--v-segments', '96']],
    ['sea-shell', ['parametric', '--x', '2*(1 - exp(u/(6*pi)))*cos(u)*cos(v/2)^2',
                   '--y', '1 - exp(u/(3*pi)) - sin(v) + exp(u/(6*pi))*sin(v)',
                   '--z', '2*(exp(u/(6*pi)) - 1)*sin(u)*cos(v/2)^2', '--u-range', '0,18.849556', '--u-join', 'none',
                   '--poles', 'first', '--u-segments', '256']],
    ['cylinder-open-sweep', ['cylinder', '--open-ended', 'yes', '--theta-length', '4.5', '--radius-top', '0.5']],
    ['lathe-cup', ['lathe', '--points', '0,0 1,0 1.2,1.5 1.1,1.5 0.9,0.1 0,0.1']],
    ['torus-knot-3-7', ['torus-knot', '--p', '3', '--q', '7', '--tube', '0.15', '--tubular-segments', '400']],
    ['icosphere-0', ['icosphere', '--subdivisions', '0']],
  ];
  return [
    ...shapes.map((s) => [s, [s, ...ownAxis(s)]]),
    ...other.map(([name, args]) => [name, [...args, ...turned]]),
    ...scenes.map((s) => [`scene-${s}`, ['scene', s]]),
    ...scenes.map((s) => [`scene-${s}-as-drawn`, ['scene', s, '--as-drawn']]),
  ];
}

// The glTF JSON of a .gltf or .glb file.
function gltfJson(file) {
  const bytes = fs.readFileSync(file);
  if (!file.endsWith('.glb')) return JSON.parse(bytes.toString('utf8'));
  assert.equal(bytes.toString('latin1', 0, 4), 'glTF');
  const length = bytes.readUInt32LE(12);
  assert.equal(bytes.toString('latin1', 16, 20), 'JSON');
  return JSON.parse(bytes.toString('utf8', 20, 20 + length));
}

// What the file says each drawn mesh is, in node order.
function expectedMeshes(json) {
  const meshes = [];
  const visit = (n) => {
    const node = json.nodes[n];
    if (node.mesh !== undefined)
      for (const primitive of json.meshes[node.mesh].primitives) {
        const material = json.materials[primitive.material] || {};
        const pbr = material.pbrMetallicRoughness || {};
        const texture = pbr.baseColorTexture ? json.textures[pbr.baseColorTexture.index] : null;
        meshes.push({
          name: node.name,
          vertices: json.accessors[primitive.attributes.POSITION].count,
          color: pbr.baseColorFactor || [1, 1, 1, 1],
          doubleSided: !!material.doubleSided,
          sampler: texture ? json.samplers[texture.sampler] : null,
        });
      }
    for (const child of node.children || []) visit(child);
  };
  for (const n of json.scenes[json.scene || 0].nodes) visit(n);
  return meshes;
}

// The colours of an .mtl by material name: the viewers' GL colours, as OBJ has them.
// Each object's GL colour (sRGB, as the screen shows it), as primgen info reports it.
function infoColours(args) {
  const colours = {};
  let name = null;
  for (const line of execFileSync(primgen, ['info', ...args], { encoding: 'utf8' }).split('\n')) {
    if (line.startsWith('object ')) name = line.slice(7);
    const words = line.trim().split(/\s+/);
    if (words[0] === 'colour:' && name !== null) colours[name] = words.slice(1, 4).map(Number);
  }
  return colours;
}

// The page that loads page.js with three.js mapped, the files under their
// prefixes, and the program's frame.
function serve() {
  const roots = { '/modules/': modules, '/files/': filesDir, '/frames/': framesDir };
  const page = `<!doctype html><html><head><meta charset="utf-8">
<script type="importmap">{"imports": {"three": "/modules/three/build/three.module.js",
"three/addons/": "/modules/three/examples/jsm/"}}</script></head>
<body style="margin:0"><script type="module" src="/page.js"></script></body></html>`;
  return serveFiles((url) => {
    if (url === '/') return { type: 'text/html', body: page };
    if (url === '/page.js') return path.join(here, 'page.js');
    if (url === '/program.png') return programPicture;
    for (const [prefix, root] of Object.entries(roots))
      if (url.startsWith(prefix)) return fileUnder(root, url.slice(prefix.length));
    return null;
  });
}

let server, browser, page, origin, profile;
const pageErrors = [];

before(async () => {
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(filesDir, { recursive: true });
  fs.mkdirSync(shotsDir, { recursive: true });
  server = await serve();
  origin = `http://127.0.0.1:${server.address().port}`;
  ({ browser, profile } = await launchHeadless(puppeteer, chromium, 'primgen-browser'));
  page = await browser.newPage();
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  await page.goto(`${origin}/`);
  await page.waitForFunction('window.pageReady === true', { timeout: 30000 });
  const webgl = await page.evaluate(() => !!document.querySelector('canvas').getContext('webgl2'));
  assert.ok(webgl, 'the browser gives WebGL 2');
});

after(async () => {
  await closeHeadless(browser, profile);
  if (server) server.close();
});

function savePng(dataUrl, name) {
  fs.writeFileSync(path.join(shotsDir, name), Buffer.from(dataUrl.split(',')[1], 'base64'));
}

// Objects whose normals, as the viewer sends them, point against their own
// faces over part of the surface (the bands' and the coarse tori's strips close
// across the ring with quads whose corners keep the tube's normals: 19% to 31%
// of their area as drawn), so that the viewer shades those parts as facing away
// too. The share of pixels each may have facing away, above what each showed
// (in parentheses) and below what a wrong winding or side gives (half or more).
const ownNormals = {
  bandview_1: 0.12,          // (7.4%)
  bandview_2: 0.3,           // (20%)
  bandview_3: 0.45,          // (36%)
  bandview_4: 0.25,          // (16%)
  ringview_1: 0.25,          // (18%) the triangular torus
  ringview_2: 0.25,          // (15%) the square torus
  'sq-pinched-torus': 0.2,   // (13%) exponent 4: its inner wall's normals point outwards
};

// The scenes whose solid's silhouette leaves out faces the program's frame
// shows: the GL streams of the bands and the coarse tori close across each
// tube with faces that the solid, made from the grid, does not hold (the dark
// triangles in the holes of bandview's hexagon and ringview's triangle and
// square), and the bands' solids split each skewed cell along its shorter
// diagonal, as the tube goes, where GL's strips split it along the other.
// Their least intersection over union, under what each showed (in
// parentheses); the files as drawn hold those faces, and reach 0.95.
const solidSilhouette = {
  bandview: 0.9,   // (0.917)
  ringview: 0.93,  // (0.945)
};

// Objects whose program's highlight is GL's lighting of vertices spread across
// facets: conicview's rod is 9 pixels wide, and lit per pixel, as three.js
// lights, its highlight is under a pixel wide.
const gouraudHighlights = ['conicview_1'];

// three.js's constants for glTF's (GL's) filters and wraps.
const threeConstant = {
  9728: 1003, 9729: 1006, 9984: 1004, 9985: 1007, 9986: 1005, 9987: 1008,  // Nearest ... LinearMipmapLinear
  10497: 1000, 33071: 1001, 33648: 1002,                                    // Repeat, ClampToEdge, MirroredRepeat
};

// Hue in degrees and saturation, as HSV has them.
function hueAndSaturation([r, g, b]) {
  const max = Math.max(r, g, b), min = Math.min(r, g, b), d = max - min;
  if (d === 0) return { hue: 0, saturation: 0 };
  const hue = max === r ? 60 * (((g - b) / d + 6) % 6) : max === g ? 60 * ((b - r) / d + 2) : 60 * ((r - g) / d + 4);
  return { hue, saturation: d / max };
}

for (const [name, args] of cases()) {
  for (const ext of name.endsWith('-as-drawn') ? ['glb'] : ['glb', 'gltf']) {
    test(`${name}.${ext}`, async () => {
      const file = `${name}.${ext}`;
      execFileSync(primgen, [...args, '-o', path.join(filesDir, file)]);
      const expected = expectedMeshes(gltfJson(path.join(filesDir, file)));
      execFileSync(primgen, [...args, '-o', path.join(filesDir, `${name}.obj`)]);
      const glColours = infoColours(args);

      // An OBJ's colours are sRGB, its Kd as three.js's MTLLoader takes it and
      // the 1x1 image of an untextured object's colour (Kd white): the OBJ
      // shows the viewer's GL colours, to a byte's rounding.
      if (ext === 'glb') {
        const objShown = await page.evaluate((o, m) => window.loadObjColours(o, m), `/files/${name}.obj`,
                                             `/files/${name}.mtl`);
        const wrongObj = [];
        for (const e of expected) {
          const shown = objShown[e.name], gl = glColours[e.name];
          if (!shown || ![0, 1, 2].every((c) => Math.abs(shown[c] - gl[c]) <= 0.5 / 255 + 1e-6))
            wrongObj.push(`${e.name}: the OBJ shows ${shown ? shown.map((x) => Math.round(255 * x)) : 'nothing'}, ` +
                          `the viewer's colour is ${gl.map((x) => Math.round(255 * x))}`);
        }
        assert.deepEqual(wrongObj, [], 'the OBJ in the viewers\' colours');
      }

      const loaded = await page.evaluate((url) => window.loadFile(url), `/files/${file}`);
      assert.deepEqual(loaded.messages, [], 'the loader says nothing');
      assert.deepEqual(pageErrors, [], 'the page has no errors');
      assert.equal(loaded.meshes.length, expected.length, 'one mesh per mesh in the file');
      loaded.meshes.forEach((m, k) => {
        const e = expected[k];
        assert.equal(m.name, e.name, 'mesh name');
        assert.equal(m.vertices, e.vertices, `${e.name}: vertex count`);
        for (let c = 0; c < 4; c++)
          assert.ok(Math.abs(m.color[c] - e.color[c]) < 1e-6, `${e.name}: colour ${m.color} for ${e.color}`);
        assert.equal(m.doubleSided, e.doubleSided, `${e.name}: sides`);
        // Shown on screen (sRGB) as the viewer's GL colour.
        const gl = glColours[e.name];
        assert.ok(gl, `${e.name}: in the .mtl`);
        for (let c = 0; c < 3; c++)
          assert.ok(Math.abs(m.shown[c] - gl[c]) < 0.5 / 255,
                    `${e.name}: shown as ${m.shown.map((x) => Math.round(255 * x))}, the viewer's colour is ` +
                    `${gl.map((x) => Math.round(255 * x))}`);
        assert.equal(!!m.map, !!e.sampler, `${e.name}: texture`);
        if (e.sampler) {
          assert.ok(m.map.width > 0 && m.map.height > 0, `${e.name}: the texture image decoded`);
          assert.equal(m.map.magFilter, threeConstant[e.sampler.magFilter], `${e.name}: magnification filter`);
          assert.equal(m.map.minFilter, threeConstant[e.sampler.minFilter], `${e.name}: minification filter`);
          assert.equal(m.map.wrapS, threeConstant[e.sampler.wrapS ?? 10497], `${e.name}: wrap s`);
          assert.equal(m.map.wrapT, threeConstant[e.sampler.wrapT ?? 10497], `${e.name}: wrap t`);
          assert.equal(m.map.colorSpace, 'srgb', `${e.name}: the image is sRGB`);
        }
      });

      const asDrawn = name.endsWith('-as-drawn');
      const lit = await page.evaluate(() => window.drawLit());
      savePng(lit.png, `${file}.lit.png`);
      const facing = await page.evaluate(() => window.drawFacing());
      savePng(facing.png, `${file}.facing.png`);
      const wrong = [];
      facing.meshes.forEach((m, k) => {
        const who = expected[k].name;
        // Under 5%, or two pixels of an object a few pixels wide.
        const bound = Math.max((ownNormals[who] || 0.05) * m.pixels, 2.5);
        if (m.pixels === 0)
          wrong.push(`${who}: drawn, it has no pixels on screen`);
        else if (m.away >= bound)
          wrong.push(`${who}: ${m.away} of its ${m.pixels} pixels are shaded facing away from the camera`);
      });
      // As drawn, a sphere's two covers lie on each other and either may hide the other.
      if (!asDrawn) assert.deepEqual(wrong, [], 'every mesh on screen, facing the camera');

      // A scene through its own camera and light covers what its program's
      // frame covers, and shows each highlight the program shows, in part near
      // where the program shows it (GL's viewer is at infinity for highlights,
      // so a cone's runs its whole length; three.js's is at the eye).
      if (name.startsWith('scene-') && ext === 'glb') {
        const viewer = name.slice('scene-'.length).replace(/-as-drawn$/, '');
        const seen = await page.evaluate((url) => window.drawAsProgram(url), `/frames/${viewer}.png`);
        assert.equal(seen.error, undefined, seen.error);
        savePng(seen.png, `${file}.as-program.png`);
        const least = (!asDrawn && solidSilhouette[viewer]) || 0.95;
        assert.ok(seen.iou >= least, `silhouette against ${viewer}'s own frame: intersection over union ` +
                                     `${seen.iou.toFixed(3)}, at least ${least}`);
        const missing = [];
        seen.meshes.forEach((m, k) => {
          const who = expected[k].name;
          if (m.program < 3 || gouraudHighlights.includes(who)) return;
          if (m.file < 3 || m.fileNear < 1)
            missing.push(`${who}: ${m.file} highlight pixels, ${m.fileNear} of them within ${seen.near} pixels ` +
                         `of the program's ${m.program}`);
        });
        assert.deepEqual(missing, [], 'the highlights are there');
        console.log(`# ${name}: silhouette IoU ${seen.iou.toFixed(3)}; highlights (file, near, program) ` +
                    seen.meshes.filter((m) => m.program || m.file).map((m) => `${m.file}/${m.fileNear}/${m.program}`).join(' '));
      }

      // A textured mesh shows the superquadric's green, as the program does.
      if (expected.some((e) => e.sampler)) {
        const program = await page.evaluate(() => window.pictureColour('/program.png'));
        assert.ok(program.pixels > 1000, 'the program picture shows the shape');
        // Its hue within 15 degrees of the program's, and a colour, not a grey:
        // three.js's lighting (a little white reflection at roughness 1)
        // washes it out somewhat, GL's does not.
        const want = hueAndSaturation(program.mean);
        expected.forEach((e, k) => {
          if (!e.sampler || !lit.meshes[k].pixels) return;
          const got = hueAndSaturation(lit.meshes[k].mean);
          const what = `${e.name}: mean colour ${lit.meshes[k].mean.map(Math.round)}, the program's ` +
                       `${program.mean.map(Math.round)}`;
          assert.ok(Math.abs(got.hue - want.hue) < 15, `${what}: hue ${Math.round(got.hue)} for ${Math.round(want.hue)}`);
          assert.ok(got.saturation > 0.4, `${what}: saturation ${got.saturation.toFixed(2)}`);
        });
      }
    });
  }
}
