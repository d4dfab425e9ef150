// The explorer page: every shape and scene of the catalog, made by the library
// compiled to WebAssembly (primweb.js, the same code as primgen), drawn with
// three.js. Each field of a shape is a control made from its field table; the
// mesh is made again as a control moves; the state is in the address; each
// format downloads the file primgen writes for the same words.
import * as THREE from 'three';
import { OrbitControls } from 'three/addons/controls/OrbitControls.js';
import createPrimweb from './primweb.js';

const prim = await createPrimweb();
const catalog = prim.catalog();
const $ = (id) => document.getElementById(id);

// --- The view.
const view = $('view');
const renderer = new THREE.WebGLRenderer({ antialias: true, preserveDrawingBuffer: true });
renderer.setPixelRatio(window.devicePixelRatio);
view.appendChild(renderer.domElement);
const scene3 = new THREE.Scene();
scene3.background = new THREE.Color(0x30343a);
const camera = new THREE.PerspectiveCamera(45, 1, 0.01, 1000);
scene3.add(camera);
scene3.add(new THREE.AmbientLight(0xffffff, 0.25));
const light = new THREE.DirectionalLight(0xffffff, 3);
light.position.set(-1, 1.2, 2);
camera.add(light);  // the light stays at the viewer's upper left as the view turns
const controls = new OrbitControls(camera, renderer.domElement);
controls.enableDamping = false;
controls.addEventListener('change', render);
const group = new THREE.Group();
scene3.add(group);

function resize() {
  const w = view.clientWidth, h = view.clientHeight;
  renderer.setSize(w, h, false);
  camera.aspect = w / Math.max(h, 1);
  camera.updateProjectionMatrix();
  render();
}
window.addEventListener('resize', resize);

let drawn = 0;
function render() {
  renderer.render(scene3, camera);
  drawn++;
}

// The camera on the whole of what is shown, from in front, a little above and
// to the right (a shape lying in the x-z plane, a torus, is seen as a ring).
function frame() {
  const box = new THREE.Box3().setFromObject(group);
  if (box.isEmpty()) return;
  const sphere = box.getBoundingSphere(new THREE.Sphere());
  const distance = Math.max(sphere.radius, 1e-3) / Math.sin((camera.fov * Math.PI) / 360) * 1.1;
  camera.near = distance / 100;
  camera.far = distance * 10;
  camera.position.copy(sphere.center).add(new THREE.Vector3(0.35, 0.55, 1).normalize().multiplyScalar(distance));
  controls.target.copy(sphere.center);
  camera.updateProjectionMatrix();
  controls.update();
}

// --- The state: a shape with its fields' texts (as primgen takes them), or a scene.
const entries = [
  ...catalog.shapes.map((s) => ({ kind: 'shape', name: s.name, summary: s.summary, fields: s.fields })),
  ...catalog.scenes.map((s) => ({ kind: 'scene', name: s.name, summary: s.summary, fields: [] })),
];
const entryOf = (kind, name) => entries.find((e) => e.kind === kind && e.name === name);
let state = { entry: entries[0], texts: {}, asDrawn: false };

// primgen's words for the state: the fields away from their defaults.
function words(s = state) {
  const w = s.entry.kind === 'scene' ? ['scene', s.entry.name] : [s.entry.name];
  for (const f of s.entry.fields)
    if (s.texts[f.name] !== undefined && s.texts[f.name] !== f.defaultText) w.push(`--${f.name}`, s.texts[f.name]);
  if (s.asDrawn) w.push('--as-drawn');
  return w;
}

function toAddress(s) {
  const p = new URLSearchParams();
  p.set(s.entry.kind, s.entry.name);
  for (const f of s.entry.fields)
    if (s.texts[f.name] !== undefined && s.texts[f.name] !== f.defaultText) p.set(f.name, s.texts[f.name]);
  if (s.asDrawn) p.set('as-drawn', '1');
  return '#' + p.toString();
}

function fromAddress(hash) {
  const p = new URLSearchParams(hash.replace(/^#/, ''));
  const entry = (p.has('scene') && entryOf('scene', p.get('scene'))) ||
                (p.has('shape') && entryOf('shape', p.get('shape'))) || entries[0];
  const texts = {};
  for (const f of entry.fields) if (p.has(f.name)) texts[f.name] = p.get(f.name);
  return { entry, texts, asDrawn: p.get('as-drawn') === '1' };
}

// A file name as primview makes one: the shape and its fields away from their defaults.
function fileStem(s = state) {
  let name = s.entry.name;
  for (const f of s.entry.fields)
    if (s.texts[f.name] !== undefined && s.texts[f.name] !== f.defaultText)
      name += `_${f.name}${s.texts[f.name].replace(/,/g, 'x')}`;
  if (s.asDrawn) name += '_as-drawn';
  return name.replace(/[^A-Za-z0-9._-]/g, '-');
}

// --- The controls, from the field table.
const shapeSelect = $('shape');
for (const [label, kind] of [['Shapes', 'shape'], ['Viewer scenes', 'scene']]) {
  const g = document.createElement('optgroup');
  g.label = label;
  for (const e of entries.filter((x) => x.kind === kind)) {
    const o = document.createElement('option');
    o.value = `${kind}:${e.name}`;
    o.textContent = kind === 'scene' ? `scene ${e.name}` : e.name;
    g.appendChild(o);
  }
  shapeSelect.appendChild(g);
}

function componentsOf(f, text) {
  if (f.kind === 'text' || f.kind === 'points') return [text ?? f.defaultText];
  const parts = (text ?? f.defaultText).split(',');
  if (f.kind === 'choice') return [String(f.choices.indexOf(parts[0]))];
  if (f.uniform && parts.length === 1) return [parts[0], parts[0], parts[0]];
  return parts;
}

function buildControls() {
  const box = $('fields');
  box.textContent = '';
  for (const f of state.entry.fields) {
    const div = document.createElement('div');
    div.className = 'field';
    div.dataset.field = f.name;
    const name = document.createElement('div');
    name.className = 'name';
    name.textContent = f.name;
    const help = document.createElement('div');
    help.className = 'help';
    help.textContent = `${f.help} (${f.rangeText}; default ${f.defaultText})`;
    div.append(name, help);
    const values = componentsOf(f, state.texts[f.name]);
    if (f.kind === 'choice') {
      const select = document.createElement('select');
      select.dataset.field = f.name;
      select.dataset.component = '0';
      f.choices.forEach((c, k) => {
        const o = document.createElement('option');
        o.value = String(k);
        o.textContent = c;
        select.appendChild(o);
      });
      select.value = values[0];
      select.title = f.help;
      select.addEventListener('change', () => fieldChanged(f));
      div.appendChild(select);
    } else if (f.kind === 'text' || f.kind === 'points') {
      // An expression of u and v, or a profile of points R,Y: the whole text, read when typing pauses.
      const input = document.createElement('input');
      input.type = 'text';
      input.className = 'text';
      input.spellcheck = false;
      input.value = values[0];
      input.dataset.field = f.name;
      input.dataset.component = '0';
      input.title = f.help;
      input.addEventListener('input', () => fieldChanged(f));
      div.appendChild(input);
    } else {
      for (let c = 0; c < f.components; c++) {
        const row = document.createElement('div');
        row.className = 'component';
        const range = document.createElement('input');
        range.type = 'range';
        // A count's slider spans what is quick to make; the box takes the whole range.
        const top = f.kind === 'count' ? Math.min(f.max, Math.max(4 * f.defaults[c], 200)) : f.max;
        range.min = f.min;
        range.max = top;
        range.step = f.step;
        range.value = values[c];
        range.title = f.help;
        const number = document.createElement('input');
        number.type = 'number';
        number.min = f.min;
        number.max = f.max;
        number.step = f.kind === 'count' ? 1 : 'any';
        number.value = values[c];
        number.dataset.field = f.name;
        number.dataset.component = String(c);
        number.title = `${f.help} (${f.rangeText})`;
        range.addEventListener('input', () => {
          number.value = range.value;
          fieldChanged(f);
        });
        number.addEventListener('input', () => {
          range.value = number.value;
          fieldChanged(f);
        });
        row.append(range, number);
        div.appendChild(row);
      }
    }
    box.appendChild(div);
  }
  $('summary').textContent = state.entry.summary;
  shapeSelect.value = `${state.entry.kind}:${state.entry.name}`;
  $('as-drawn').checked = state.asDrawn;
}

function fieldChanged(f) {
  const inputs = [...document.querySelectorAll(`#fields [data-field="${f.name}"][data-component]`)];
  const values = inputs.map((i) => i.value.trim());
  state.texts[f.name] = f.kind === 'choice' ? f.choices[Number(values[0])] : values.join(',');
  schedule();
}

shapeSelect.addEventListener('change', () => {
  const [kind, name] = shapeSelect.value.split(':');
  state = { entry: entryOf(kind, name), texts: {}, asDrawn: state.asDrawn };
  buildControls();
  schedule(true);
});
$('as-drawn').addEventListener('change', () => {
  state.asDrawn = $('as-drawn').checked;
  schedule();
});
$('reset').addEventListener('click', () => {
  state.texts = {};
  buildControls();
  schedule();
});

// --- Making the mesh, at most once a frame however fast a control moves.
let model = null;
let pending = false, reframe = true;
const report = { made: 0, words: [], error: '', objects: [], milliseconds: 0 };

function schedule(newShape = false) {
  reframe = reframe || newShape;
  if (pending) return;
  pending = true;
  requestAnimationFrame(() => {
    pending = false;
    remake();
  });
}

function stringList(list) {
  const v = new prim.StringList();
  for (const w of list) v.push_back(w);
  return v;
}

// A scene texture as three.js draws it: its pixels (row 0 at t = 0, as GL's
// glTexImage2D takes them), GL's filters and wraps, in sRGB as GL's colours are.
const glConstant = {
  9728: THREE.NearestFilter, 9729: THREE.LinearFilter, 9984: THREE.NearestMipmapNearestFilter,
  9985: THREE.LinearMipmapNearestFilter, 9986: THREE.NearestMipmapLinearFilter, 9987: THREE.LinearMipmapLinearFilter,
  10497: THREE.RepeatWrapping, 33071: THREE.ClampToEdgeWrapping, 33648: THREE.MirroredRepeatWrapping,
};
function textureOf(t) {
  const rgba = new Uint8Array(t.width * t.height * 4);
  for (let p = 0, q = 0; p < t.rgb.length; p += 3, q += 4) {
    rgba[q] = t.rgb[p];
    rgba[q + 1] = t.rgb[p + 1];
    rgba[q + 2] = t.rgb[p + 2];
    rgba[q + 3] = 255;
  }
  const texture = new THREE.DataTexture(rgba, t.width, t.height, THREE.RGBAFormat);
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.minFilter = glConstant[t.minFilter];
  texture.magFilter = glConstant[t.magFilter];
  texture.wrapS = glConstant[t.wrapS];
  texture.wrapT = glConstant[t.wrapT];
  texture.generateMipmaps = t.minFilter >= 9984;
  texture.needsUpdate = true;
  return texture;
}

function remake() {
  const w = words();
  const started = performance.now();
  const args = stringList(w);
  const next = new prim.Model(args);
  args.delete();
  const error = next.error();
  document.querySelectorAll('#fields .field').forEach((d) => {
    d.classList.toggle('bad', error.startsWith(`--${d.dataset.field} `));
  });
  report.words = w;
  report.error = error;
  $('message').textContent = error;
  $('status').textContent = '';
  if (error) {
    next.delete();
    report.made++;
    return;
  }
  for (const m of group.children) {
    m.geometry.dispose();
    if (m.material.map) m.material.map.dispose();
    m.material.dispose();
  }
  group.clear();
  report.objects = [];
  for (let k = 0; k < next.objects(); k++) {
    const g = new THREE.BufferGeometry();
    // Copies: the views lapse when the module's memory grows.
    g.setAttribute('position', new THREE.BufferAttribute(next.positions(k).slice(), 3));
    g.setAttribute('normal', new THREE.BufferAttribute(next.normals(k).slice(), 3));
    g.setIndex(new THREE.BufferAttribute(next.triangles(k).slice(), 1));
    const c = next.colour(k);
    const closed = next.closed(k);
    const material = new THREE.MeshPhongMaterial({
      color: new THREE.Color().setRGB(c[0], c[1], c[2], THREE.SRGBColorSpace),
      shininess: 30,
      specular: 0x333333,
      side: closed ? THREE.FrontSide : THREE.DoubleSide,
    });
    const texture = next.texture(k);
    if (texture && next.textured(k)) {
      g.setAttribute('uv', new THREE.BufferAttribute(next.texCoords(k).slice(), 2));
      material.map = textureOf(texture);
    }
    const mesh = new THREE.Mesh(g, material);
    mesh.name = next.name(k);
    group.add(mesh);
    report.objects.push({ name: mesh.name, vertices: g.attributes.position.count, triangles: g.index.count / 3, closed });
  }
  $('info').textContent = next.info();
  if (model) model.delete();
  model = next;
  report.milliseconds = performance.now() - started;
  report.made++;
  if (reframe) frame();
  reframe = false;
  history.replaceState(null, '', toAddress(state));
  $('status').textContent = '';
  render();
}

window.addEventListener('hashchange', () => {
  state = fromAddress(location.hash);
  buildControls();
  schedule(true);
});

// --- Downloads: the files primgen writes for the same words.
const fileTypes = { obj: 'text/plain', mtl: 'text/plain', ply: 'application/octet-stream', stl: 'model/stl',
                    gltf: 'model/gltf+json', glb: 'model/gltf-binary', '3mf': 'model/3mf', png: 'image/png' };
function download(extension) {
  if (!model) return;
  const more = stringList(extension === '3mf' ? ['--unit', $('unit').value] : []);
  const result = model.write(fileStem(), extension, more);
  more.delete();
  $('message').textContent = result.error;
  for (const f of result.files) {
    const blob = new Blob([f.bytes], { type: fileTypes[f.name.split('.').pop()] || 'application/octet-stream' });
    const a = document.createElement('a');
    a.href = URL.createObjectURL(blob);
    a.download = f.name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 60000);
  }
  return { error: result.error, files: result.files.map((f) => f.name) };
}
// 3MF's length unit: one scene unit is one of these (primgen's --unit).
{
  const label = document.createElement('label');
  label.className = 'row';
  label.textContent = '3MF unit';
  const select = document.createElement('select');
  select.id = 'unit';
  for (const [value, name] of [['mm', 'millimetre'], ['cm', 'centimetre'], ['in', 'inch']]) {
    const o = document.createElement('option');
    o.value = value;
    o.textContent = name;
    select.appendChild(o);
  }
  label.appendChild(select);
  $('downloads').after(label);
}
for (const f of catalog.formats) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = f.label;
  b.title = f.help;
  b.dataset.format = f.extension;
  b.addEventListener('click', () => download(f.extension));
  $('downloads').appendChild(b);
}

// What the tests read.
window.explorer = { report, catalog, words: () => words(), drawn: () => drawn, download, fileStem: () => fileStem() };

state = fromAddress(location.hash);
buildControls();
resize();
remake();
frame();
render();
window.explorer.readyAt = performance.now();
