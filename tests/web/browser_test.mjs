// Browser test of the web build: serves build-web/ on a loopback port as a deployment would
// (pre-compressed copies included) and drives the system's headless chromium:
//   - the download's sizes, and a first visit over a slow network (time to "ready", loading bar);
//   - on a phone (390 x 844 at 3x): the drawing buffer, the first level's route drawn by touch from
//     its solution, the level won, a reload finding the next level (progress kept in IndexedDB),
//     that one won by touch too, and a screenshot that must not be blank;
//   - desktop windows' drawing buffers, a level won with the mouse offline (the service worker's
//     cache), the manifest and installability, and a newer build's worker replacing the cache;
//   - the busiest level autoplayed, its frame times printed (mean, p50, p95, p99);
//   - the whole browser killed at the moment of a win, ten times, the level kept each time;
//     page-end posts that fail or get no answer; and no record lost across all of it.
// The same loopback server stands in for the analytics services (analytics_peer.mjs): the test
// checks what the game sent, signatures included, that records kept by a visit without analytics
// reach the stream on the next, that each page's end flushed its records with a keep-alive
// request, and that every record the pages made (named on their consoles) reached the stream.
//
//   node tests/web/browser_test.mjs [build-web]
import { createRequire } from 'node:module';
import { createServer } from 'node:http';
import { readFileSync, existsSync, writeFileSync, mkdtempSync, rmSync, statSync } from 'node:fs';
import { join, extname, resolve } from 'node:path';
import { tmpdir } from 'node:os';
import { AnalyticsPeer, selfCheckSigV4, settingsFor } from './analytics_peer.mjs';
import { root, TIMEOUT_MS, fail, waitFor, state, waitForState, playSolution, readSolution,
         distinctColours, pageEnds, pageEnding } from './page_driver.mjs';
import { reportSizes, throttledFirstVisit, checkBufferSize, checkInstallable, playOffline, checkUpdate,
         killAtWin } from './page_checks.mjs';

const require = createRequire(join(root, 'tests/peers/web/package.json'));
const puppeteer = require('puppeteer-core');

const buildDir = resolve(process.argv[2] || join(root, 'build-web'));
// The level with the most going on (the frame benchmark's slowest): the seventh, QX01.
const BUSIEST_LEVEL = 7;

const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.png': 'image/png', '.svg': 'image/svg+xml',
                '.json': 'application/json', '.webmanifest': 'application/manifest+json' };

// A static file server for the build folder, on 127.0.0.1 and a port the system picks, serving
// the build's pre-compressed copies as a deployment would (web/DEPLOY.md); posts go to the
// analytics peer, and the page's analytics settings point at this same server when
// `peer.settingsOn`. `server.workerVersion`, when set, stands for a newer build's service
// worker; while `server.down`, every connection is dropped unanswered.
function serve(folder, peer) {
  const server = createServer((request, response) => {
    if (server.down) {
      request.socket.destroy();
      return;
    }
    const chunks = [];
    request.on('data', (c) => chunks.push(c));
    request.on('end', () => {
      const body = Buffer.concat(chunks);
      try {
        if (peer.handle(request, body, response)) return;
      } catch (e) {
        console.error('browser test: analytics peer: ' + e.stack);
        response.writeHead(400).end();
        return;
      }
      const path = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
      if (path === '/analytics_settings.json' && peer.settingsOn) {
        const base = `http://127.0.0.1:${server.address().port}`;
        response.writeHead(200, { 'Content-Type': 'application/json', 'Cache-Control': 'no-store' });
        response.end(JSON.stringify(settingsFor(base)));
        return;
      }
      const file = resolve(folder, '.' + path);
      if (!file.startsWith(folder + '/') || !existsSync(file) || !statSync(file).isFile()) {
        response.writeHead(404).end();
        return;
      }
      // Cross-origin isolated, so that the page's clock reads finer than 0.1 ms (frame times).
      const headers = { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                        'Cache-Control': 'no-cache', 'Cross-Origin-Opener-Policy': 'same-origin',
                        'Cross-Origin-Embedder-Policy': 'require-corp', 'Vary': 'Accept-Encoding' };
      if (path === '/service-worker.js' && server.workerVersion) {
        const text = readFileSync(file, 'utf8').replace(/const VERSION = "[^"]*";/, `const VERSION = "${server.workerVersion}";`);
        response.writeHead(200, headers).end(text);
        return;
      }
      const accepted = String(request.headers['accept-encoding'] || '');
      for (const [encoding, suffix] of [['br', '.br'], ['gzip', '.gz']]) {
        if (accepted.includes(encoding) && existsSync(file + suffix)) {
          response.writeHead(200, { ...headers, 'Content-Encoding': encoding });
          response.end(readFileSync(file + suffix));
          return;
        }
      }
      response.writeHead(200, headers);
      response.end(readFileSync(file));
    });
  });
  server.folder = folder;
  return new Promise((ok) => server.listen(0, '127.0.0.1', () => ok(server)));
}

// The fallback post that a page's end sent (the records the game still held), after `since`.
async function waitForFlush(peer, since, what) {
  await waitFor(`${what}: no keep-alive flush of the records arrived`,
                () => peer.of('fallback').some((r) => r.at >= since));
  const flush = peer.of('fallback').filter((r) => r.at >= since);
  const records = flush.flatMap((r) => r.records || []);
  if (!records.length) fail(`${what}: the flush carried no records`);
  console.log(`browser test: ${what}: ${flush.length} keep-alive flush(es), ${records.length} records`);
}

// What the services received: no request with a fault (bad signature, HMAC, field), every kind
// of call seen, and every stream record shipped exactly once.
function checkAnalytics(peer) {
  const bad = peer.requests.filter((r) => r.problems.length);
  if (bad.length)
    fail('analytics requests with faults:\n  ' + bad.map((r) => `${r.kind}: ${r.problems.join('; ')}`).join('\n  '));
  const kinds = {};
  for (const r of peer.requests) kinds[r.kind] = (kinds[r.kind] || 0) + 1;
  console.log('browser test: analytics requests: ' + JSON.stringify(kinds));
  for (const kind of ['cognito:GetId', 'cognito:GetCredentialsForIdentity', 'kinesis:DescribeStream',
                      'kinesis:PutRecords', 'ga:init',
                      'ga:events', 'facebook', 'fallback'])
    if (!kinds[kind]) fail(`no ${kind} request arrived`);
  // A record is sent again only by a later visit, when its page could not learn that an earlier
  // copy arrived: the page ended between the two (its answer came after the page was gone), or
  // the earlier copy failed. The same page never sends a record the stream took.
  const seen = new Map();
  let again = 0;
  for (const { record, kind, delivered, at } of peer.records()) {
    const id = record.event_info_id;
    if (typeof id !== 'string' || !/^[0-9a-f-]{36}$/.test(id)) fail(`a ${kind} record has no id: ${JSON.stringify(record).slice(0, 200)}`);
    const earlier = seen.get(id);
    if (earlier) {
      again++;
      const ended = pageEnds.some((t) => t >= earlier.at - SEND_SLACK_MS && t <= at);
      if (earlier.delivered && !ended) {
        const copies = peer.records().filter((r) => r.record.event_info_id === id)
          .map((r) => `${r.kind} at +${((r.at - peer.started) / 1000).toFixed(2)} s${r.delivered ? '' : ' (not taken)'}`);
        fail(`the record ${id} (${record.event_info_type}) was sent again by the page that delivered it: ${copies.join(', ')}`);
      }
    }
    seen.set(id, { kind, delivered, at });
  }
  // Events whose answer had not come back when their page ended were not sent again.
  const events = new Map();
  for (const event of peer.of('ga:events').flatMap((r) => r.json)) {
    const key = JSON.stringify(event);
    if (events.has(key)) fail('a GameAnalytics event arrived twice: ' + key.slice(0, 200));
    events.set(key, true);
  }
  const progress = peer.of('ga:events').flatMap((r) => r.json).filter((e) => e.category === 'progression');
  if (!progress.some((e) => /^Complete:/.test(e.event_id))) fail('GameAnalytics never heard of a completed level');
  console.log(`browser test: ${seen.size} stream records, ${again} sent again by a later visit; ` +
              `${progress.length} progression events`);
}

// A page may still send during the moment between the test's asking it to go and its end.
const SEND_SLACK_MS = 1000;

// Collects the records the pages make, from the record log on their consoles: id -> type.
function recordWatcher() {
  const made = new Map();
  const watch = (page) => page.on('console', (m) => {
    const line = /^([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}) (\S+)$/.exec(m.text());
    if (line) made.set(line[1], line[2]);
  });
  return { made, watch };
}

// Ends a page as a player leaving it does (its keep-alive flush goes out) and waits for that flush.
async function leavePage(page, peer, what) {
  const since = Date.now();
  pageEnding();
  await page.goto('about:blank');
  await waitForFlush(peer, since, what);
}

// Records made across kills and failed or unanswered page-end posts must all reach the stream:
// `made` holds what the pages made so far; one more visit (the collector healthy) takes up what
// earlier visits kept, and then every one of them must have been delivered.
async function checkNoneLost(launch, base, peer, made, watch, label) {
  const before = new Map(made);
  const browser = await launch();
  try {
    const page = await browser.newPage();
    watch(page);
    await page.goto(`${base}/guardline.html?fixed-step`, { waitUntil: 'load', timeout: TIMEOUT_MS });
    await waitForState(page, 'ready', `${label}: the visit after`);
    const missing = () => [...before.keys()].filter((id) => !peer.deliveredIds().has(id));
    const end = Date.now() + 60000;
    while (missing().length && Date.now() < end) await new Promise((r) => setTimeout(r, 100));
    const lost = missing();
    if (lost.length)
      fail(`${label}: ${lost.length} of ${before.size} records never reached the stream ` +
           `(${lost.slice(0, 5).map((id) => `${id} ${before.get(id)}`).join(', ')})`);
    console.log(`browser test: ${label}: all ${before.size} records made reached the stream`);
    await leavePage(page, peer, `${label}: the visit after`);
  } finally {
    pageEnding();
    await browser.close();
  }
}

// The page hidden and shown again (the tab switched away and back) while it keeps running: the
// pause's flush must go out keep-alive, and the game must take up again after it.
// Makes the page look hidden (true) or visible (false) to itself, as a tab switch does.
function setHidden(page, hidden) {
  return page.evaluate((h) => {
    if (h) {
      Object.defineProperty(document, 'hidden', { value: true, configurable: true });
      Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    } else {
      delete document.hidden;
      delete document.visibilityState;
    }
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
}

async function hideAndShow(page, peer) {
  const before = await state(page);
  const since = Date.now();
  await setHidden(page, true);
  await waitForFlush(peer, since, 'the hidden page');
  await page.waitForFunction((n) => Module.guardline.keepAliveRequests > n, { timeout: 10000 }, before.keepAliveRequests)
    .catch(() => fail('the hidden page\'s flush was not sent keep-alive'));
  await setHidden(page, false);
  const shown = await state(page);
  await page.waitForFunction((f) => Module.guardline.frame > f + 10, { timeout: 10000 }, shown.frame)
    .catch(() => fail('the page did not run on after it was shown again'));
  const after = await state(page);
  console.log(`browser test: hidden and shown again: ${after.keepAliveRequests - before.keepAliveRequests} ` +
              'keep-alive request(s), frames run on');
}

const percentile = (sorted, f) => sorted[Math.min(sorted.length - 1, Math.floor(f * sorted.length))];
function frameStats(times) {
  const sorted = [...times].sort((a, b) => a - b);
  const mean = sorted.reduce((a, b) => a + b, 0) / sorted.length;
  return `mean ${mean.toFixed(2)}, p50 ${percentile(sorted, 0.5).toFixed(2)}, p95 ${percentile(sorted, 0.95).toFixed(2)}, ` +
         `p99 ${percentile(sorted, 0.99).toFixed(2)} ms`;
}

// The busiest level (the last and longest, with the most actors) replayed by the page itself;
// its world and drawing times per frame, for the record (no limit is asserted).
async function measureBusiestLevel(page, base, level) {
  pageEnding();
  await page.goto(`${base}/guardline.html?fixed-step&autoplay&level=${level}`, { waitUntil: 'load', timeout: TIMEOUT_MS });
  const ready = await waitForState(page, 'ready', 'measuring load');
  if (ready.level !== level) fail(`the measuring page shows level ${ready.level}, not ${level}`);
  const won = await waitForState(page, 'won', `level ${level} autoplayed`);
  const frames = await page.evaluate(() => Module.guardlineFrames || { world: [], draw: [] });
  const isolated = await page.evaluate(() => self.crossOriginIsolated === true);
  if (!frames.world.length) fail('no frame times were recorded');
  console.log(`browser test: level ${level} (${ready.scene}) autoplayed, won at frame ${won.frame}; ` +
              `${frames.world.length} frames; clock ${isolated ? 'fine (cross-origin isolated)' : '0.1 ms steps'}`);
  console.log(`browser test: frame time, world: ${frameStats(frames.world)}`);
  console.log(`browser test: frame time, drawing: ${frameStats(frames.draw)}`);
  const both = frames.world.map((w, i) => w + frames.draw[i]);
  console.log(`browser test: frame time, world and drawing: ${frameStats(both)}`);
}

// A phone (the main flow plays on it by touch) and the desktop windows whose drawing buffers are
// checked; the last one is large enough for the buffer's cap.
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const DESKTOPS = [
  { name: 'desktop', viewport: { width: 1280, height: 800, deviceScaleFactor: 1, isMobile: false, hasTouch: false } },
  { name: 'dense desktop', viewport: { width: 1280, height: 800, deviceScaleFactor: 2, isMobile: false, hasTouch: false } },
  { name: 'dense tablet', viewport: { width: 1024, height: 1366, deviceScaleFactor: 3, isMobile: true, hasTouch: true } },
];
// The desktop game's window: the frame times and the kills at a win run there.
const MEASURING = { width: 540, height: 960, deviceScaleFactor: 1, isMobile: false, hasTouch: false };
// The network of the measured first visit: 1 MB/s, 40 ms each way.
const SLOW_NETWORK = { throughput: 1e6, latency: 40 };
// Kills of the browser at a win (BROWSER_TEST_KILLS overrides).
const KILL_TRIALS = Number(process.env.BROWSER_TEST_KILLS || 10);

async function main() {
  for (const f of ['guardline.html', 'guardline.js', 'guardline.wasm', 'guardline.data'])
    if (!existsSync(join(buildDir, f))) fail(`${f} is missing in ${buildDir} (run make web)`);
  selfCheckSigV4();
  reportSizes(buildDir);
  const peer = new AnalyticsPeer();
  peer.hold.add('ga:events');
  const server = await serve(buildDir, peer);
  const base = `http://127.0.0.1:${server.address().port}`;
  const url = `${base}/guardline.html?fixed-step`;
  const profiles = [];
  const launch = (viewport = PHONE) => {
    const profile = mkdtempSync(join(tmpdir(), 'guardline-chromium-'));
    profiles.push(profile);
    return launchOn(profile, viewport);
  };
  const launchOn = (profile, viewport = PHONE) => {
    const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist',
                  '--autoplay-policy=no-user-gesture-required', `--window-size=${viewport.width},${viewport.height}`];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
    return puppeteer.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args,
                              userDataDir: profile, defaultViewport: viewport });
  };
  const browser = await launch();
  const started = Date.now();
  try {
    // The first visit of a player on a slow network, in a profile of its own, without analytics.
    peer.settingsOn = false;
    await throttledFirstVisit(browser, url, SLOW_NETWORK);
    if (peer.requests.length) fail('a page without analytics settings sent ' + peer.requests[0].kind);

    const page = await browser.newPage();
    const errors = [];
    page.on('console', (m) => {
      if (m.type() === 'error') errors.push(m.text());
      if (process.env.BROWSER_TEST_VERBOSE) console.log(`page +${((Date.now() - peer.started) / 1000).toFixed(2)} s: ` + m.text());
    });
    page.on('pageerror', (e) => { errors.push(String(e)); console.error('browser test: page error: ' + e); });
    // A first visit without analytics settings keeps its records in the game's own store (on
    // IndexedDB once the pause has saved them); the next visit, with settings, puts them on
    // the stream, signed, once.
    await page.goto(url, { waitUntil: 'load', timeout: TIMEOUT_MS });
    const offline = await waitForState(page, 'ready', 'first load without analytics');
    await setHidden(page, true);
    await page.waitForFunction((n) => Module.guardline.storageWrites > n, { timeout: 30000 }, offline.storageWrites)
      .catch(() => fail('the paused page wrote nothing back to IndexedDB'));
    await setHidden(page, false);
    if (peer.requests.length) fail('a page without analytics settings sent ' + peer.requests[0].kind);
    peer.settingsOn = true;
    pageEnding();
    await page.reload({ waitUntil: 'load', timeout: TIMEOUT_MS });

    const first = await waitForState(page, 'ready', 'first load');
    await waitFor('the records stored by the visit without analytics were never put on the stream',
                  () => peer.of('kinesis:PutRecords').some((r) => r.records && r.records.length));
    const stored = peer.of('kinesis:PutRecords').flatMap((r) => r.records);
    console.log(`browser test: ${stored.length} records stored without analytics, put on the stream next visit`);
    console.log(`browser test: level ${first.level} (${first.scene}) ready at frame ${first.appearFrame}, ` +
                `${((Date.now() - started) / 1000).toFixed(1)} s after launch`);
    // The phone's dense screen gets a drawing buffer of its own pixels; routes drawn with the
    // finger still land where they are drawn.
    await checkDrawingBuffer(page, 'phone', PHONE);
    await playSolution(page, readSolution(first.scene), first.appearFrame, true);
    const won = await waitForState(page, 'won', `level ${first.level} by touch`);
    console.log(`browser test: level ${first.level} won by touch at frame ${won.frame}, frame time ${won.frameMs.toFixed(2)} ms`);

    // The progress is saved when the level is won and written back to IndexedDB at once: the
    // reload must find it without any help from the page's unload.
    try {
      await page.waitForFunction((n) => Module.guardline.storageWrites > n, { timeout: 30000 }, first.storageWrites);
    } catch (e) {
      fail('the won level\'s progress was never written to IndexedDB');
    }
    // The reload ends the first page: its records leave with a keep-alive request.
    const firstEnd = Date.now();
    // The first page's GameAnalytics events are still waiting for their answers at its end (held
    // back): they must not come again, neither keep-alive nor from the next page.
    const heldAtEnd = peer.of('ga:events').filter((r) => r.held).length;
    if (!heldAtEnd) fail('no GameAnalytics request was waiting for its answer at the first page\'s end');
    pageEnding();
    await page.reload({ waitUntil: 'load', timeout: TIMEOUT_MS });
    await waitForFlush(peer, firstEnd, 'the first page\'s end');
    peer.release();
    const second = await waitForState(page, 'ready', 'reload');
    if (second.level !== first.level + 1)
      fail(`after the reload the page shows level ${second.level} (${second.scene}), not ${first.level + 1}`);
    console.log(`browser test: after the reload level ${second.level} (${second.scene}) is ready`);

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

    // Desktop windows: their buffers, then the third level with the mouse, offline.
    for (const { name, viewport } of DESKTOPS) {
      pageEnding();
      await page.setViewport(viewport);
      await page.goto(url, { waitUntil: 'load', timeout: TIMEOUT_MS });
      await checkDrawingBuffer(page, name, viewport);
    }
    pageEnding();
    await page.setViewport(DESKTOPS[0].viewport);
    await playOffline(page, server);
    await checkInstallable(page);
    await checkUpdate(page, server);

    // Leaving for the measuring page ends this one, with its own flush. Measured in the window
    // size of the desktop game, at 1x.
    const secondEnd = Date.now();
    pageEnding();
    await page.setViewport(MEASURING);
    await measureBusiestLevel(page, base, BUSIEST_LEVEL);
    await waitForFlush(peer, secondEnd, 'the offline page\'s end');
    await hideAndShow(page, peer);
    checkAnalytics(peer);
    const notFound = errors.filter((e) => /status of 404/.test(e));
    if (notFound.length) fail('the page logged missing files:\n  ' + notFound.join('\n  '));
    const other = errors.filter((e) => !/status of 404/.test(e));
    if (other.length) console.log('browser test: page errors (offline play and held answers):\n  ' + other.join('\n  '));
    pageEnding();
    await browser.close();

    // A profile of its own, where records are counted from the moment they are made.
    const records = recordWatcher();
    const killProfile = profiles[0] + '-kill';
    const launchKill = () => launchOn(killProfile, MEASURING);
    await killAtWin(launchKill, base, KILL_TRIALS, records.watch);
    await checkNoneLost(launchKill, base, peer, records.made, records.watch, 'kills at the win');
    // A page whose end post fails, then one whose end post is never answered: what they carried
    // stays stored and the next visit sends it.
    for (const answer of ['fail', 'silent']) {
      const visit = await launchKill();
      const page = await visit.newPage();
      records.watch(page);
      await page.goto(`${base}/guardline.html?fixed-step&autoplay`, { waitUntil: 'load', timeout: TIMEOUT_MS });
      await waitForState(page, 'won', `the page whose end post is answered '${answer}'`);
      peer.fallbackAnswer = answer;
      await leavePage(page, peer, `the page whose end post is answered '${answer}'`);
      peer.fallbackAnswer = 'ok';
      pageEnding();
      await visit.close();
    }
    await checkNoneLost(launchKill, base, peer, records.made, records.watch, 'failed and unanswered page-end posts');
    peer.dropSilent();
    checkAnalytics(peer);
    console.log(`browser test: passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  } finally {
    if (browser.connected) await browser.close();
    server.close();
    peer.dropSilent();
    for (const profile of profiles) rmSync(profile, { recursive: true, force: true });
    if (profiles.length) rmSync(profiles[0] + '-kill', { recursive: true, force: true });
  }
}

// Waits for a few frames at the page's current size and checks its drawing buffer.
async function checkDrawingBuffer(page, name, viewport) {
  const ready = await waitForState(page, 'ready', `the page at ${name} size`);
  await page.waitForFunction((f) => Module.guardline.frame > f + 2, { timeout: TIMEOUT_MS }, ready.frame);
  return checkBufferSize(page, name, viewport);
}

main().catch((e) => {
  if (!process.exitCode) console.error('browser test: FAILED: ' + (e && e.stack || e));
  process.exitCode = 1;
});
