// Keeps the page's files so that it works offline once loaded: each file is
// answered from the cache, and fetched (then kept) only when missing. A new
// build has a new cache name and drops the old one.
const CACHE = "kestrova-__VERSION__"
const FILES = __FILES__

self.addEventListener("install", event => {
    event.waitUntil(caches.open(CACHE).then(cache => cache.addAll(FILES)).then(() => self.skipWaiting()))
})

self.addEventListener("activate", event => {
    event.waitUntil(caches.keys()
        .then(names => Promise.all(names.filter(name => name !== CACHE).map(name => caches.delete(name))))
        .then(() => self.clients.claim()))
})

self.addEventListener("fetch", event => {
    const url = new URL(event.request.url)
    if (event.request.method !== "GET" || url.origin !== self.location.origin) return
    event.respondWith(caches.open(CACHE).then(async cache => {
        const kept = await cache.match(event.request, {ignoreSearch: true})
        if (kept) return kept
        const response = await fetch(event.request)
        if (response.ok) cache.put(event.request, response.clone())
        return response
    }))
})
