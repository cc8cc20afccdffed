// The game's files, kept so that it starts and plays with no network after one visit.
// The build writes its own version and file list in here (web/pack.sh): a new build is a
// new worker, which fetches the new files, then takes over from the old one.
'use strict';
var version = '@VERSION@';
var files = @FILES@;
var cacheName = 'arcflip-' + version;

self.addEventListener('install', function (event) {
  event.waitUntil(caches.open(cacheName).then(function (cache) {
    // Fetched past the browser's own cache: the files of this version, not older ones.
    return cache.addAll(files.map(function (f) { return new Request(f, { cache: 'reload' }); }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener('activate', function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return /^arcflip-/.test(n) && n !== cacheName; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener('fetch', function (event) {
  var request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  // The page's links carry options (?seed=, ?scene=): the same page serves them all.
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(request, { ignoreSearch: request.mode === 'navigate' }).then(function (hit) {
      return hit || fetch(request);
    });
  }));
});
