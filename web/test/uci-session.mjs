// The wasm engine's UCI session in node, as the page's worker runs it: lines
// in through kestrovaInput, lines out through print.
import {readFileSync} from "node:fs"
import {createRequire} from "node:module"
import {join} from "node:path"

export function engineFiles(dir) {
    return {script: join(dir, "kestrova-web.js"), wasm: join(dir, "kestrova-web.wasm")}
}

export async function startSession(dir, args = []) {
    const {script, wasm} = engineFiles(dir)
    const createKestrova = createRequire(import.meta.url)(script)
    const lines = []
    const waiters = []
    let ended = null
    const module = {
        kestrovaInput: [],
        kestrovaWake: null,
        arguments: args,
        wasmBinary: readFileSync(wasm),
        print: line => {
            lines.push({line, at: performance.now()})
            for (const waiter of [...waiters]) waiter()
        },
        printErr: line => lines.push({line: "stderr: " + line, at: performance.now()}),
        onSessionEnd: code => {
            ended = code
            for (const waiter of [...waiters]) waiter()
        },
    }
    await createKestrova(module)
    const session = {
        lines,
        get ended() { return ended },
        send(...input) {
            const at = performance.now()
            for (const line of input) module.kestrovaInput.push(line)
            if (module.kestrovaWake) module.kestrovaWake()
            return at
        },
        // The first line from index on that matches, within the time.
        waitFor(test, from = 0, timeoutMs = 10000) {
            return new Promise((resolve, reject) => {
                const check = () => {
                    const found = lines.slice(from).find(entry => test(entry.line))
                    if (found || ended !== null) {
                        waiters.splice(waiters.indexOf(check), 1)
                        clearTimeout(timer)
                        if (found) resolve(found)
                        else reject(new Error(`the session ended (${ended}) before the line came`))
                    }
                }
                const timer = setTimeout(() => {
                    waiters.splice(waiters.indexOf(check), 1)
                    reject(new Error(`no such line within ${timeoutMs} ms; last lines:\n` +
                        lines.slice(-5).map(entry => entry.line).join("\n")))
                }, timeoutMs)
                waiters.push(check)
                check()
            })
        },
        waitForEnd(timeoutMs = 5000) {
            return new Promise((resolve, reject) => {
                const check = () => {
                    if (ended === null) return
                    waiters.splice(waiters.indexOf(check), 1)
                    clearTimeout(timer)
                    resolve(ended)
                }
                const timer = setTimeout(() => reject(new Error("the session did not end")), timeoutMs)
                waiters.push(check)
                check()
            })
        },
    }
    return session
}
