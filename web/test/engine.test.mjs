// The engine built for the browser, run in node: one thread, so the search
// itself must take "stop", "isready" and "quit" while it thinks.
import assert from "node:assert/strict"
import {existsSync} from "node:fs"
import {join} from "node:path"
import {test} from "node:test"
import {fileURLToPath} from "node:url"
import {startSession} from "./uci-session.mjs"

const dir = fileURLToPath(new URL("../dist/", import.meta.url))
const built = existsSync(join(dir, "kestrova-web.wasm"))

async function uciSession() {
    const session = await startSession(dir)
    session.send("uci", "setoption name Search value strong")
    await session.waitFor(line => line === "uciok")
    return session
}

test("UCI in the worker: isready and stop are taken while an endless search runs", {skip: !built && "run npm run build first"}, async () => {
    const session = await uciSession()
    session.send("position startpos moves e2e4", "go infinite")
    const from = session.lines.length
    await session.waitFor(line => /^info depth 8 /.test(line), from)
    const askedReady = session.send("isready")
    const ready = await session.waitFor(line => line === "readyok", from, 2000)
    assert.ok(ready.at - askedReady < 500, `readyok took ${ready.at - askedReady} ms`)
    assert.ok(!session.lines.slice(from).some(entry => entry.line.startsWith("bestmove")), "isready ended the search")
    const stopped = session.send("stop")
    const best = await session.waitFor(line => line.startsWith("bestmove"), from, 2000)
    assert.ok(best.at - stopped < 500, `bestmove came ${best.at - stopped} ms after stop`)
    assert.match(best.line, /^bestmove [a-h][1-8][a-h][1-8]/)
    session.send("quit")
    assert.equal(await session.waitForEnd(), 0)
})

test("UCI in the worker: lines queued behind a search, and a new position, end an endless one", {skip: !built && "run npm run build first"}, async () => {
    const session = await uciSession()
    // All at once: the stop is read before the search's first poll.
    let from = session.lines.length
    session.send("position startpos", "go infinite", "stop")
    await session.waitFor(line => line.startsWith("bestmove"), from, 2000)
    // A position and go behind an endless search stop it and search the new one.
    from = session.lines.length
    session.send("position startpos", "go infinite")
    await session.waitFor(line => line.startsWith("info depth 5 "), from)
    session.send("position startpos moves d2d4", "go depth 6")
    const first = await session.waitFor(line => line.startsWith("bestmove"), from, 2000)
    const index = session.lines.indexOf(first)
    const second = await session.waitFor(line => line.startsWith("bestmove"), index + 1, 10000)
    // The second search was Black's, after 1.d4.
    assert.match(second.line, /^bestmove [a-h][78][a-h][56]/)
    session.send("quit")
    assert.equal(await session.waitForEnd(), 0)
})

test("UCI in the worker: a fixed move time is kept, and quit ends a search", {skip: !built && "run npm run build first"}, async () => {
    const session = await uciSession()
    let from = session.lines.length
    const asked = session.send("position startpos moves e2e4 e7e5", "go movetime 400")
    const best = await session.waitFor(line => line.startsWith("bestmove"), from, 3000)
    assert.ok(best.at - asked < 400 + 150, `the move took ${best.at - asked} ms`)
    assert.ok(best.at - asked > 200, `the move came after ${best.at - asked} ms only`)
    from = session.lines.length
    session.send("go infinite")
    await session.waitFor(line => line.startsWith("info depth 3 "), from)
    session.send("quit")
    assert.equal(await session.waitForEnd(), 0)
    assert.ok(session.lines.slice(from).some(entry => entry.line.startsWith("bestmove")), "quit sent no bestmove")
})

test("XBoard in the worker: analysis answers ping and \".\" while it runs, follows a move and ends on exit", {skip: !built && "run npm run build first"}, async () => {
    const session = await startSession(dir)
    session.send("xboard", "protover 2", "new", "force", "analyze")
    await session.waitFor(line => /^5 /.test(line))
    let from = session.lines.length
    session.send(".", "ping 7")
    const pong = await session.waitFor(line => line === "pong 7", from, 2000)
    assert.ok(session.lines.slice(from, session.lines.indexOf(pong)).some(entry => entry.line.startsWith("stat01: ")))
    // The analysis goes on after them, then follows 1.e4: Black's moves.
    await session.waitFor(line => /^\d+ /.test(line), session.lines.indexOf(pong) + 1, 5000)
    session.send("e2e4")
    from = session.lines.length
    const black = await session.waitFor(line => /^4 /.test(line), from, 5000)
    assert.match(black.line, /^4 -?\d+ \d+ \d+ [a-h][78][a-h][56]/)
    session.send("exit")
    await new Promise(resolve => setTimeout(resolve, 300))
    from = session.lines.length
    await new Promise(resolve => setTimeout(resolve, 300))
    assert.equal(session.lines.length, from, "analysis lines after exit")
    session.send("quit")
    assert.equal(await session.waitForEnd(), 0)
})
