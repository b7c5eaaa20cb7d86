// The browser test's checks of the page as a phone's game: the download (sizes, pre-compressed
// copies, a throttled first visit and its loading bar), the drawing buffer on dense and plain
// screens, the manifest and installability, offline play, the service worker's update, and
// progress kept when the browser is killed at the moment of a win.
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { TIMEOUT_MS, fail, waitForState, playSolution, readSolution, pageEnding } from './page_driver.mjs';

// What a first visit downloads, in the order the table shows it.
const DOWNLOAD = ['guardline.html', 'guardline.js', 'guardline.wasm', 'guardline.data', 'service-worker.js',
                  'guardline.webmanifest', 'analytics_settings.json', 'icon.svg', 'icon-192.png', 'icon-512.png',
                  'icon-maskable-512.png', 'icon-180.png'];
// The cap of the drawing buffer (engine/host/web_host.cpp).
const MAX_PIXEL_RATIO = 3;
const MAX_BUFFER_PIXELS = 1440 * 2560;

// How much earlier than the browser's timing of the last byte the loading bar may be full.
const BAR_SLACK_MS = 50;

const kb = (n) => (n / 1024).toFixed(0).padStart(6) + ' KB';

// Prints the download's sizes (raw, gzip, brotli) and fails when a pre-compressed copy does not
// decode to its file (left over from an older build). A file without copies (the PNG icons)
// counts at its own size.
export function reportSizes(buildDir) {
  const totals = { raw: 0, gzip: 0, brotli: 0 };
  console.log('browser test: download sizes        raw       gzip     brotli');
  for (const name of DOWNLOAD) {
    const file = join(buildDir, name);
    if (!existsSync(file)) fail(`${name} is missing in ${buildDir}`);
    const raw = readFileSync(file);
    let gz = raw.length, br = raw.length;
    if (existsSync(file + '.gz') || existsSync(file + '.br')) {
      const gzBytes = readFileSync(file + '.gz'), brBytes = readFileSync(file + '.br');
      if (!gunzipSync(gzBytes).equals(raw)) fail(`${name}.gz is not ${name} (stale copy)`);
      if (!brotliDecompressSync(brBytes).equals(raw)) fail(`${name}.br is not ${name} (stale copy)`);
      gz = gzBytes.length;
      br = brBytes.length;
    } else if (!name.endsWith('.png')) {
      fail(`${name} has no pre-compressed copies`);
    }
    totals.raw += raw.length;
    totals.gzip += gz;
    totals.brotli += br;
    console.log(`browser test:   ${name.padEnd(22)}${kb(raw.length)} ${kb(gz)} ${kb(br)}`);
  }
  console.log(`browser test:   ${'total'.padEnd(22)}${kb(totals.raw)} ${kb(totals.gzip)} ${kb(totals.brotli)}`);
  return totals;
}

// A first visit over a slow network (throughput in bytes per second, latency in ms), in a fresh
// profile: the time until the page reports "ready" (printed, not asserted), the encodings the
// server used, and the loading bar, which must move while the files arrive and reach its end
// only once the wasm and the data file have both arrived. No console error may appear.
export async function throttledFirstVisit(browser, url, { throughput, latency }) {
  const context = await browser.createBrowserContext();
  try {
    const page = await context.newPage();
    const errors = [];
    page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
    const encodings = {};
    page.on('response', (r) => {
      const name = new URL(r.url()).pathname.split('/').pop();
      encodings[name] = r.headers()['content-encoding'] || 'none';
    });
    // The bar's width each time the page changes it, on the page's clock.
    await page.evaluateOnNewDocument(() => {
      window.loadingBarSamples = [];
      document.addEventListener('DOMContentLoaded', () => {
        const fill = document.getElementById('fill');
        new MutationObserver(() => window.loadingBarSamples.push([performance.now(), parseFloat(fill.style.width) || 0]))
          .observe(fill, { attributes: true, attributeFilter: ['style'] });
      });
    });
    const cdp = await page.createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', { cacheDisabled: true });
    await cdp.send('Network.emulateNetworkConditions',
                   { offline: false, latency, downloadThroughput: throughput, uploadThroughput: throughput });
    const started = Date.now();
    await page.goto(url, { waitUntil: 'load', timeout: TIMEOUT_MS });
    await waitForState(page, 'ready', 'throttled first visit');
    const seconds = (Date.now() - started) / 1000;
    const { samples, ends } = await page.evaluate(() => ({
      samples: window.loadingBarSamples,
      ends: Object.fromEntries(performance.getEntriesByType('resource')
        .filter((e) => /guardline\.(wasm|data)$/.test(e.name))
        .map((e) => [e.name.split('/').pop(), e.responseEnd])),
    }));
    if (!ends['guardline.wasm'] || !ends['guardline.data']) fail('the throttled visit has no timing of the wasm or the data file');
    const lastEnd = Math.max(ends['guardline.wasm'], ends['guardline.data']);
    for (let i = 1; i < samples.length; i++)
      if (samples[i][1] < samples[i - 1][1]) fail(`the loading bar went back from ${samples[i - 1][1]}% to ${samples[i][1]}%`);
    // The page sees the last bytes a moment before the browser's timing says they arrived.
    const early = samples.filter(([t]) => t < lastEnd - BAR_SLACK_MS);
    const full = early.find(([, width]) => width >= 100);
    if (full) fail(`the loading bar was full ${(lastEnd - full[0]).toFixed(0)} ms before the last file arrived`);
    const moving = new Set(early.map(([, width]) => width).filter((w) => w > 0 && w < 100));
    if (moving.size < 5) fail(`the loading bar barely moved while the files arrived (${moving.size} steps)`);
    if (!samples.length || samples[samples.length - 1][1] < 100) fail('the loading bar never reached its end');
    if (errors.length) fail('the throttled first visit logged errors:\n  ' + errors.join('\n  '));
    console.log(`browser test: first visit at ${throughput / 1e6} MB/s, ${latency} ms: "ready" after ${seconds.toFixed(2)} s ` +
                `(wasm ${encodings['guardline.wasm']}, data ${encodings['guardline.data']}); loading bar: ` +
                `${moving.size} steps, full ${(samples[samples.length - 1][0] - lastEnd).toFixed(0)} ms after the last file`);
    return seconds;
  } finally {
    await context.close();
  }
}

// The drawing buffer the page should have for a canvas of cssWidth x cssHeight at `ratio`.
function expectedBuffer(cssWidth, cssHeight, ratio) {
  let scale = Math.min(ratio, MAX_PIXEL_RATIO);
  const pixels = cssWidth * scale * cssHeight * scale;
  if (pixels > MAX_BUFFER_PIXELS) scale *= Math.sqrt(MAX_BUFFER_PIXELS / pixels);
  return [Math.max(1, Math.round(cssWidth * scale)), Math.max(1, Math.round(cssHeight * scale))];
}

// Checks the canvas's drawing buffer on the page as it stands: its size on the page times the
// pixel ratio, within the cap, and the size the game reports. Returns the buffer's size.
export async function checkBufferSize(page, name, viewport) {
  const got = await page.evaluate(() => {
    const r = Module.canvas.getBoundingClientRect();
    return { css: [r.width, r.height], buffer: [Module.canvas.width, Module.canvas.height],
             published: [Module.guardline.bufferWidth, Module.guardline.bufferHeight], ratio: devicePixelRatio };
  });
  const want = expectedBuffer(got.css[0], got.css[1], got.ratio);
  const text = (size) => `${size[0]} x ${size[1]}`;
  if (got.buffer[0] !== want[0] || got.buffer[1] !== want[1])
    fail(`${name}: the drawing buffer is ${text(got.buffer)}, not ${text(want)} (canvas ${text(got.css.map(Math.round))} at ${got.ratio}x)`);
  if (got.published[0] !== want[0] || got.published[1] !== want[1])
    fail(`${name}: the game reports a buffer of ${text(got.published)}, the canvas has ${text(got.buffer)}`);
  console.log(`browser test: ${name} (${viewport.width} x ${viewport.height} at ${viewport.deviceScaleFactor}x): ` +
              `canvas ${text(got.css.map(Math.round))}, drawing buffer ${text(got.buffer)}`);
  return got.buffer;
}

// The manifest as chromium parsed it, with no errors and the fields an installed game needs, its
// icons served at their sizes, and no reason chromium gives against installing the page.
export async function checkInstallable(page) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.createCDPSession();
  const manifest = await cdp.send('Page.getAppManifest');
  if (manifest.errors.length)
    fail('the manifest has errors: ' + manifest.errors.map((e) => `${e.message} (line ${e.line})`).join('; '));
  const data = JSON.parse(manifest.data);
  for (const [field, want] of [['display', 'standalone'], ['orientation', 'portrait'], ['start_url', 'guardline.html']])
    if (data[field] !== want) fail(`the manifest's ${field} is ${JSON.stringify(data[field])}, not "${want}"`);
  for (const field of ['name', 'short_name', 'theme_color', 'background_color'])
    if (!data[field]) fail(`the manifest has no ${field}`);
  const icons = await page.evaluate(async (list) => {
    const out = [];
    for (const icon of list) {
      const response = await fetch(icon.src);
      const bitmap = response.ok ? await createImageBitmap(await response.blob()).catch(() => null) : null;
      out.push({ ...icon, status: response.status, width: bitmap ? bitmap.width : 0, height: bitmap ? bitmap.height : 0 });
    }
    return out;
  }, data.icons);
  for (const needed of ['192x192', '512x512']) {
    const icon = icons.find((i) => i.sizes === needed && i.type === 'image/png' && (i.purpose || 'any').includes('any'));
    if (!icon) fail(`the manifest has no ${needed} PNG icon`);
    if (`${icon.width}x${icon.height}` !== needed) fail(`the ${needed} icon ${icon.src} is ${icon.width}x${icon.height} (HTTP ${icon.status})`);
  }
  if (!icons.some((i) => (i.purpose || '').includes('maskable') && i.width >= 512)) fail('the manifest has no maskable icon');
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  if (installabilityErrors.length)
    fail('chromium will not install the page: ' + installabilityErrors.map((e) => e.errorId).join(', '));
  await cdp.detach();
  console.log(`browser test: manifest "${data.name}" without errors (${data.display}, ${data.orientation}, ` +
              `${icons.length} icons); chromium reports the page installable`);
}

// Makes the page's service worker control it (the first visit registers it only after loading),
// then cuts the network (the browser's offline mode, and the server answering nothing), reloads
// and plays the level on the ground by its solution. The network is back afterwards.
export async function playOffline(page, server) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  pageEnding();
  await page.reload({ waitUntil: 'load', timeout: TIMEOUT_MS });
  await waitForState(page, 'ready', 'the reload under the service worker');
  if (!(await page.evaluate(() => !!navigator.serviceWorker.controller))) fail('the service worker does not control the page');
  const cached = await page.evaluate(async () => {
    const keys = await caches.keys();
    const build = keys.find((k) => /^guardline-[0-9a-f]{16}$/.test(k));
    return { build, files: build ? (await (await caches.open(build)).keys()).length : 0 };
  });
  if (!cached.build) fail('the service worker keeps no build');
  server.down = true;
  await page.setOfflineMode(true);
  try {
    pageEnding();
    await page.reload({ waitUntil: 'load', timeout: TIMEOUT_MS });
    const ready = await waitForState(page, 'ready', 'the offline start');
    await playSolution(page, readSolution(ready.scene), ready.appearFrame);
    const won = await waitForState(page, 'won', `level ${ready.level} offline`);
    console.log(`browser test: offline: the page started from the cache (${cached.build}, ${cached.files} files) ` +
                `and level ${ready.level} (${ready.scene}) was won at frame ${won.frame}`);
  } finally {
    await page.setOfflineMode(false);
    server.down = false;
  }
}

// Serves a newer build's service worker and asks the page's registration to update: the new
// worker must keep a cache of its own with every file and remove the old build's cache.
export async function checkUpdate(page, server) {
  const old = await page.evaluate(async () => (await caches.keys()).find((k) => /^guardline-[0-9a-f]{16}$/.test(k)));
  if (!old) fail('no build is kept before the update');
  const version = old.slice('guardline-'.length) + '-next';
  server.workerVersion = version;
  await page.evaluate(async () => (await navigator.serviceWorker.getRegistration()).update());
  await page.waitForFunction(async (oldKey, newKey) => {
    const keys = await caches.keys();
    return keys.includes(newKey) && !keys.includes(oldKey);
  }, { timeout: 60000, polling: 200 }, old, 'guardline-' + version)
    .catch(() => fail('the new build\'s worker did not replace the old cache'));
  const files = await page.evaluate(async (key) => (await (await caches.open(key)).keys()).length, 'guardline-' + version);
  const expected = (readFileSync(join(server.folder, 'service-worker.js'), 'utf8').match(/const FILES = (\[[^\]]*\])/) || [])[1];
  const count = expected ? JSON.parse(expected).length : 0;
  if (files !== count) fail(`the new build's cache holds ${files} files, not ${count}`);
  console.log(`browser test: update: the worker of build ${version} keeps its ${files} files and removed ${old}`);
}

// Kills the whole browser (SIGKILL, no unload) at the moment a level is won, `trials` times: each
// time a new browser on the same profile must find the next level current. `launch()` returns a
// browser on that profile; `watch(page)` is given every page opened. Each trial starts the level
// by `?level=1&autoplay`.
export async function killAtWin(launch, base, trials, watch = () => {}) {
  for (let trial = 1; trial <= trials; trial++) {
    let browser = await launch();
    let page = await browser.newPage();
    watch(page);
    const said = [];
    page.on('console', (m) => { if (m.type() !== 'log') said.push(m.text()); });
    await page.goto(`${base}/guardline.html?fixed-step&autoplay&level=1`, { waitUntil: 'load', timeout: TIMEOUT_MS });
    const ready = await waitForState(page, 'ready', `kill trial ${trial}: the start`);
    if (ready.level !== 1) fail(`kill trial ${trial}: the page shows level ${ready.level}, not 1`);
    await page.waitForFunction(() => Module.guardline.state === 'won', { timeout: TIMEOUT_MS, polling: 'raf' });
    const process = browser.process();
    const exited = new Promise((ok) => process.once('exit', ok));
    pageEnding();
    process.kill('SIGKILL');
    await exited;
    browser = await launch();
    try {
      page = await browser.newPage();
      watch(page);
      await page.goto(`${base}/guardline.html?fixed-step`, { waitUntil: 'load', timeout: TIMEOUT_MS });
      const after = await waitForState(page, 'ready', `kill trial ${trial}: the start after the kill`);
      if (after.level !== 2)
        fail(`kill trial ${trial}: after the kill at the win the page shows level ${after.level}, not 2 ` +
             `(the killed page said: ${said.join(' | ') || 'nothing'})`);
    } finally {
      pageEnding();
      await browser.close();
    }
  }
  console.log(`browser test: the browser killed at the win ${trials} times: the won level was kept every time`);
}
