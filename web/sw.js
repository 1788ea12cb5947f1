// Offline cache for the game: the page, the module and its data. The build
// stamps the cache name with a hash of its files, so a new build replaces the
// old cache; until then everything is served from the cache first.
const CACHE = 'critterfield-@CF_WEB_STAMP@';
const APP = '@CF_WEB_APP@';
const FILES = [
  './', 'index.html', 'privacy.html', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png',
  APP + '.js', APP + '.wasm', APP + '.data',
];

self.addEventListener('install', (event) => {
  // Straight from the server: an HTTP cache could hand back the previous build's files.
  const fresh = FILES.map((f) => new Request(f, { cache: 'reload' }));
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(fresh)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('critterfield-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  if (req.method !== 'GET' || new URL(req.url).origin !== self.location.origin) return;
  event.respondWith(
    caches.open(CACHE).then((cache) =>
      cache.match(req, { ignoreSearch: true }).then((hit) => {
        if (hit) return hit;
        return fetch(req).then((res) => {
          if (res.ok && res.type === 'basic') cache.put(req, res.clone());
          return res;
        });
      })));
});
