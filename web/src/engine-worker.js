// The engine's Web Worker. The first message says how to start it (the
// command-line arguments: none for a UCI session); every later message is one
// line of input, and every line the engine prints is posted back. The engine
// reads the lines from kestrovaInput itself, waiting for them without
// blocking this worker (see src/web/main.cpp).
"use strict"
importScripts("kestrova-web.js")

const engine = {
    kestrovaInput: [],
    kestrovaWake: null,
    print: line => postMessage(line),
    printErr: line => postMessage({error: line}),
    onSessionEnd: code => postMessage({ended: code}),
}

let started = false

onmessage = event => {
    if (!started) {
        started = true
        engine.arguments = Array.isArray(event.data.arguments) ? event.data.arguments : []
        createKestrova(engine).catch(error => postMessage({error: String(error)}))
        return
    }
    engine.kestrovaInput.push(String(event.data))
    if (engine.kestrovaWake) engine.kestrovaWake()
}
