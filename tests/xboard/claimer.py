#!/usr/bin/env python3
"""A stand-in opponent for XBoard that ends each game with a claim.

As Black it answers White's first move with e7e5, as White it plays e2e4
and g1f3; straight after its last move it claims a draw, the way an engine
claims a repetition it has just made. XBoard then ends the game while the
other engine is thinking about that move.
"""
import signal
import sys

# XBoard interrupts its engines with SIGINT before each move.
signal.signal(signal.SIGINT, signal.SIG_IGN)

playing = None  # the colour it plays, once "go" or a move says so
to_move = "white"
force = False
played = 0


def say(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def play():
    global to_move, played
    if to_move == "white":
        say("move " + ("e2e4", "g1f3")[min(played, 1)])
        last = played >= 1
    else:
        say("move e7e5")
        last = True
    played += 1
    if last:
        say("1/2-1/2 {Draw claimed}")
    to_move = "black" if to_move == "white" else "white"


for line in sys.stdin:
    words = line.split()
    if not words:
        continue
    command = words[0]
    if command == "protover":
        say('feature myname="Claimer" ping=1 setboard=0 usermove=1 done=1')
    elif command == "ping":
        say("pong " + words[1])
    elif command == "new":
        playing, to_move, force, played = "black", "white", False, 0
    elif command == "force":
        force = True
    elif command in ("white", "black"):
        to_move = command
        playing = "black" if command == "white" else "white"
    elif command == "go":
        force = False
        playing = to_move
        play()
    elif command == "usermove":
        to_move = "black" if to_move == "white" else "white"
        if not force and to_move == playing:
            play()
    elif command == "quit":
        break
