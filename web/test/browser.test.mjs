// The built page in Debian's headless Chromium, driven through the DevTools
// protocol: a short game against the engine, moves by click and by drag, the
// analysis's lines appearing and stopping, a strength level, the engine's
// bench in the worker, and screenshots. Nothing is fetched but the page
// itself from a server on 127.0.0.1.
import assert from "node:assert/strict"
import {execFileSync} from "node:child_process"
import {existsSync, mkdirSync, mkdtempSync, rmSync} from "node:fs"
import {tmpdir} from "node:os"
import {join} from "node:path"
import {after, before, test} from "node:test"
import {fileURLToPath} from "node:url"
import {Chess} from "chess.js"
import puppeteer from "puppeteer-core"
import {DIST, serve} from "../scripts/serve.mjs"

const chromium = process.env.CHROMIUM ?? "/usr/bin/chromium"
const haveChromium = existsSync(chromium)
if (!haveChromium && process.env.CI === "true") {
    throw new Error(`${chromium} not found: CI must run the browser test (tools/install-deps.sh test installs it)`)
}
const skip = !haveChromium && `${chromium} not found (apt-get install chromium): the browser test is skipped`
if (skip) console.log(`# ${skip}`)

const shots = process.env.SCREENSHOT_DIR ?? fileURLToPath(new URL("../test-output/", import.meta.url))
const MOVE_MS = 1000
// The reply's allowance past the move time: the worker's messages and the
// page's bookkeeping.
const SLACK_MS = 400

let browser, page, server, url, profile
const requests = []
const sent = []

before(async () => {
    if (skip) return
    ;({server, url} = await serve(DIST, 0))
    profile = mkdtempSync(join(tmpdir(), "kestrova-chromium-"))
    browser = await puppeteer.launch({
        executablePath: chromium,
        headless: true,
        userDataDir: profile,
        args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking",
            "--disable-component-update", "--disable-sync"],
    })
    page = await browser.newPage()
    page.on("request", request => requests.push(request.url()))
    page.on("pageerror", error => { throw error })
    await page.exposeFunction("recordSent", line => sent.push(line))
    // Every line the page sends the engine.
    await page.evaluateOnNewDocument(() => {
        const post = Worker.prototype.postMessage
        Worker.prototype.postMessage = function (message, ...rest) {
            if (typeof message === "string") window.recordSent(message)
            return post.call(this, message, ...rest)
        }
    })
    await page.setViewport({width: 1280, height: 860})
})

after(async () => {
    await browser?.close()
    server?.close()
    if (profile) rmSync(profile, {recursive: true, force: true})
})

const fen = () => page.$eval("#fen", element => element.value)
const history = () => page.$$eval("#moves li span", spans => spans.map(span => span.textContent))
const dataset = () => page.evaluate(() => ({...document.body.dataset}))

// The centre of a square on the screen, with the board either way up.
// The board draws its squares anew when it turns or resizes: a square found
// may be gone when measured, and is then looked for again.
async function squareCentre(square) {
    for (let attempt = 0; attempt < 20; attempt++) {
        const element = await page.waitForSelector(`#board [data-square="${square}"]`, {visible: true})
        const box = await element.boundingBox()
        if (box) return {x: box.x + box.width / 2, y: box.y + box.height / 2}
        await new Promise(resolve => setTimeout(resolve, 50))
    }
    throw new Error(`square ${square} not on the screen`)
}

async function clickMove(from, to) {
    for (const square of [from, to]) {
        const {x, y} = await squareCentre(square)
        await page.mouse.click(x, y)
    }
}

// A click move by the user alone (analysis): the move list grows by one.
async function userMove(from, to) {
    const count = (await history()).length
    await clickMove(from, to)
    try {
        await page.waitForFunction(n => document.querySelectorAll("#moves li span").length === n, {timeout: 5000}, count + 1)
    } catch (error) {
        await page.screenshot({path: join(shots, "failed-move.png")})
        throw new Error(`${from}-${to} was not played (${await page.$eval("#status", e => e.textContent)}): ${error.message}`)
    }
    await settle()
}

// The board takes no input while its pieces move.
async function settle(on = page) {
    await on.waitForSelector("body[data-board=still]", {timeout: 5000})
    await new Promise(resolve => setTimeout(resolve, 100))
}

async function dragMove(from, to) {
    const a = await squareCentre(from), b = await squareCentre(to)
    await page.mouse.move(a.x, a.y)
    await page.mouse.down()
    await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, {steps: 4})
    await page.mouse.move(b.x, b.y, {steps: 4})
    await page.mouse.up()
}

// The game in the move list, replayed by the rules: every move legal.
function replay(moves) {
    const game = new Chess()
    for (const san of moves) {
        assert.doesNotThrow(() => game.move(san), `${san} is not legal after ${game.history().join(" ")}`)
    }
    return game
}

async function select(id, value) {
    await page.select(`#${id}`, value)
}

test("the page loads from a local server, with nothing fetched from anywhere else", {skip}, async () => {
    const started = Date.now()
    await page.goto(url)
    await page.waitForSelector("body[data-ready=true]", {timeout: 30000})
    const loadMs = Date.now() - started
    const {engineReadyMs} = await dataset()
    console.log(`# page load to engine ready: ${loadMs} ms (the worker's start to readyok: ${engineReadyMs} ms)`)
    assert.equal(await page.$eval("#status", element => element.textContent), "Your move (White).")
    const strengths = await page.$$eval("#strength option", options => options.map(option => option.value))
    assert.ok(strengths.length > 2 && strengths[0] === "full", `strength levels: ${strengths}`)
    for (const address of requests) assert.ok(address.startsWith(url) || address.startsWith("data:"), address)
})

test("a short game: the engine's replies are legal and come within the move time", {skip}, async () => {
    await select("time", `move:${MOVE_MS}`)
    await select("colour", "w")
    await page.click("#new-game")
    await settle()
    // The knights' moves first, whatever the engine answers; by click and by
    // drag in turn.
    const preferred = ["g1f3", "b1c3", "f3g1", "c3b1", "g1f3", "b1c3"]
    for (let index = 0; index < 4; index++) {
        const before = await history()
        assert.equal(before.length, index * 2)
        const legal = new Chess(await fen()).moves({verbose: true}).filter(move => !move.promotion)
        const move = legal.find(move => preferred.includes(move.from + move.to)) ?? legal[0]
        await (index % 2 === 0 ? clickMove : dragMove)(move.from, move.to)
        await page.waitForFunction(count => document.querySelectorAll("#moves li span").length === count,
            {timeout: MOVE_MS * 3 + 5000}, before.length + 2)
        await settle()
        const {lastReplyMs, engineError} = await dataset()
        assert.equal(engineError, undefined, `the engine answered ${engineError}`)
        assert.ok(Number(lastReplyMs) <= MOVE_MS + SLACK_MS, `the reply took ${lastReplyMs} ms`)
        assert.equal((await history())[index * 2], move.san)
    }
    const moves = await history()
    const game = replay(moves)
    assert.equal(await fen(), game.fen())
    assert.ok((await page.$eval("#pgn", element => element.value)).includes(game.pgn().split("\n").at(-1)))
    // An illegal try is refused: the board and the list stay as they were.
    await clickMove("e2", "e5")
    assert.deepEqual(await history(), moves)
    assert.ok(sent.includes("setoption name Search value strong"))
    await page.screenshot({path: join(shots, "game.png")})
})

test("take back and resignation", {skip}, async () => {
    const moves = await history()
    await page.click("#take-back")
    assert.deepEqual(await history(), moves.slice(0, -2))
    await page.click("#resign")
    assert.match(await page.$eval("#result", element => element.textContent), /You resigned: Black wins\./)
    assert.match(await page.$eval("#pgn", element => element.value), /\[Result "0-1"\]/)
})

test("analysis: lines with depth, score and SAN appear, follow the position and stop", {skip}, async () => {
    await page.click("label:has(input[value=analyse])")
    await select("multipv", "3")
    await page.waitForFunction(() => document.querySelectorAll("#lines li").length === 3, {timeout: 10000})
    const game = new Chess(await fen())
    const lines = await page.$$eval("#lines li", items => items.map(item => ({
        score: item.querySelector(".score").textContent,
        depth: item.querySelector(".depth").textContent,
        pv: item.querySelector(".pv").textContent,
    })))
    for (const line of lines) {
        assert.match(line.depth, /^d\d+$/)
        assert.match(line.score, /^([+−]?\d+\.\d\d|#-?\d+)$/)
        const first = line.pv.replace(/^\d+(\.|…)/, "").split(" ")[0]
        assert.doesNotThrow(() => new Chess(game.fen()).move(first), `${first} in ${line.pv}`)
    }
    assert.equal(new Set(lines.map(line => line.pv.split(" ")[0])).size, 3, "three different first moves")

    // A move on the board: the old search stops and the new position's lines come.
    const move = game.moves({verbose: true}).find(move => move.piece === "p" && !move.promotion)
    await userMove(move.from, move.to)
    game.move(move)
    assert.equal(await fen(), game.fen())
    // Black's lines now: "N…" where N is the move number.
    await page.waitForFunction(prefix => {
        const pv = document.querySelector("#lines li .pv")
        return pv !== null && pv.textContent.startsWith(prefix)
    }, {timeout: 10000}, `${game.moveNumber()}…`)
    const deeper = Number((await dataset()).analysisUpdates)
    await page.waitForFunction(count => Number(document.body.dataset.analysisUpdates) > count, {timeout: 10000}, deeper)

    await page.screenshot({path: join(shots, "analysis.png")})
    await page.click("#analysis-toggle")
    await page.waitForSelector("body[data-engine=idle]", {timeout: 2000})
    const stopped = Number((await dataset()).analysisUpdates)
    await new Promise(resolve => setTimeout(resolve, 1000))
    assert.equal(Number((await dataset()).analysisUpdates), stopped, "lines still came after the stop")
    assert.equal(await page.$$eval("#lines li", items => items.length), 3, "the last lines stay in view")
    const goes = sent.filter(line => line.startsWith("go"))
    assert.ok(goes.filter(line => line === "go infinite").length >= 2)
})

test("positions from a FEN: the promotion choice, and each end of a game announced", {skip}, async () => {
    const result = () => page.$eval("#result", element => element.hidden ? "" : element.textContent)
    async function fromFen(text) {
        await page.$eval("#fen", (element, value) => { element.value = value }, text)
        await page.click("#set-fen")
        await settle()
        assert.equal(await fen(), text)
        assert.equal(await result(), "")
    }

    await fromFen("k7/4P3/8/8/8/8/8/K7 w - - 0 1")
    await clickMove("e7", "e8")
    await page.waitForSelector('.promotion-dialog-button-group[data-piece="wn"]', {timeout: 5000})
    await page.click('.promotion-dialog-button-group[data-piece="wn"]')
    await page.waitForFunction(() => document.querySelector("#moves li span")?.textContent === "e8=N")
    assert.equal(await fen(), "k3N3/8/8/8/8/8/8/K7 b - - 0 1")

    const ends = [
        ["7k/5Q2/6K1/8/8/8/8/8 w - - 0 1", "f7", "g7", "Checkmate: White wins."],
        ["7k/5Q2/5K2/8/8/8/8/8 w - - 0 1", "f7", "g6", "Stalemate: a draw."],
        ["k7/8/8/8/8/8/1r6/KB6 w - - 0 1", "a1", "b2", "Draw: neither side can mate."],
        ["7k/8/8/8/8/8/8/K6R w - - 99 80", "a1", "b1", "Draw by the fifty-move rule."],
    ]
    for (const [position, from, to, announced] of ends) {
        await fromFen(position)
        await userMove(from, to)
        await page.waitForFunction(() => !document.querySelector("#result").hidden, {timeout: 5000})
        assert.equal(await result(), announced, position)
    }

    // The knights out and back twice: the start position a third time.
    await page.click("#new-game")
    await settle()
    const shuffle = [["g1", "f3"], ["g8", "f6"], ["f3", "g1"], ["f6", "g8"]]
    for (const [from, to] of [...shuffle, ...shuffle]) {
        assert.equal(await result(), "")
        await userMove(from, to)
    }
    assert.equal(await result(), "Draw by threefold repetition.")
    assert.deepEqual(await history(), ["Nf3", "Nf6", "Ng1", "Ng8", "Nf3", "Nf6", "Ng1", "Ng8"])
})

test("a strength level: the engine plays at the rating chosen", {skip}, async () => {
    await page.click("label:has(input[value=play])")
    const level = await page.$eval("#strength option:nth-child(2)", option => option.value)
    await select("strength", level)
    await page.click("#new-game")
    const from = sent.length
    await clickMove("d2", "d4")
    await page.waitForFunction(() => document.querySelectorAll("#moves li span").length === 2, {timeout: 10000})
    replay(await history())
    const since = sent.slice(from)
    const go = since.findIndex(line => line.startsWith("go "))
    assert.ok(go >= 0)
    assert.ok(since.slice(0, go).includes("setoption name UCI_LimitStrength value true"), since.join("\n"))
    assert.ok(since.slice(0, go).includes(`setoption name UCI_Elo value ${level}`), since.join("\n"))
})

test("a clock: both sides' times go to the engine, the side to move's runs, the increment is added", {skip}, async () => {
    await select("time", "clock:180:2")
    await select("colour", "w")
    await page.click("#new-game")
    await settle()
    const clock = id => page.$eval(`#${id}`, element => ({
        hidden: element.hidden, time: element.querySelector(".clock-time").textContent,
        running: element.classList.contains("running"),
    }))
    await new Promise(resolve => setTimeout(resolve, 1200))
    const mine = await clock("clock-bottom")
    assert.equal(mine.hidden, false)
    assert.ok(mine.running)
    assert.match(mine.time, /^2:5[0-9]$/)
    assert.deepEqual(await clock("clock-top"), {hidden: false, time: "3:00", running: false})
    const from = sent.length
    await clickMove("e2", "e4")
    await page.waitForFunction(() => document.querySelectorAll("#moves li span").length === 2, {timeout: 20000})
    const go = sent.slice(from).find(line => line.startsWith("go "))
    const times = /^go wtime (\d+) btime (\d+) winc 2000 binc 2000$/.exec(go)
    assert.ok(times, go)
    // White spent more than 1.2 s of its 180 and gained 2.
    assert.ok(Number(times[1]) > 179500 && Number(times[1]) <= 180800, go)
    assert.ok(Number(times[2]) > 179000 && Number(times[2]) <= 180000, go)
    replay(await history())
    await select("time", `move:${MOVE_MS}`)
})

test("screenshots: an opening analysed, on a desktop and on a phone", {skip}, async () => {
    await page.click("label:has(input[value=analyse])")
    await select("multipv", "3")
    await page.click("#new-game")
    await settle()
    for (const [from, to] of [["e2", "e4"], ["e7", "e5"], ["g1", "f3"], ["b8", "c6"], ["f1", "b5"], ["a7", "a6"]]) {
        await userMove(from, to)
    }
    assert.deepEqual(await history(), ["e4", "e5", "Nf3", "Nc6", "Bb5", "a6"])
    await page.waitForFunction(() => {
        const depths = [...document.querySelectorAll("#lines .depth")].map(depth => Number(depth.textContent.slice(1)))
        return depths.length === 3 && depths.every(depth => depth >= 14)
    }, {timeout: 30000})
    await page.screenshot({path: join(shots, "desktop.png")})
    // The phone's width, the same page (a change to touch would reload it).
    await page.setViewport({width: 390, height: 844, deviceScaleFactor: 2})
    await settle()
    const width = await page.evaluate(() => document.documentElement.scrollWidth)
    assert.ok(width <= 390, `the phone layout is ${width} px wide`)
    await page.screenshot({path: join(shots, "phone.png"), fullPage: true})
    await page.setViewport({width: 1280, height: 860})
    await page.click("#analysis-toggle")
})

test("on a phone: a move by two taps, and the engine's reply", {skip}, async () => {
    const phone = await browser.newPage()
    try {
        await phone.setViewport({width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 2})
        await phone.goto(url)
        await phone.waitForSelector("body[data-ready=true]", {timeout: 30000})
        await phone.select("#time", `move:${MOVE_MS}`)
        await phone.click("#new-game")
        await settle(phone)
        for (const square of ["d2", "d4"]) {
            const box = await (await phone.waitForSelector(`#board [data-square="${square}"]`, {visible: true})).boundingBox()
            await phone.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2)
        }
        await phone.waitForFunction(() => document.querySelectorAll("#moves li span").length === 2, {timeout: MOVE_MS * 3 + 5000})
        const moves = await phone.$$eval("#moves li span", spans => spans.map(span => span.textContent))
        assert.equal(moves[0], "d4")
        replay(moves)
    } finally {
        await phone.close()
    }
})

test("the engine's worker answers isready and stop at once while it searches", {skip}, async () => {
    const delays = await page.evaluate(() => new Promise((resolve, reject) => {
        const worker = new Worker("engine-worker.js")
        const waits = []
        let asked = 0
        const ask = (line, answer) => new Promise(done => {
            waits.push({answer, done})
            asked = performance.now()
            worker.postMessage(line)
        })
        worker.onmessage = event => {
            if (typeof event.data !== "string") return reject(new Error(JSON.stringify(event.data)))
            const wait = waits.find(wait => event.data.startsWith(wait.answer))
            if (wait) {
                waits.splice(waits.indexOf(wait), 1)
                wait.done(performance.now() - asked)
            }
        }
        worker.postMessage({arguments: []})
        ;(async () => {
            await ask("uci", "uciok")
            worker.postMessage("setoption name Search value strong")
            worker.postMessage("position startpos")
            worker.postMessage("go infinite")
            const found = []
            for (let i = 0; i < 5; i++) {
                await new Promise(wait => setTimeout(wait, 97 + 31 * i))
                found.push(await ask("isready", "readyok"))
            }
            await new Promise(wait => setTimeout(wait, 200))
            const stop = await ask("stop", "bestmove")
            worker.terminate()
            resolve({ready: found, stop})
        })()
    }))
    const longest = Math.max(...delays.ready)
    console.log(`# while searching: isready to readyok at most ${longest.toFixed(1)} ms, stop to bestmove ${delays.stop.toFixed(1)} ms`)
    assert.ok(longest < 100, JSON.stringify(delays))
    assert.ok(delays.stop < 100, JSON.stringify(delays))
})

test("the engine's bench in the worker, node for node the native build's", {skip}, async () => {
    const output = await page.evaluate(() => new Promise((resolve, reject) => {
        const worker = new Worker("engine-worker.js")
        const lines = []
        worker.onmessage = event => {
            if (typeof event.data === "string") lines.push(event.data)
            else if (event.data.ended !== undefined) { worker.terminate(); resolve(lines) }
            else if (event.data.error) reject(new Error(event.data.error))
        }
        worker.postMessage({arguments: ["bench", "--search", "strong"]})
    }))
    const summary = output.at(-1)
    const match = /^(\d+) nodes (\d+) nps$/.exec(summary)
    assert.ok(match, summary)
    console.log(`# wasm in Chromium, bench --search strong: ${summary}`)
    const native = fileURLToPath(new URL("../../build/kestrova", import.meta.url))
    if (existsSync(native)) {
        const nativeSummary = execFileSync(native, ["bench", "--search", "strong"], {encoding: "utf8"}).trim().split("\n").at(-1)
        console.log(`# native build/kestrova bench --search strong: ${nativeSummary}`)
        assert.equal(match[1], nativeSummary.split(" ")[0], "the wasm and the native search differ")
    }
})

test("offline once loaded: the page and its engine come from the service worker's cache", {skip}, async () => {
    await page.evaluate(() => navigator.serviceWorker.ready.then(() => true))
    // No server any more, and the page's network off.
    await new Promise(resolve => server.close(resolve))
    server = null
    const offline = await browser.newPage()
    try {
        await offline.setOfflineMode(true)
        await offline.goto(url)
        await offline.waitForSelector("body[data-ready=true]", {timeout: 30000})
        assert.equal(await offline.$eval("#status", element => element.textContent), "Your move (White).")
    } finally {
        await offline.close()
    }
})

mkdirSync(shots, {recursive: true})
