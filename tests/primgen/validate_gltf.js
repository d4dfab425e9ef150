// node validate_gltf.js MODULES FILE...: runs the Khronos glTF validator
// (gltf-validator, installed under MODULES/node_modules) on each file and
// prints its findings. Exits 1 if any file has an error or a warning, 3 if the
// validator is not installed.
const fs = require('fs');
const path = require('path');

let validator;
try {
  validator = require(path.join(path.resolve(process.argv[2]), 'node_modules', 'gltf-validator'));
} catch (e) {
  console.log('gltf-validator is not installed under ' + process.argv[2]);
  process.exit(3);
}

(async () => {
  let failed = false;
  for (const file of process.argv.slice(3)) {
    const report = await validator.validateBytes(new Uint8Array(fs.readFileSync(file)));
    const { numErrors, numWarnings, numInfos, messages } = report.issues;
    console.log(`${file}: ${numErrors} errors, ${numWarnings} warnings, ${numInfos} infos`);
    for (const m of messages)
      if (m.severity <= 1)
        console.log(`  ${m.severity === 0 ? 'error' : 'warning'} ${m.code} at ${m.pointer}: ${m.message}`);
    failed = failed || numErrors > 0 || numWarnings > 0;
  }
  process.exit(failed ? 1 : 0);
})().catch((e) => {
  console.log(e);
  process.exit(1);
});
