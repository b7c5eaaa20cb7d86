// Browser test of the web build: serves build-web/ on a loopback port, opens the page in the
// system's headless chromium, draws the first level's route from its solution with the mouse,
// sees the level won, reloads and finds the next level (progress kept in IndexedDB), wins that
// one with touch events, and writes a screenshot that must not be blank.
//
//   node tests/web/browser_test.mjs [build-web]
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { readFileSync, existsSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { join, extname, resolve, dirname } from 'node:path';
import { tmpdir } from 'node:os';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../..');
const require = createRequire(join(root, 'tests/peers/web/package.json'));
const puppeteer = require('puppeteer-core');

const buildDir = resolve(process.argv[2] || join(root, 'build-web'));
const REFERENCE_WIDTH = 1080;
const REFERENCE_HEIGHT = 1920;
const TIMEOUT_MS = 180000;

function fail(message) {
  console.error('browser test: FAILED: ' + message);
  process.exitCode = 1;
  throw new Error(message);
}

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png' };

// A static file server for the build folder, on 127.0.0.1 and a port the system picks.
function serve(folder) {
  const server = createServer((request, response) => {
    const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = resolve(folder, '.' + path);
    if (!file.startsWith(folder) || !existsSync(file)) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    response.end(readFileSync(file));
  });
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

async function state(page) {
  return page.evaluate(() => (window.Module && Module.guardline) || {});
}

async function waitForState(page, wanted, what) {
  try {
    await page.waitForFunction((s) => window.Module && Module.guardline && Module.guardline.state === s,
                               { timeout: TIMEOUT_MS, polling: 50 }, wanted);
  } catch (e) {
    fail(`${what}: the page never reported "${wanted}" (last state ${JSON.stringify(await state(page))})`);
  }
  return state(page);
}

// Reference-screen pixels (origin bottom-left) to page coordinates on the canvas.
async function toPage(page, point) {
  return page.evaluate(([x, y, w, h]) => {
    const r = Module.canvas.getBoundingClientRect();
    return { x: r.left + x / w * r.width, y: r.top + (1 - y / h) * r.height };
  }, [point[0], point[1], REFERENCE_WIDTH, REFERENCE_HEIGHT]);
}

async function screenPointOf(page, event) {
  if (event.screen) return event.screen;
  const [x, y, z] = event.world;
  return page.evaluate((p) => [Module._guardline_project(p[0], p[1], p[2], 0),
                               Module._guardline_project(p[0], p[1], p[2], 1)], [x, y, z]);
}

// Replays a solution: each line's pointer event goes in before the game frame it names
// (frame 0 is the frame after the one in which the level appeared).
async function playSolution(page, solution, appearFrame, useTouch = false) {
  for (const event of solution) {
    const target = appearFrame + 1 + event.frame;
    await page.waitForFunction((f) => Module.guardline.frame >= f - 1 || Module.guardline.state === 'won',
                               { timeout: TIMEOUT_MS, polling: 'raf' }, target);
    const s = await state(page);
    if (s.state === 'won') return;
    const at = await toPage(page, await screenPointOf(page, event));
    if (useTouch) {
      if (event.pointer === 'down') await page.touchscreen.touchStart(at.x, at.y);
      else if (event.pointer === 'move') await page.touchscreen.touchMove(at.x, at.y);
      else if (event.pointer === 'up') await page.touchscreen.touchEnd();
      continue;
    }
    if (event.pointer === 'down') {
      await page.mouse.move(at.x, at.y);
      await page.mouse.down();
    } else if (event.pointer === 'move') {
      await page.mouse.move(at.x, at.y);
    } else if (event.pointer === 'up') {
      await page.mouse.move(at.x, at.y);
      await page.mouse.up();
    }
  }
}

function readSolution(scene) {
  const file = join(root, 'assets/solutions', scene + '.json');
  if (!existsSync(file)) fail(`no solution for the scene "${scene}" (${file})`);
  return readFileSync(file, 'utf8').split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
}

// True when the screenshot has more than a few colours (decoded by the page itself).
async function distinctColours(page, png) {
  return page.evaluate(async (base64) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + base64;
    await image.decode();
    const c = document.createElement('canvas');
    c.width = image.width;
    c.height = image.height;
    const g = c.getContext('2d');
    g.drawImage(image, 0, 0);
    const data = g.getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < data.length && seen.size < 64; i += 4 * 7) seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
    return seen.size;
  }, png);
}

async function main() {
  for (const f of ['guardline.html', 'guardline.js', 'guardline.wasm', 'guardline.data'])
    if (!existsSync(join(buildDir, f))) fail(`${f} is missing in ${buildDir} (run make web)`);
  const server = await serve(buildDir);
  const url = `http://127.0.0.1:${server.address().port}/guardline.html?fixed-step`;
  const profile = mkdtempSync(join(tmpdir(), 'guardline-chromium-'));
  const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                '--autoplay-policy=no-user-gesture-required', '--window-size=540,960'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
                                           headless: true, args, userDataDir: profile,
                                           defaultViewport: { width: 540, height: 960, hasTouch: true } });
  const started = Date.now();
  try {
    const page = await browser.newPage();
    const errors = [];
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
      if (process.env.BROWSER_TEST_VERBOSE) console.log('page: ' + m.text());
    });
    page.on('pageerror', (e) => { errors.push(String(e)); console.error('browser test: page error: ' + e); });
    await page.goto(url, { waitUntil: 'load', timeout: TIMEOUT_MS });

    const first = await waitForState(page, 'ready', 'first load');
    console.log(`browser test: level ${first.level} (${first.scene}) ready at frame ${first.appearFrame}, ` +
                `${((Date.now() - started) / 1000).toFixed(1)} s after launch`);
    await playSolution(page, readSolution(first.scene), first.appearFrame);
    const won = await waitForState(page, 'won', `level ${first.level}`);
    console.log(`browser test: level ${first.level} won at frame ${won.frame}, frame time ${won.frameMs.toFixed(2)} ms`);

    // The progress is saved when the level is won and written back to IndexedDB at once: the
    // reload must find it without any help from the page's unload.
    try {
      await page.waitForFunction((n) => Module.guardline.storageWrites > n, { timeout: 30000 }, first.storageWrites);
    } catch (e) {
      fail('the won level\'s progress was never written to IndexedDB');
    }
    await page.reload({ waitUntil: 'load', timeout: TIMEOUT_MS });
    const second = await waitForState(page, 'ready', 'reload');
    if (second.level !== first.level + 1)
      fail(`after the reload the page shows level ${second.level} (${second.scene}), not ${first.level + 1}`);
    console.log(`browser test: after the reload level ${second.level} (${second.scene}) is ready`);

    // The second level with the finger, as on a phone.
    await playSolution(page, readSolution(second.scene), second.appearFrame, true);
    const wonByTouch = await waitForState(page, 'won', `level ${second.level} by touch`);
    console.log(`browser test: level ${second.level} won by touch at frame ${wonByTouch.frame}`);

    await page.waitForFunction((f) => Module.guardline.frame > f + 30, { timeout: TIMEOUT_MS }, second.frame);
    const png = await page.screenshot({ encoding: 'base64' });
    const shot = join(buildDir, 'browser_test.png');
    writeFileSync(shot, Buffer.from(png, 'base64'));
    const colours = await distinctColours(page, png);
    if (colours < 4) fail(`the screenshot ${shot} is blank (${colours} colours)`);
    const late = await state(page);
    console.log(`browser test: screenshot ${shot} (${colours}+ colours); frame time ${late.frameMs.toFixed(2)} ms`);
    const fatal = errors.filter((e) => !/favicon/.test(e));
    if (fatal.length) console.log('browser test: page errors:\n  ' + fatal.join('\n  '));
    console.log(`browser test: passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

main().catch((e) => {
  if (!process.exitCode) console.error('browser test: FAILED: ' + (e && e.stack || e));
  process.exitCode = 1;
});
