// Builds the page into dist/, which any static server can serve: the engine
// compiled with emscripten (KESTROVA_WASM, in ../build-web), the page's
// script bundled with its two libraries, the board's pieces and styles, and
// the service worker that keeps it all for offline use.
import {execFileSync} from "node:child_process"
import {createHash} from "node:crypto"
import {cpSync, existsSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync} from "node:fs"
import {delimiter, join, relative} from "node:path"
import {fileURLToPath} from "node:url"
import {build} from "esbuild"

const web = fileURLToPath(new URL("..", import.meta.url))
const root = join(web, "..")
const dist = join(web, "dist")
const engineBuild = process.env.KESTROVA_WEB_BUILD ?? join(root, "build-web")
const jobs = process.env.JOBS ?? "2"

function have(program) {
    try {
        execFileSync("sh", ["-c", `command -v ${program}`], {stdio: "ignore"})
        return true
    } catch {
        return false
    }
}

if (!have("emcmake")) {
    console.error("build: emscripten's emcmake is not installed (tools/install-deps.sh web installs it)")
    process.exit(1)
}

// Debian's emscripten runs its JavaScript tools with node and finds their
// modules (acorn) among Debian's node packages.
const env = {...process.env, NODE_PATH: [process.env.NODE_PATH, "/usr/share/nodejs"].filter(Boolean).join(delimiter)}
const run = (program, args) => execFileSync(program, args, {stdio: "inherit", env})
run("emcmake", ["cmake", "-S", root, "-B", engineBuild, "-DCMAKE_BUILD_TYPE=Release", "-DKESTROVA_WASM=ON",
    "-DKESTROVA_WERROR=ON"])
run("cmake", ["--build", engineBuild, "-j", jobs])

rmSync(dist, {recursive: true, force: true})
mkdirSync(dist, {recursive: true})
await build({
    entryPoints: [join(web, "src/app.js")],
    bundle: true,
    format: "esm",
    minify: true,
    target: "es2022",
    outfile: join(dist, "app.js"),
    legalComments: "eof",
    logLevel: "warning",
})

const copy = (from, to) => cpSync(from, join(dist, to), {recursive: true})
for (const file of ["index.html", "style.css", "engine-worker.js"]) copy(join(web, "src", file), file)
for (const file of ["kestrova-web.js", "kestrova-web.wasm"]) copy(join(engineBuild, file), file)
const board = join(web, "node_modules/cm-chessboard/assets")
for (const file of ["chessboard.css", "pieces/standard.svg", "extensions/markers/markers.css",
    "extensions/markers/markers.svg", "extensions/promotion-dialog/promotion-dialog.css"]) {
    copy(join(board, file), join("assets", file))
}
copy(join(web, "node_modules/cm-chessboard/LICENSE"), "licenses/cm-chessboard.txt")
copy(join(web, "node_modules/chess.js/LICENSE"), "licenses/chess.js.txt")

// The service worker lists every file, under a name that changes with them.
const files = []
const walk = dir => {
    for (const name of readdirSync(dir).sort()) {
        const path = join(dir, name)
        if (statSync(path).isDirectory()) walk(path)
        else files.push(relative(dist, path))
    }
}
walk(dist)
const hash = createHash("sha256")
for (const file of files) hash.update(file).update(readFileSync(join(dist, file)))
const version = hash.digest("hex").slice(0, 12)
const worker = readFileSync(join(web, "src/sw.js"), "utf8")
    .replace("__VERSION__", version)
    .replace("__FILES__", JSON.stringify(["./", ...files]))
writeFileSync(join(dist, "sw.js"), worker)

const size = file => statSync(join(dist, file)).size
console.log(`build: ${dist} (${files.length + 1} files; kestrova-web.wasm ${size("kestrova-web.wasm")} bytes, ` +
    `kestrova-web.js ${size("kestrova-web.js")}, app.js ${size("app.js")})`)
if (!existsSync(join(dist, "index.html"))) process.exit(1)
