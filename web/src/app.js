// The page: a game against the engine, or the analysis of a position. The
// rules (legal moves, SAN, the game's end, FEN and PGN) come from chess.js,
// the board from cm-chessboard; the engine speaks UCI in a Web Worker.
import {Chess} from "chess.js"
import {Chessboard, COLOR, INPUT_EVENT_TYPE, BORDER_TYPE} from "cm-chessboard/src/Chessboard.js"
import {Markers, MARKER_TYPE} from "cm-chessboard/src/extensions/markers/Markers.js"
import {PromotionDialog, PROMOTION_DIALOG_RESULT_TYPE} from "cm-chessboard/src/extensions/promotion-dialog/PromotionDialog.js"
import {Engine} from "./engine.js"

// The ratings the engine's strength levels were calibrated at; those within
// the engine's UCI_Elo range are offered.
const CALIBRATED_ELO = [1000, 1350, 1600, 1850, 2100]

const $ = id => document.getElementById(id)

const state = {
    game: new Chess(),
    mode: "play",          // "play" or "analyse"
    userColour: "w",
    strength: "full",
    time: {kind: "move", ms: 3000},
    clock: null,           // {w: ms, b: ms, incrementMs, running: colour, since: ms}
    result: null,          // {text, pgn} once the game is over
    analysing: false,
    lines: [],
    inputMove: null,       // the user's move, until the board has finished it
    engineName: "Kestrova",
}

const board = new Chessboard($("board"), {
    position: state.game.fen(),
    assetsUrl: "assets/",
    style: {borderType: BORDER_TYPE.frame, pieces: {file: "pieces/standard.svg"}, animationDuration: 200},
    extensions: [{class: Markers, props: {autoMarkers: MARKER_TYPE.frame}}, {class: PromotionDialog}],
})

let engine = null

// --- Status and panels ---------------------------------------------------

function setStatus(text) {
    $("status").textContent = text
}

function setEngineState(thinking) {
    document.body.dataset.engine = thinking ? "thinking" : "idle"
}

function colourName(colour) {
    return colour === "w" ? "White" : "Black"
}

function showMoves() {
    const list = $("moves")
    list.replaceChildren()
    const history = state.game.history()
    for (let i = 0; i < history.length; i += 2) {
        const item = document.createElement("li")
        const white = document.createElement("span")
        white.textContent = history[i]
        item.append(white)
        if (i + 1 < history.length) {
            const black = document.createElement("span")
            black.textContent = history[i + 1]
            item.append(black)
        }
        list.append(item)
    }
    list.scrollTop = list.scrollHeight
}

function showPosition() {
    $("fen").value = state.game.fen()
    $("pgn").value = pgnText()
    showMoves()
    const lastMove = state.game.history({verbose: true}).at(-1)
    board.removeMarkers(MARKER_TYPE.square)
    if (lastMove) {
        board.addMarker(MARKER_TYPE.square, lastMove.from)
        board.addMarker(MARKER_TYPE.square, lastMove.to)
    }
    $("take-back").disabled = state.game.history().length === 0
    $("resign").disabled = state.mode !== "play" || state.result !== null
}

function pgnText() {
    const game = state.game
    const date = new Date()
    const pad = n => String(n).padStart(2, "0")
    const engineSide = state.strength === "full" ? state.engineName : `${state.engineName} (${state.strength})`
    game.setHeader("Event", state.mode === "play" ? "Casual game" : "Analysis")
    game.setHeader("Site", "Kestrova in the browser")
    game.setHeader("Date", `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`)
    game.setHeader("White", state.mode !== "play" ? "?" : state.userColour === "w" ? "You" : engineSide)
    game.setHeader("Black", state.mode !== "play" ? "?" : state.userColour === "b" ? "You" : engineSide)
    game.setHeader("Result", state.result ? state.result.pgn : "*")
    return game.pgn()
}

// --- The game's end ------------------------------------------------------

// Why the game is over in its position, or null.
function positionResult(game) {
    if (game.isCheckmate()) {
        const winner = colourName(game.turn() === "w" ? "b" : "w")
        return {text: `Checkmate: ${winner} wins.`, pgn: winner === "White" ? "1-0" : "0-1"}
    }
    if (game.isStalemate()) return {text: "Stalemate: a draw.", pgn: "1/2-1/2"}
    if (game.isInsufficientMaterial()) return {text: "Draw: neither side can mate.", pgn: "1/2-1/2"}
    if (game.isThreefoldRepetition()) return {text: "Draw by threefold repetition.", pgn: "1/2-1/2"}
    if (game.isDrawByFiftyMoves()) return {text: "Draw by the fifty-move rule.", pgn: "1/2-1/2"}
    return null
}

function endGame(result) {
    state.result = result
    stopClock()
    engine?.cancel()
    setEngineState(false)
    $("result").textContent = result.text
    $("result").hidden = false
    setStatus(result.text)
    showPosition()
}

// --- Moves ---------------------------------------------------------------

// A move in UCI's coordinates as chess.js takes it.
function coordinates(uci) {
    return {from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci.length > 4 ? uci[4] : undefined}
}

function uciOf(move) {
    return move.from + move.to + (move.promotion ?? "")
}

function positionCommand() {
    const moves = state.game.history({verbose: true}).map(uciOf)
    const start = state.startFen ? `fen ${state.startFen}` : "startpos"
    return `position ${start}${moves.length ? " moves " + moves.join(" ") : ""}`
}

// The board shows the game's position; data-board tells whether its pieces
// are still moving (the board takes no input then).
let boardMoving = 0
function showBoard(animated) {
    boardMoving++
    document.body.dataset.board = "moving"
    board.setPosition(state.game.fen(), animated).finally(() => {
        if (--boardMoving === 0) document.body.dataset.board = "still"
    })
}

// A move of the game: the user's is on the board already (only a castling
// rook, a pawn taken en passant or a promotion may still change), the
// engine's moves there.
function playMove(move, byUser) {
    const played = state.game.move(move)
    showBoard(!byUser)
    if (state.clock) pressClock(played.color)
    afterMove()
    return played
}

function afterMove() {
    showPosition()
    const over = positionResult(state.game)
    if (over && state.mode === "play") return endGame(over)
    if (state.mode === "analyse") return analyse()
    if (state.game.turn() !== state.userColour) enginePlays()
    else waitForUser()
}

function waitForUser() {
    setEngineState(false)
    setStatus(`Your move (${colourName(state.userColour)}).`)
    enableInput()
}

// The board takes input all along; whether a piece may be picked up is
// decided when it is (mayMove).
function enableInput() {
    if (!board.isMoveInputEnabled()) board.enableMoveInput(onMoveInput)
}

// The side to move's piece on the square, when it is the user's turn: in a
// game, the user's colour while the engine is not thinking; in analysis,
// either side.
function mayMove(square) {
    if (state.result) return false
    const turn = state.game.turn()
    if (state.mode === "play" && (turn !== state.userColour || engine?.searching)) return false
    return state.game.get(square)?.color === turn
}

function onMoveInput(event) {
    switch (event.type) {
        case INPUT_EVENT_TYPE.moveInputStarted: {
            if (!mayMove(event.squareFrom)) return false
            const moves = state.game.moves({square: event.squareFrom, verbose: true})
            board.removeLegalMovesMarkers()
            board.addLegalMovesMarkers(moves)
            return moves.length > 0
        }
        case INPUT_EVENT_TYPE.validateMoveInput: {
            board.removeLegalMovesMarkers()
            const candidates = state.game.moves({square: event.squareFrom, verbose: true})
                .filter(move => move.to === event.squareTo)
            if (candidates.length === 0) return false
            if (candidates.some(move => move.promotion)) {
                const colour = state.game.turn() === "w" ? COLOR.white : COLOR.black
                board.showPromotionDialog(event.squareTo, colour, result => {
                    if (result.type === PROMOTION_DIALOG_RESULT_TYPE.pieceSelected) {
                        playMove({from: event.squareFrom, to: event.squareTo, promotion: result.piece.charAt(1)}, true)
                    } else {
                        showBoard(true)
                    }
                })
                return true
            }
            // Played once the board has put the piece down (moveInputFinished).
            state.inputMove = candidates[0]
            return true
        }
        case INPUT_EVENT_TYPE.moveInputCanceled:
            board.removeLegalMovesMarkers()
            break
        case INPUT_EVENT_TYPE.moveInputFinished:
            if (state.inputMove) {
                const move = state.inputMove
                state.inputMove = null
                // Out of the board's own handling of the input, which the
                // move's consequences (input enabled anew) would disturb.
                setTimeout(() => playMove(move, true))
            }
            break
    }
}

async function enginePlays() {
    setEngineState(true)
    setStatus(`${state.engineName} is thinking…`)
    const limited = state.strength !== "full"
    engine.setOption("UCI_LimitStrength", limited ? "true" : "false")
    if (limited) engine.setOption("UCI_Elo", state.strength)
    engine.setOption("MultiPV", 1)
    engine.setOption("OwnBook", "true")
    let go
    if (state.clock) {
        const c = currentClock()
        go = `go wtime ${Math.max(1, Math.round(c.w))} btime ${Math.max(1, Math.round(c.b))}` +
            ` winc ${state.clock.incrementMs} binc ${state.clock.incrementMs}`
    } else {
        go = `go movetime ${state.time.ms}`
    }
    const gameAtStart = state.game.fen()
    const startedAt = performance.now()
    const best = await engine.search(positionCommand(), go)
    if (best === null || state.mode !== "play" || state.result || state.game.fen() !== gameAtStart) return
    document.body.dataset.lastReplyMs = String(Math.round(performance.now() - startedAt))
    try {
        playMove(coordinates(best), false)
    } catch {
        setStatus(`The engine answered ${best}, which is not a legal move here.`)
        document.body.dataset.engineError = best
    }
}

// --- Clock ---------------------------------------------------------------

function startClock(seconds, increment) {
    state.clock = {w: seconds * 1000, b: seconds * 1000, incrementMs: increment * 1000, running: "w",
        since: performance.now()}
    clearInterval(state.clockTimer)
    state.clockTimer = setInterval(tickClock, 100)
    tickClock()
}

function currentClock() {
    const c = state.clock
    const now = performance.now()
    const left = {w: c.w, b: c.b}
    if (c.running) left[c.running] -= now - c.since
    return left
}

// The side that moved: its time is taken, the increment added, and the
// other side's clock starts.
function pressClock(colour) {
    const c = state.clock
    if (!c || c.running !== colour) return
    const left = currentClock()
    c[colour] = left[colour] + c.incrementMs
    c.running = colour === "w" ? "b" : "w"
    c.since = performance.now()
    tickClock()
}

// After a take-back: the side to move's clock runs from now.
function resumeClock() {
    if (!state.clock) return
    state.clock.running = state.game.turn()
    state.clock.since = performance.now()
    clearInterval(state.clockTimer)
    state.clockTimer = setInterval(tickClock, 100)
    tickClock()
}

function stopClock() {
    if (!state.clock) return
    const left = currentClock()
    state.clock.w = left.w
    state.clock.b = left.b
    state.clock.running = null
    clearInterval(state.clockTimer)
    showClocks()
}

function tickClock() {
    if (!state.clock || state.result) return
    const left = currentClock()
    for (const colour of ["w", "b"]) {
        if (left[colour] <= 0 && state.clock.running === colour) {
            state.clock[colour] = 0
            const winner = colour === "w" ? "Black" : "White"
            endGame({text: `${colourName(colour)} lost on time: ${winner} wins.`, pgn: winner === "White" ? "1-0" : "0-1"})
            return
        }
    }
    showClocks()
}

function formatClock(ms) {
    const tenths = Math.max(0, Math.floor(ms / 100))
    const minutes = Math.floor(tenths / 600)
    const seconds = Math.floor(tenths / 10) % 60
    const text = `${minutes}:${String(seconds).padStart(2, "0")}`
    return ms < 10000 ? `${text}.${tenths % 10}` : text
}

function showClocks() {
    const top = $("clock-top"), bottom = $("clock-bottom")
    const shown = state.clock !== null && state.mode === "play"
    top.hidden = bottom.hidden = !shown
    if (!shown) return
    const left = currentClock()
    const bottomColour = board.getOrientation() === COLOR.white ? "w" : "b"
    for (const [element, colour] of [[bottom, bottomColour], [top, bottomColour === "w" ? "b" : "w"]]) {
        element.querySelector(".clock-name").textContent =
            `${colourName(colour)} · ${colour === state.userColour ? "You" : state.engineName}`
        element.querySelector(".clock-time").textContent = formatClock(left[colour])
        element.classList.toggle("running", state.clock.running === colour)
    }
}

// --- Analysis ------------------------------------------------------------

function scoreText(info, turn) {
    // The engine scores for the side to move; the page shows White's view.
    const sign = turn === "w" ? 1 : -1
    if (info.mate !== undefined) {
        const mate = info.mate * sign
        return mate > 0 ? `#${mate}` : `#-${-mate}`
    }
    const pawns = (info.cp * sign) / 100
    return (pawns > 0 ? "+" : pawns < 0 ? "−" : "") + Math.abs(pawns).toFixed(2)
}

// The line's moves in SAN, numbered from the position; stops at a move
// that would not be legal (none should be).
function sanLine(fen, pv) {
    const line = new Chess(fen)
    const parts = []
    for (const uci of pv) {
        const number = line.moveNumber()
        const white = line.turn() === "w"
        let move
        try {
            move = line.move(coordinates(uci))
        } catch {
            break
        }
        if (white) parts.push(`${number}.${move.san}`)
        else parts.push(parts.length === 0 ? `${number}…${move.san}` : move.san)
    }
    return parts.join(" ")
}

function showLines() {
    const list = $("lines")
    list.replaceChildren()
    for (const line of state.lines) {
        if (!line) continue
        const item = document.createElement("li")
        const score = document.createElement("span")
        score.className = "score"
        score.textContent = line.score
        const depth = document.createElement("span")
        depth.className = "depth"
        depth.textContent = `d${line.depth}`
        const pv = document.createElement("span")
        pv.className = "pv"
        // Each move kept whole on a line ("O-O" too).
        for (const [index, text] of line.san.split(" ").entries()) {
            const move = document.createElement("span")
            move.className = "move"
            move.textContent = text
            pv.append(...(index > 0 ? [" ", move] : [move]))
        }
        item.append(score, depth, pv)
        list.append(item)
    }
}

// Analyses the position from scratch: a search under way is stopped first.
// Stopped, the last lines stay in view.
function analyse() {
    engine.cancel()
    enableInput()
    const over = positionResult(state.game)
    $("result").hidden = over === null
    if (over) $("result").textContent = over.text
    if (!state.analysing) {
        setEngineState(false)
        setStatus("Analysis stopped.")
        return
    }
    state.lines = []
    showLines()
    if (over) {
        setEngineState(false)
        setStatus(over.text)
        return
    }
    const fen = state.game.fen()
    const turn = state.game.turn()
    const count = Number($("multipv").value)
    engine.setOption("UCI_LimitStrength", "false")
    engine.setOption("OwnBook", "false")
    engine.setOption("MultiPV", count)
    setEngineState(true)
    setStatus("Analysing…")
    const search = engine.search(positionCommand(), "go infinite", info => {
        if (info.bound || info.multipv > count) return
        state.lines[info.multipv - 1] = {depth: info.depth, score: scoreText(info, turn), san: sanLine(fen, info.pv)}
        document.body.dataset.analysisUpdates = String(Number(document.body.dataset.analysisUpdates ?? 0) + 1)
        showLines()
        setStatus(`Analysing: depth ${info.depth}, ${(info.nps / 1e6).toFixed(1)} million positions a second`)
    })
    search.then(() => {
        if (!engine.searching) setEngineState(false)
    })
}

function setAnalysing(on) {
    state.analysing = on
    $("analysis-toggle").textContent = on ? "Stop" : "Analyse"
    analyse()
}

// --- Commands ------------------------------------------------------------

function readSettings() {
    const colour = $("colour").value
    state.userColour = colour === "random" ? (Math.random() < 0.5 ? "w" : "b") : colour
    state.strength = $("strength").value
    const [kind, a, b] = $("time").value.split(":")
    state.time = kind === "move" ? {kind, ms: Number(a)} : {kind, seconds: Number(a), increment: Number(b)}
}

function newGame() {
    engine?.cancel()
    readSettings()
    state.game = new Chess()
    state.startFen = null
    state.result = null
    state.lines = []
    $("result").hidden = true
    stopClock()
    state.clock = null
    if (state.mode === "play" && state.time.kind === "clock") startClock(state.time.seconds, state.time.increment)
    // Turned only when it changes: the board queues one turn at a time.
    const orientation = state.mode === "play" && state.userColour === "b" ? COLOR.black : COLOR.white
    if (board.getOrientation() !== orientation) board.setOrientation(orientation)
    showBoard(true)
    engine?.send("ucinewgame")
    showClocks()
    showPosition()
    if (!engine) return
    if (state.mode === "analyse") return setAnalysing(true)
    if (state.userColour === "w") waitForUser()
    else enginePlays()
}

function takeBack() {
    if (state.game.history().length === 0) return
    engine.cancel()
    if (state.mode === "play") {
        if (state.result) {
            state.result = null
            $("result").hidden = true
        }
        // Back to the user's turn, before the user's last move.
        state.game.undo()
        while (state.game.history().length > 0 && state.game.turn() !== state.userColour) state.game.undo()
        if (state.game.turn() !== state.userColour) {
            // The engine began: it moves again.
            showBoard(true)
            showPosition()
            resumeClock()
            return enginePlays()
        }
    } else {
        state.game.undo()
    }
    showBoard(true)
    showPosition()
    resumeClock()
    if (state.mode === "analyse") analyse()
    else waitForUser()
}

function resign() {
    if (state.mode !== "play" || state.result) return
    const winner = state.userColour === "w" ? "Black" : "White"
    endGame({text: `You resigned: ${winner} wins.`, pgn: winner === "White" ? "1-0" : "0-1"})
}

// Analysis from a FEN typed or pasted into the position's field.
function setFen() {
    let game
    try {
        game = new Chess($("fen").value.trim())
    } catch (error) {
        setStatus(`Not a position: ${error.message}`)
        return
    }
    engine.cancel()
    state.game = game
    state.startFen = game.fen()
    showBoard(false)
    showPosition()
    analyse()
}

function setMode(mode) {
    if (mode === state.mode) return
    engine.cancel()
    state.mode = mode
    $("play-settings").hidden = mode !== "play"
    $("analysis").hidden = mode !== "analyse"
    $("set-fen").hidden = mode !== "analyse"
    $("fen").readOnly = mode !== "analyse"
    document.body.dataset.mode = mode
    if (mode === "analyse") {
        // The game so far becomes the position to analyse.
        stopClock()
        state.clock = null
        state.result = null
        $("result").hidden = true
        showClocks()
        showPosition()
        setAnalysing(true)
    } else {
        state.analysing = false
        newGame()
    }
}

async function copyText(text, button) {
    try {
        await navigator.clipboard.writeText(text)
    } catch {
        const area = document.createElement("textarea")
        area.value = text
        document.body.append(area)
        area.select()
        document.execCommand("copy")
        area.remove()
    }
    const label = button.textContent
    button.textContent = "Copied"
    setTimeout(() => { button.textContent = label }, 1200)
}

$("new-game").addEventListener("click", newGame)
$("take-back").addEventListener("click", takeBack)
$("flip").addEventListener("click", () => {
    board.setOrientation(board.getOrientation() === COLOR.white ? COLOR.black : COLOR.white)
    showClocks()
})
$("resign").addEventListener("click", resign)
$("set-fen").addEventListener("click", setFen)
$("fen").addEventListener("keydown", event => event.key === "Enter" && state.mode === "analyse" && setFen())
$("fen").readOnly = true
$("analysis-toggle").addEventListener("click", () => setAnalysing(!state.analysing))
$("multipv").addEventListener("change", () => state.mode === "analyse" && analyse())
for (const radio of document.querySelectorAll("input[name=mode]")) {
    radio.addEventListener("change", () => radio.checked && setMode(radio.value))
}
for (const button of document.querySelectorAll("[data-copy]")) {
    button.addEventListener("click", () => copyText($(button.dataset.copy).value, button))
}

// --- Start ---------------------------------------------------------------

async function start() {
    document.body.dataset.board = "still"
    showPosition()
    setEngineState(false)
    const loading = performance.now()
    try {
        engine = await new Engine("engine-worker.js").ready
    } catch (error) {
        setStatus(`The engine could not start: ${error.message}`)
        return
    }
    state.engineName = engine.name
    const elo = engine.options["UCI_Elo"]
    const strength = $("strength")
    for (const rating of CALIBRATED_ELO) {
        if (!elo || rating < elo.min || rating > elo.max) continue
        const option = document.createElement("option")
        option.value = String(rating)
        option.textContent = `Rated ${rating}`
        strength.append(option)
    }
    engine.setOption("Search", "strong")
    engine.setOption("Hash", 32)
    await engine.isReady()
    document.body.dataset.engineReadyMs = String(Math.round(performance.now() - loading))
    document.body.dataset.ready = "true"
    newGame()
}

if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch(() => {})
}

start()
