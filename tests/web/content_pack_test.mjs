// The web build's content staging (web/pack_content.py) against the page's decoder
// (web/sound_unpack.js): every packed sound must come back byte for byte, the files the packer
// leaves alone must be copied as they are, and the page's restore step must leave the game the
// WAV files and nothing else.
//
//   node --test tests/web/content_pack_test.mjs
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, writeFileSync, readFileSync, existsSync, rmSync, statSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync } from 'node:zlib';
import vm from 'node:vm';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const PYTHON = '/usr/bin/python3';

// GuardlineSounds as the page defines it (no Module here: the file only defines the object).
function loadSounds() {
  const context = { console, Uint8Array, Int16Array, DataView, Error };
  vm.createContext(context);
  vm.runInContext(readFileSync(join(root, 'web/sound_unpack.js'), 'utf8') + '\n;this.GuardlineSounds = GuardlineSounds;', context);
  return context.GuardlineSounds;
}

// A RIFF WAVE file: `chunks` are [id, bytes] between "fmt " and "data", `after` follow the data.
function wav({ channels = 1, bits = 16, rate = 44100, tag = 1, samples, before = [], after = [], dataSize }) {
  const data = bits === 16 ? Buffer.from(new Int16Array(samples).buffer) : Buffer.from(samples.map((s) => s & 0xff));
  const fmt = Buffer.alloc(16);
  fmt.writeUInt16LE(tag, 0);
  fmt.writeUInt16LE(channels, 2);
  fmt.writeUInt32LE(rate, 4);
  fmt.writeUInt32LE(rate * channels * bits / 8, 8);
  fmt.writeUInt16LE(channels * bits / 8, 12);
  fmt.writeUInt16LE(bits, 14);
  const chunk = (id, body, size = body.length) => {
    const head = Buffer.alloc(8);
    head.write(id, 0, 'latin1');
    head.writeUInt32LE(size, 4);
    return Buffer.concat([head, body, body.length % 2 ? Buffer.alloc(1) : Buffer.alloc(0)]);
  };
  const body = Buffer.concat([Buffer.from('WAVE'), chunk('fmt ', fmt), ...before.map(([id, b]) => chunk(id, b)),
                              chunk('data', data, dataSize ?? data.length), ...after.map(([id, b]) => chunk(id, b))]);
  const riff = Buffer.alloc(8);
  riff.write('RIFF', 0, 'latin1');
  riff.writeUInt32LE(body.length, 4);
  return Buffer.concat([riff, body]);
}

const tone = (n, hz, amplitude, rate = 44100) =>
  Array.from({ length: n }, (_, i) => Math.round(amplitude * Math.sin(2 * Math.PI * hz * i / rate)));

// name -> [file bytes, packed?]
const CASES = {
  'tone.wav': [wav({ samples: tone(20000, 440, 12000) }), true],
  // Full-scale jumps: the residuals wrap around 16 bits and must wrap back.
  'extremes.wav': [wav({ samples: Array.from({ length: 3001 }, (_, i) => (i % 3 === 0 ? 32767 : i % 3 === 1 ? -32768 : 0)) }), true],
  'stereo.wav': [wav({ channels: 2, samples: tone(8000, 220, 9000).flatMap((s, i) => [s, (i * 37) % 2000 - 1000]) }), true],
  // Chunks before and after the samples, one of odd length (padded), are kept in place.
  'chunks.wav': [wav({ samples: tone(999, 1000, 3000), before: [['junk', Buffer.from('odd')]],
                       after: [['LIST', Buffer.from('INFOISFT\u0005\u0000\u0000\u0000test\u0000\u0000')]] }), true],
  'empty.wav': [wav({ samples: [] }), true],
  // Left as they are: 8-bit samples, a float format, a file shorter than its data chunk says.
  'eight.wav': [wav({ bits: 8, samples: tone(500, 440, 100) }), false],
  'float.wav': [wav({ tag: 3, samples: tone(500, 440, 100) }), false],
  'short.wav': [wav({ samples: tone(100, 440, 100), dataSize: 100000 }), false],
};

function stage() {
  const assets = mkdtempSync(join(tmpdir(), 'guardline-pack-'));
  mkdirSync(join(assets, 'resources/Audio'), { recursive: true });
  mkdirSync(join(assets, 'scenes'));
  for (const [name, [bytes]] of Object.entries(CASES)) writeFileSync(join(assets, 'resources/Audio', name), bytes);
  writeFileSync(join(assets, 'scenes/Level.json'), '{"objects": []}\n');
  const out = join(assets, 'out');
  const args = [join(root, 'web/pack_content.py'), '--assets', assets, '--folder', 'scenes', '--folder', 'resources', '--out', out];
  const font = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf';
  if (existsSync(font)) args.push('--font', font);
  execFileSync(PYTHON, args, { stdio: 'pipe' });
  return { assets, out, font };
}

test('packed sounds come back byte for byte; other files are copied as they are', () => {
  const { assets, out } = stage();
  try {
    const sounds = loadSounds();
    for (const [name, [bytes, packed]] of Object.entries(CASES)) {
      const dir = join(out, 'assets/resources/Audio');
      assert.equal(existsSync(join(dir, name + '.pk')), packed, `${name}: packed`);
      assert.equal(existsSync(join(dir, name)), !packed, `${name}: copied`);
      const restored = packed ? Buffer.from(sounds.unpack(new Uint8Array(readFileSync(join(dir, name + '.pk')))))
                              : readFileSync(join(dir, name));
      assert.ok(restored.equals(bytes), `${name}: restored file differs from the original`);
    }
    assert.equal(readFileSync(join(out, 'assets/scenes/Level.json'), 'utf8'), '{"objects": []}\n');
  } finally {
    rmSync(assets, { recursive: true, force: true });
  }
});

test('packing makes a tone compress better, and the font keeps Latin-1 in a small file', () => {
  const { assets, out, font } = stage();
  try {
    const original = CASES['tone.wav'][0];
    const packed = readFileSync(join(out, 'assets/resources/Audio/tone.wav.pk'));
    assert.ok(brotliCompressSync(packed).length < 0.8 * brotliCompressSync(original).length,
              'the packed tone does not compress better than the WAV file');
    if (existsSync(font)) {
      const cut = join(out, 'font', 'DejaVuSans.ttf');
      assert.ok(statSync(cut).size < statSync(font).size / 10, 'the cut font is not much smaller');
      // The font still maps the characters the game bakes (fontTools reads its character map back).
      const codes = JSON.parse(execFileSync(PYTHON, ['-c',
        'import json,sys; from fontTools.ttLib import TTFont; print(json.dumps(sorted(TTFont(sys.argv[1]).getBestCmap())))', cut]));
      for (const c of [0x20, 0x41, 0x3f, 0xe9, 0xff]) assert.ok(codes.includes(c), `U+${c.toString(16)} is missing`);
      assert.ok(!codes.some((c) => c > 0xff && c < 0xfffd), 'characters beyond Latin-1 were kept');
    }
  } finally {
    rmSync(assets, { recursive: true, force: true });
  }
});

// A file system with just what restoreAll uses, over a map of path -> bytes.
function memoryFs(files) {
  const isDir = (path) => [...files.keys()].some((f) => f.startsWith(path + '/'));
  return {
    files,
    readdir: (dir) => ['.', '..', ...new Set([...files.keys()].filter((f) => f.startsWith(dir + '/'))
      .map((f) => f.slice(dir.length + 1).split('/')[0]))],
    stat: (path) => ({ mode: isDir(path) ? 0o40000 : 0o100000 }),
    isDir: (mode) => (mode & 0o170000) === 0o40000,
    readFile: (path) => files.get(path),
    writeFile: (path, bytes) => files.set(path, bytes),
    unlink: (path) => files.delete(path),
  };
}

test('the page restores every packed sound in place and reports a damaged one', () => {
  const { assets, out } = stage();
  try {
    const sounds = loadSounds();
    const files = new Map();
    const audio = join(out, 'assets/resources/Audio');
    for (const [name, [, packed]] of Object.entries(CASES))
      if (packed) files.set('/assets/resources/Audio/' + name + '.pk', new Uint8Array(readFileSync(join(audio, name + '.pk'))));
    const damaged = new Uint8Array(readFileSync(join(audio, 'tone.wav.pk'))).slice(0, 100);
    files.set('/assets/resources/Audio/damaged.wav.pk', damaged);
    files.set('/assets/scenes/Level.json', new Uint8Array([1, 2, 3]));
    const errors = [];
    const saved = console.error;
    console.error = (text) => errors.push(text);
    let restored;
    try {
      restored = sounds.restoreAll(memoryFs(files), '/assets');
    } finally {
      console.error = saved;
    }
    const packedNames = Object.entries(CASES).filter(([, [, packed]]) => packed).map(([name]) => name);
    assert.equal(restored, packedNames.length);
    for (const name of packedNames)
      assert.ok(Buffer.from(files.get('/assets/resources/Audio/' + name)).equals(CASES[name][0]), `${name} differs`);
    assert.deepEqual([...files.keys()].filter((f) => f.endsWith('.pk')), [], 'packed files were left behind');
    assert.equal(files.has('/assets/resources/Audio/damaged.wav'), false, 'a damaged sound was written');
    assert.equal(errors.length, 1);
    assert.match(errors[0], /damaged\.wav\.pk: packed sound of the wrong length/);
    assert.deepEqual([...files.get('/assets/scenes/Level.json')], [1, 2, 3]);
  } finally {
    rmSync(assets, { recursive: true, force: true });
  }
});
