// The page the browser test drives: three.js loads a glTF file, draws it lit
// (the screenshot), and draws each mesh alone with a material that colours a
// pixel by which way the normal three.js shades it with faces: towards the
// camera (green) or away from it (red). Everything is read back as numbers.
import * as THREE from 'three';
import { GLTFLoader } from 'three/addons/loaders/GLTFLoader.js';
import { MTLLoader } from 'three/addons/loaders/MTLLoader.js';
import { OBJLoader } from 'three/addons/loaders/OBJLoader.js';

const size = 256;
const renderer = new THREE.WebGLRenderer({ antialias: false, preserveDrawingBuffer: true, alpha: true });
renderer.setPixelRatio(1);
renderer.setSize(size, size);
renderer.setClearColor(0x000000, 0);
document.body.appendChild(renderer.domElement);

// Three.js flips a double-sided material's normal on back faces before
// lighting; a single-sided one culls them. The pass does the same.
const facingVertex = `
varying vec3 vNormal;
varying vec3 vToEye;
void main() {
  vec4 eye = modelViewMatrix * vec4(position, 1.0);
  vToEye = -eye.xyz;
  vNormal = normalMatrix * normal;
  gl_Position = projectionMatrix * eye;
}`;
const facingFragment = `
uniform bool flipBack;
varying vec3 vNormal;
varying vec3 vToEye;
void main() {
  vec3 n = normalize(vNormal);
  if (flipBack && !gl_FrontFacing) n = -n;
  bool away = dot(n, vToEye) < 0.0;
  gl_FragColor = away ? vec4(1.0, 0.0, 0.0, 1.0) : vec4(0.0, 1.0, 0.0, 1.0);
}`;

function facingMaterial(original) {
  return new THREE.ShaderMaterial({
    vertexShader: facingVertex,
    fragmentShader: facingFragment,
    side: original.side,
    uniforms: { flipBack: { value: original.side !== THREE.FrontSide } },
  });
}

function pixels(width = size, height = size) {
  const gl = renderer.getContext();
  const data = new Uint8Array(width * height * 4);
  gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, data);
  return data;
}

// The scene drawn through the camera: its pixels and PNG, then which mesh each
// pixel shows (each drawn in a flat colour of its own: red and green the
// mesh's number, blue 255).
function drawWithIds(scene, camera, meshes, width = size, height = size) {
  renderer.render(scene, camera);
  const lit = pixels(width, height);
  const png = renderer.domElement.toDataURL('image/png');
  const saved = meshes.map((m) => m.material);
  meshes.forEach((m, k) => {
    m.material = new THREE.ShaderMaterial({
      fragmentShader: `void main() { gl_FragColor = vec4(${(k % 256) / 255}, ${Math.floor(k / 256) / 255}, 1.0, 1.0); }`,
      side: saved[k].side,
    });
  });
  renderer.render(scene, camera);
  const ids = pixels(width, height);
  meshes.forEach((m, k) => { m.material.dispose(); m.material = saved[k]; });
  return { lit, png, ids };
}

let current = null;  // { root, camera, meshes }

// Sets the camera on the whole file, looking along -z as the viewers do.
function frame(root) {
  const box = new THREE.Box3().setFromObject(root);
  const sphere = box.getBoundingSphere(new THREE.Sphere());
  const fov = 45;
  const distance = (sphere.radius / Math.sin((fov * Math.PI) / 360)) * 1.05;
  const camera = new THREE.PerspectiveCamera(fov, 1, distance / 100, distance * 3);
  camera.position.copy(sphere.center).add(new THREE.Vector3(0, 0, distance));
  camera.lookAt(sphere.center);
  return camera;
}

window.loadFile = async (url) => {
  const messages = [];
  const saved = { warn: console.warn, error: console.error };
  console.warn = (...a) => messages.push('warning: ' + a.join(' '));
  console.error = (...a) => messages.push('error: ' + a.join(' '));
  let gltf = null;
  try {
    gltf = await new GLTFLoader().loadAsync(url);
  } catch (e) {
    messages.push('error: ' + (e && e.message ? e.message : String(e)));
  } finally {
    console.warn = saved.warn;
    console.error = saved.error;
  }
  if (!gltf) return { messages, meshes: [] };
  const root = gltf.scene;
  const meshes = [];
  root.traverse((o) => { if (o.isMesh) meshes.push(o); });
  // Textures finish decoding after the loader resolves on some paths.
  await Promise.all(meshes.filter((m) => m.material.map).map((m) => {
    const image = m.material.map.image;
    return image && image.decode ? image.decode().catch(() => {}) : null;
  }));
  current = { root, camera: frame(root), meshes, cameras: gltf.cameras };
  return {
    messages,
    meshes: meshes.map((m) => ({
      name: m.name,
      vertices: m.geometry.attributes.position.count,
      color: [m.material.color.r, m.material.color.g, m.material.color.b, m.material.opacity],
      shown: (() => {
        const c = m.material.color.getRGB({ r: 0, g: 0, b: 0 }, THREE.SRGBColorSpace);
        return [c.r, c.g, c.b];
      })(),
      doubleSided: m.material.side === THREE.DoubleSide,
      map: m.material.map ? {
        width: m.material.map.image ? m.material.map.image.width : 0,
        height: m.material.map.image ? m.material.map.image.height : 0,
        magFilter: m.material.map.magFilter,
        minFilter: m.material.map.minFilter,
        wrapS: m.material.map.wrapS,
        wrapT: m.material.map.wrapT,
        colorSpace: m.material.map.colorSpace,
      } : null,
    })),
  };
};

// An OBJ loaded with its .mtl by three.js's OBJLoader and MTLLoader: each
// mesh's colour by name, as the screen shows it (sRGB): the material's colour
// times its map where that is a 1x1 image (a colour's own, with Kd white), as
// the shader multiplies them; a texture is left to the glTF checks.
window.loadObjColours = async (objUrl, mtlUrl) => {
  const materials = await new MTLLoader().loadAsync(mtlUrl);
  materials.preload();
  const object = await new OBJLoader().setMaterials(materials).loadAsync(objUrl);
  const meshes = [];
  object.traverse((o) => { if (o.isMesh) meshes.push(o); });
  // The maps load after the materials: wait for their images (at most 10 s).
  for (let t = 0; t < 1000 && meshes.some((o) => o.material.map && !o.material.map.image); t++)
    await new Promise((r) => setTimeout(r, 10));
  const canvas = document.createElement('canvas');
  canvas.width = canvas.height = 1;
  const context = canvas.getContext('2d', { colorSpace: 'srgb', willReadFrequently: true });
  const shown = {};
  for (const o of meshes) {
    const c = o.material.color.getRGB({ r: 0, g: 0, b: 0 }, THREE.SRGBColorSpace);
    let texel = [1, 1, 1];
    const image = o.material.map && o.material.map.image;
    if (o.material.map && (!image || o.material.map.colorSpace !== THREE.SRGBColorSpace)) {
      texel = [NaN, NaN, NaN];  // not loaded, or not taken as sRGB
    } else if (image && image.width === 1 && image.height === 1) {
      context.drawImage(image, 0, 0);
      texel = Array.from(context.getImageData(0, 0, 1, 1).data.slice(0, 3), (x) => x / 255);
    }
    shown[o.name] = [c.r * texel[0], c.g * texel[1], c.b * texel[2]];
  }
  return shown;
};

// The file lit by an ambient and a directional light from the upper left, as
// the superquadric program lights its shape: a PNG, and per mesh the mean
// colour of its pixels that nothing hides.
window.drawLit = () => {
  const { root, camera, meshes } = current;
  const scene = new THREE.Scene();
  scene.add(new THREE.AmbientLight(0xffffff, 0.6));
  const light = new THREE.DirectionalLight(0xffffff, 2.5);
  light.position.set(-1, 1, 2);
  scene.add(light);
  scene.add(root);
  const { lit, png, ids } = drawWithIds(scene, camera, meshes);
  scene.remove(root);

  const sums = meshes.map(() => [0, 0, 0, 0]);
  for (let p = 0; p < ids.length; p += 4) {
    if (ids[p + 2] !== 255) continue;
    const k = ids[p] + 256 * ids[p + 1];
    for (let c = 0; c < 3; c++) sums[k][c] += lit[p + c];
    sums[k][3]++;
  }
  return {
    png,
    meshes: sums.map((s) => ({ pixels: s[3], mean: s[3] ? [s[0] / s[3], s[1] / s[3], s[2] / s[3]] : null })),
  };
};

// Every mesh alone in the facing pass: its pixels, and those shaded facing away
// from the camera. Then all of them together, as a PNG.
window.drawFacing = () => {
  const { root, camera, meshes } = current;
  const scene = new THREE.Scene();
  scene.add(root);
  const saved = meshes.map((m) => m.material);
  meshes.forEach((m) => { m.material = facingMaterial(m.material); });
  const counts = meshes.map((mesh) => {
    meshes.forEach((m) => { m.visible = m === mesh; });
    renderer.render(scene, camera);
    const data = pixels();
    let drawn = 0, away = 0;
    for (let p = 0; p < data.length; p += 4) {
      if (data[p + 3] === 0) continue;
      drawn++;
      if (data[p] > 127) away++;
    }
    return { pixels: drawn, away };
  });
  meshes.forEach((m) => { m.visible = true; });
  renderer.render(scene, camera);
  const png = renderer.domElement.toDataURL('image/png');
  meshes.forEach((m, k) => { m.material.dispose(); m.material = saved[k]; });
  scene.remove(root);
  return { png, meshes: counts };
};

// A picture's pixels as RGBA bytes, its size, and its corner pixel.
async function pictureData(url) {
  const image = new Image();
  image.src = url;
  await image.decode();
  const canvas = document.createElement('canvas');
  canvas.width = image.width;
  canvas.height = image.height;
  const context = canvas.getContext('2d');
  context.drawImage(image, 0, 0);
  return { width: image.width, height: image.height, data: context.getImageData(0, 0, image.width, image.height).data };
}

// A highlight: a pixel past half brightness lifted towards white, its least channel at least
// 0.55 of its greatest, which no diffuse colour of the scenes is lit to alone
// (each has a channel at a third of its greatest or below).
const highlight = (d, p) => {
  const most = Math.max(d[p], d[p + 1], d[p + 2]);
  return most >= 128 && Math.min(d[p], d[p + 1], d[p + 2]) >= 0.55 * most;
};

// The file drawn as its program draws it: through the file's own camera and
// lit by the file's own light alone, at the size of the program's frame, on a
// transparent background. Against that frame (a PNG whose background is its
// corner pixel): the intersection over union of the two silhouettes, and per
// mesh its highlight pixels in each picture (a pixel of the program's frame
// counted for the mesh the file shows there) and those of the file's within a
// twentieth of the width of one of the program's.
window.drawAsProgram = async (programUrl) => {
  const { root, meshes, cameras } = current;
  if (!cameras || cameras.length !== 1) return { error: `the file has ${cameras ? cameras.length : 0} cameras` };
  const program = await pictureData(programUrl);
  const { width, height } = program;
  const camera = cameras[0];
  renderer.setSize(width, height);
  const scene = new THREE.Scene();
  scene.add(root);
  root.updateMatrixWorld(true);
  const { lit, png, ids } = drawWithIds(scene, camera, meshes, width, height);
  scene.remove(root);
  renderer.setSize(size, size);

  const d = program.data, background = [d[0], d[1], d[2]];
  let both = 0, either = 0;
  const spots = meshes.map(() => ({ file: [0, 0, 0], program: [0, 0, 0] }));
  const programSpot = new Int32Array(width * height).fill(-1);  // the mesh of a program highlight pixel
  const fileSpots = [];                                        // [x, y, mesh] of the file's
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const p = 4 * (y * width + x);                  // the program's frame, top row first
      const q = 4 * ((height - 1 - y) * width + x);   // GL's read-back, bottom row first
      const inProgram = Math.abs(d[p] - background[0]) + Math.abs(d[p + 1] - background[1]) +
                        Math.abs(d[p + 2] - background[2]) > 6;
      const inFile = lit[q + 3] > 0;
      if (inProgram && inFile) both++;
      if (inProgram || inFile) either++;
      if (ids[q + 2] !== 255) continue;
      const k = ids[q] + 256 * ids[q + 1];
      if (highlight(lit, q)) {
        spots[k].file[0]++;
        fileSpots.push([x, y, k]);
      }
      if (highlight(d, p)) {
        spots[k].program[0]++;
        programSpot[y * width + x] = k;
      }
    }
  // Per mesh, its file highlight pixels within `near` pixels of one of its program's.
  const near = Math.round(width / 20);
  for (const [x, y, k] of fileSpots) {
    let found = false;
    for (let v = Math.max(0, y - near); v <= Math.min(height - 1, y + near) && !found; v++)
      for (let u = Math.max(0, x - near); u <= Math.min(width - 1, x + near) && !found; u++)
        found = programSpot[v * width + u] === k;
    if (found) spots[k].file[1]++;
  }
  return {
    png,
    width,
    height,
    near,
    iou: either ? both / either : 0,
    meshes: spots.map((s) => ({ file: s.file[0], fileNear: s.file[1], program: s.program[0] })),
  };
};

// The mean colour of a picture's pixels that differ from its corner pixel
// (the background): the program's own screenshot.
window.pictureColour = async (url) => {
  const { data } = await pictureData(url);
  const background = [data[0], data[1], data[2]];
  const sum = [0, 0, 0];
  let n = 0;
  for (let p = 0; p < data.length; p += 4) {
    if (Math.abs(data[p] - background[0]) + Math.abs(data[p + 1] - background[1]) +
        Math.abs(data[p + 2] - background[2]) < 6) continue;
    for (let c = 0; c < 3; c++) sum[c] += data[p + c];
    n++;
  }
  return { pixels: n, mean: n ? sum.map((s) => s / n) : null };
};

window.pageReady = true;
