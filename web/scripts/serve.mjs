// A static server for the built page, on the loopback address only:
// node scripts/serve.mjs [PORT] (8080 by default; 0 picks a free one).
import {createServer} from "node:http"
import {readFile} from "node:fs/promises"
import {extname, join, normalize, sep} from "node:path"
import {fileURLToPath} from "node:url"

const TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".svg": "image/svg+xml",
    ".wasm": "application/wasm",
    ".png": "image/png",
    ".json": "application/json",
    ".txt": "text/plain; charset=utf-8",
}

export const DIST = fileURLToPath(new URL("../dist/", import.meta.url))

// Resolves with the listening server and its URL.
export function serve(root = DIST, port = 8080) {
    const server = createServer(async (request, response) => {
        const path = decodeURIComponent(new URL(request.url, "http://localhost").pathname)
        const file = normalize(join(root, path.endsWith("/") ? path + "index.html" : path))
        if (!file.startsWith(normalize(root + sep))) {
            response.writeHead(403).end()
            return
        }
        try {
            const body = await readFile(file)
            response.writeHead(200, {"Content-Type": TYPES[extname(file)] ?? "application/octet-stream",
                "Cache-Control": "no-cache"})
            response.end(body)
        } catch {
            response.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n")
        }
    })
    return new Promise((resolve, reject) => {
        server.once("error", reject)
        server.listen(port, "127.0.0.1", () => {
            resolve({server, url: `http://127.0.0.1:${server.address().port}/`})
        })
    })
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
    const {url} = await serve(DIST, Number(process.argv[2] ?? 8080))
    console.log(`Serving ${DIST} at ${url} (Ctrl-C ends it)`)
}
