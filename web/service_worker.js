// The page's service worker: keeps one build of the game (page, script, wasm, data, manifest,
// icons) in a cache named after that build, so that the game starts and plays without a network
// after the first visit. web/finish_build.py writes the build's version and file list in place of
// the two markers below.
//
// Updates: the browser fetches this script again at every visit; a new build brings a new
// version, so the new worker fetches the new build into a cache of its own, takes over at once
// and removes the old cache. A page already running keeps what it has loaded (everything, before
// it registers this worker), and the next start runs the new build.
//
// Requests: the build's files come from the cache (whatever their query: the page takes
// parameters); the deployment's analytics_settings.json from the network, or from the copy kept
// at the last answer when there is none; everything else (the analytics services' posts) passes
// by untouched.
'use strict';

const VERSION = '@GUARDLINE_VERSION@';
const FILES = ['@GUARDLINE_FILES@'];
const PREFIX = 'guardline-';
const CACHE = PREFIX + VERSION;
// The last settings the deployment served, kept across builds (they belong to the site).
const SETTINGS_CACHE = PREFIX + 'settings';
const SETTINGS = 'analytics_settings.json';
const PAGE = 'guardline.html';

const scope = new URL(self.registration.scope);

// The name of a same-scope URL relative to the scope ('' for the scope itself), else null.
function nameInScope(url) {
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  return url.pathname.slice(scope.pathname.length);
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    // `no-cache`: revalidated with the server, so that the browser's HTTP cache cannot mix a file
    // of an older build into this one. Any failure fails the install; the old build stays.
    await cache.addAll(FILES.map((name) => new Request(name, { cache: 'no-cache' })));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith(PREFIX) && key !== CACHE && key !== SETTINGS_CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

async function fromBuild(request, name) {
  const cache = await caches.open(CACHE);
  // The page's own address with or without its file name.
  const key = name === '' ? PAGE : name;
  const hit = await cache.match(key, { ignoreSearch: true });
  return hit || fetch(request);
}

async function settings(request) {
  const cache = await caches.open(SETTINGS_CACHE);
  try {
    const response = await fetch(request);
    if (response.ok) await cache.put(SETTINGS, response.clone());
    else if (response.status === 404) await cache.delete(SETTINGS);
    return response;
  } catch (e) {
    // Offline: the settings of the last visit (or the build's own, all services off).
    const kept = (await cache.match(SETTINGS)) || (await (await caches.open(CACHE)).match(SETTINGS));
    if (kept) return kept;
    throw e;
  }
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const name = nameInScope(new URL(request.url));
  if (name === null) return;
  if (name === SETTINGS) {
    event.respondWith(settings(request));
    return;
  }
  if (name === '' || FILES.includes(name)) event.respondWith(fromBuild(request, name));
});
