// The engine behind the page: a UCI session in a Web Worker, one line a
// message each way. Searches are queued in the order their "go" went out, so
// that every "bestmove" finds the search it ends, a stopped one included.

export class Engine {
    constructor(workerUrl = "engine-worker.js") {
        this.worker = new Worker(workerUrl)
        this.listeners = new Set()
        this.searches = []
        this.options = {}
        this.name = "Kestrova"
        this.worker.onmessage = event => this.received(event.data)
        this.worker.postMessage({arguments: []})
        this.ready = new Promise((resolve, reject) => {
            this.worker.onerror = event => reject(new Error(event.message || "the engine did not load"))
            const waitForUciOk = line => {
                if (line.startsWith("id name ")) this.name = line.slice(8)
                const option = /^option name (.+?) type (\w+)(.*)$/.exec(line)
                if (option) this.options[option[1]] = parseOption(option[2], option[3])
                if (line === "uciok") {
                    this.listeners.delete(waitForUciOk)
                    resolve(this)
                }
            }
            this.listeners.add(waitForUciOk)
        })
        this.send("uci")
    }

    send(line) {
        this.worker.postMessage(line)
    }

    setOption(name, value) {
        this.send(`setoption name ${name} value ${value}`)
    }

    // Waits for "readyok": everything sent before has been carried out.
    isReady() {
        return new Promise(resolve => {
            const wait = line => {
                if (line === "readyok") {
                    this.listeners.delete(wait)
                    resolve()
                }
            }
            this.listeners.add(wait)
            this.send("isready")
        })
    }

    // Searches a position ("position ..." text) with a "go ..." line; onInfo
    // sees each parsed info line with a principal variation. Resolves with
    // the bestmove (null for "0000"), or with null when stopped by cancel.
    search(position, go, onInfo = () => {}) {
        return new Promise(resolve => {
            const search = {onInfo, resolve, cancelled: false}
            this.searches.push(search)
            this.send(position)
            this.send(go)
        })
    }

    // Stops every search under way or queued: their results are dropped.
    cancel() {
        if (this.searches.length === 0) return
        for (const search of this.searches) search.cancelled = true
        this.send("stop")
    }

    get searching() {
        return this.searches.some(search => !search.cancelled)
    }

    received(data) {
        if (typeof data !== "string") {
            if (data.error) console.warn("engine:", data.error)
            return
        }
        const line = data
        for (const listener of [...this.listeners]) listener(line)
        const search = this.searches[0]
        if (!search) return
        if (line.startsWith("info ")) {
            const info = parseInfo(line)
            if (info && !search.cancelled) search.onInfo(info)
        } else if (line.startsWith("bestmove")) {
            this.searches.shift()
            const move = line.split(/\s+/)[1]
            search.resolve(search.cancelled || !move || move === "0000" ? null : move)
        }
    }
}

function parseOption(type, rest) {
    const value = key => {
        const match = new RegExp(`\\b${key} (\\S+)`).exec(rest)
        return match ? match[1] : undefined
    }
    return {type, default: value("default"), min: Number(value("min")), max: Number(value("max"))}
}

// "info depth D ... multipv K score cp S|mate M ... pv MOVES": the side to
// move's score; null for an info line without a line of play.
export function parseInfo(line) {
    const words = line.trim().split(/\s+/)
    const info = {depth: 0, multipv: 1, pv: [], nodes: 0, nps: 0, bound: null}
    for (let i = 1; i < words.length; i++) {
        switch (words[i]) {
            case "depth": info.depth = Number(words[++i]); break
            case "multipv": info.multipv = Number(words[++i]); break
            case "nodes": info.nodes = Number(words[++i]); break
            case "nps": info.nps = Number(words[++i]); break
            case "time": info.time = Number(words[++i]); break
            case "score":
                if (words[i + 1] === "cp") info.cp = Number(words[i + 2])
                if (words[i + 1] === "mate") info.mate = Number(words[i + 2])
                i += 2
                break
            case "lowerbound": info.bound = "lower"; break
            case "upperbound": info.bound = "upper"; break
            case "pv": info.pv = words.slice(i + 1); i = words.length; break
        }
    }
    return info.pv.length > 0 ? info : null
}
