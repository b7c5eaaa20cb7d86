// What the browser tests share: failing with a message, waiting for the page's published state
// (`Module.guardline`, app/web_main.cpp), and replaying a level's solution with the mouse or
// the finger, as a player's input.
import { readFileSync, existsSync } from 'node:fs';
import { join, resolve, dirname } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
export const root = resolve(here, '../..');
const REFERENCE_WIDTH = 1080;
const REFERENCE_HEIGHT = 1920;
export const TIMEOUT_MS = 180000;

// When the test ended a page (reload, navigation, closing or killing the browser), on the
// node clock: the analytics check allows a record to be sent again by a later visit only when a
// page ended between the two copies.
export const pageEnds = [];
export function pageEnding() {
  pageEnds.push(Date.now());
}

export function fail(message) {
  console.error('browser test: FAILED: ' + message);
  process.exitCode = 1;
  throw new Error(message);
}

export async function waitFor(what, predicate, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    if (predicate()) return;
    await new Promise((r) => setTimeout(r, 50));
  }
  fail(what);
}

export async function state(page) {
  return page.evaluate(() => (window.Module && Module.guardline) || {});
}

export async function waitForState(page, wanted, what) {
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
export async function playSolution(page, solution, appearFrame, useTouch = false) {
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

export function readSolution(scene) {
  const file = join(root, 'assets/solutions', scene + '.json');
  if (!existsSync(file)) fail(`no solution for the scene "${scene}" (${file})`);
  return readFileSync(file, 'utf8').split('\n').filter((l) => l.trim()).map((l) => JSON.parse(l));
}

// True when the screenshot has more than a few colours (decoded by the page itself).
export async function distinctColours(page, png) {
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
