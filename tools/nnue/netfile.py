"""The network file: quantisation, writing, reading and the engine's score.

    (768 inputs -> 256 hidden) x 2 perspectives -> 1 output

W (768 x 256) and B (256) are int16 times QA = 255, V (512, the side to
move's half first) int16 times QB = 64, c an int32 times QA * QB. The file
is a 56-byte header and the payload W, B, V, c, all little-endian; the
header carries the FNV-1a 64 checksum of the payload. `evaluate` computes
the engine's score in integers, every division truncating towards zero.
"""

import hashlib
import os
import struct

import numpy as np

from positions import BLACK_VIEW, INPUTS, fen_inputs

HIDDEN = 256
QA = 255
QB = 64
OUTPUT_SCALE = 400
MAGIC = b"KESTNNUE"
VERSION = 1
ACTIVATION_SCRELU = 1
HEADER = struct.Struct("<8s7I I Q Q")
assert HEADER.size == 56
PAYLOAD_BYTES = INPUTS * HIDDEN * 2 + HIDDEN * 2 + 2 * HIDDEN * 2 + 4

INT16_MAX = 32767
INT32_LIMIT = 2 ** 31
V_LIMIT = 127
# A float output weight of at most this size quantises to at most 127.
V_CLIP = V_LIMIT / QB


def fnv1a64(data):
    h = 0xCBF29CE484222325
    for byte in data:
        h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


class Network:
    """The integers of a network: W (768, 256), B (256), V (512), c."""

    def __init__(self, W, B, V, c):
        self.W = np.asarray(W, dtype=np.int64)
        self.B = np.asarray(B, dtype=np.int64)
        self.V = np.asarray(V, dtype=np.int64)
        self.c = int(c)
        if self.W.shape != (INPUTS, HIDDEN) or self.B.shape != (HIDDEN,) or self.V.shape != (2 * HIDDEN,):
            raise ValueError("the network is not 768 x 256 x 2 -> 1")

    def accumulator_bound(self):
        """max over neurons of |B[j]| + 32 * max_i |W[i][j]|; at most 32767."""
        return int((np.abs(self.B) + 32 * np.abs(self.W).max(axis=0)).max())

    def output_bound(self):
        """QA * QA * sum_j |V[j]|; below 2^31."""
        return QA * QA * int(np.abs(self.V).sum())

    def problems(self):
        """What the engine would refuse this network for (empty when none)."""
        found = []
        for name, values, low, high in (("W", self.W, -INT16_MAX - 1, INT16_MAX),
                                        ("B", self.B, -INT16_MAX - 1, INT16_MAX),
                                        ("V", self.V, -V_LIMIT, V_LIMIT)):
            if values.min() < low or values.max() > high:
                found.append(f"{name} holds values outside {low}..{high}")
        if not -INT32_LIMIT <= self.c < INT32_LIMIT:
            found.append("c does not fit an int32")
        if self.accumulator_bound() > INT16_MAX:
            found.append(f"|B[j]| + 32 * max |W[i][j]| reaches {self.accumulator_bound()} > 32767")
        if self.output_bound() >= INT32_LIMIT:
            found.append(f"QA * QA * sum |V| = {self.output_bound()} is not below 2^31")
        return found

    def payload(self):
        return (self.W.astype("<i2").tobytes() + self.B.astype("<i2").tobytes()
                + self.V.astype("<i2").tobytes() + struct.pack("<i", self.c))

    def to_bytes(self):
        problems = self.problems()
        if problems:
            raise ValueError("; ".join(problems))
        payload = self.payload()
        header = HEADER.pack(MAGIC, VERSION, INPUTS, HIDDEN, ACTIVATION_SCRELU, QA, QB,
                             OUTPUT_SCALE, 0, len(payload), fnv1a64(payload))
        return header + payload

    @staticmethod
    def from_bytes(data):
        """Parses a file as the engine must, refusing it with the reason."""
        if len(data) < HEADER.size:
            raise ValueError(f"{len(data)} bytes, shorter than the header")
        (magic, version, inputs, hidden, activation, qa, qb, scale, _reserved,
         size, checksum) = HEADER.unpack_from(data)
        expected = (MAGIC, VERSION, INPUTS, HIDDEN, ACTIVATION_SCRELU, QA, QB, OUTPUT_SCALE, PAYLOAD_BYTES)
        found = (magic, version, inputs, hidden, activation, qa, qb, scale, size)
        names = ("magic", "version", "inputs", "hidden neurons", "activation", "QA", "QB",
                 "output scale", "payload size")
        for name, want, have in zip(names, expected, found):
            if want != have:
                raise ValueError(f"{name} is {have!r}, not {want!r}")
        if len(data) != HEADER.size + size:
            raise ValueError(f"the file holds {len(data) - HEADER.size} payload bytes, the header says {size}")
        payload = data[HEADER.size:]
        if fnv1a64(payload) != checksum:
            raise ValueError("the payload's checksum differs from the header's")
        at = 0
        W = np.frombuffer(payload, dtype="<i2", count=INPUTS * HIDDEN, offset=at).reshape(INPUTS, HIDDEN)
        at += INPUTS * HIDDEN * 2
        B = np.frombuffer(payload, dtype="<i2", count=HIDDEN, offset=at)
        at += HIDDEN * 2
        V = np.frombuffer(payload, dtype="<i2", count=2 * HIDDEN, offset=at)
        at += 2 * HIDDEN * 2
        (c,) = struct.unpack_from("<i", payload, at)
        net = Network(W, B, V, c)
        problems = net.problems()
        if problems:
            raise ValueError("; ".join(problems))
        return net

    @staticmethod
    def load(path):
        with open(path, "rb") as f:
            return Network.from_bytes(f.read())

    def accumulators(self, fen):
        """(side to move's accumulator, the other's), and the side to move."""
        white, stm = fen_inputs(fen)
        black = BLACK_VIEW[white]
        acc_white = self.B + self.W[white].sum(axis=0)
        acc_black = self.B + self.W[black].sum(axis=0)
        for acc in (acc_white, acc_black):
            assert np.abs(acc).max() <= INT16_MAX, "an accumulator left int16"
        return (acc_white, acc_black) if stm == 0 else (acc_black, acc_white)

    def evaluate(self, fen):
        """The engine's score of a FEN, centipawns for the side to move."""
        us, them = self.accumulators(fen)
        a_us = np.clip(us, 0, QA)
        a_them = np.clip(them, 0, QA)
        total = int((a_us * a_us * self.V[:HIDDEN]).sum() + (a_them * a_them * self.V[HIDDEN:]).sum())
        assert -INT32_LIMIT <= total < INT32_LIMIT, "the output sum left int32"
        return truncating_div((truncating_div(total, QA) + self.c) * OUTPUT_SCALE, QA * QB)

    def dequantised(self):
        """The float network these integers stand for: W, B, V, c."""
        return self.W / QA, self.B / QA, self.V / QB, self.c / (QA * QB)


def truncating_div(a, b):
    """a / b rounded towards zero, as C++ divides integers."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def float_evaluate(W, B, V, c, fen):
    """A float network's score of a FEN, centipawns for the side to move."""
    white, stm = fen_inputs(fen)
    black = BLACK_VIEW[white]
    acc_white = B + W[white].sum(axis=0)
    acc_black = B + W[black].sum(axis=0)
    us, them = (acc_white, acc_black) if stm == 0 else (acc_black, acc_white)
    f = lambda x: np.clip(x, 0, 1) ** 2
    return float((f(us) * V[:HIDDEN]).sum() + (f(them) * V[HIDDEN:]).sum() + c) * OUTPUT_SCALE


def quantise(W, B, V, c, log=None):
    """The integers of a float network, rounded to nearest.

    Where the rounded network breaks a bound of the engine it is brought
    inside it, and `log` (a print function) says how: the first layer's
    weights of a neuron are clipped so that no accumulator can leave int16,
    the output weights clipped to +-127 and, if QA * QA * sum |V| is still
    not below 2^31, scaled down together until it is (which shrinks every
    score by that factor).
    """
    say = log or (lambda *a: None)
    W = np.asarray(W, dtype=np.float64)
    B = np.asarray(B, dtype=np.float64)
    V = np.asarray(V, dtype=np.float64)
    Wq = np.rint(W * QA).astype(np.int64)
    Bq = np.rint(B * QA).astype(np.int64)
    Vq = np.rint(V * QB).astype(np.int64)
    cq = int(np.rint(float(c) * QA * QB))

    Bq = np.clip(Bq, -INT16_MAX, INT16_MAX)
    room = (INT16_MAX - np.abs(Bq)) // 32
    over = np.abs(Wq).max(axis=0) > room
    if over.any():
        say(f"{int(over.sum())} neurons' first-layer weights clipped to keep the accumulators in int16")
        Wq = np.clip(Wq, -room, room)

    if np.abs(Vq).max() > V_LIMIT:
        say(f"{int((np.abs(Vq) > V_LIMIT).sum())} output weights clipped to +-{V_LIMIT}")
        Vq = np.clip(Vq, -V_LIMIT, V_LIMIT)
    if QA * QA * int(np.abs(Vq).sum()) >= INT32_LIMIT:
        limit = (INT32_LIMIT - 1) // (QA * QA)
        factor = limit / np.abs(Vq).sum()
        while True:
            scaled = np.rint(Vq * factor).astype(np.int64)
            if np.abs(scaled).sum() <= limit:
                break
            factor *= 0.9999
        say(f"output weights scaled by {factor:.4f} so that QA * QA * sum |V| stays below 2^31;"
            f" the network's scores shrink by that factor")
        Vq = scaled
    if not -INT32_LIMIT <= cq < INT32_LIMIT:
        say("the output bias clipped to an int32")
        cq = max(-INT32_LIMIT, min(INT32_LIMIT - 1, cq))
    return Network(Wq, Bq, Vq, cq)


def file_name(data):
    return f"kestrova-{hashlib.sha256(data).hexdigest()[:12]}.nnue"


def write(net, out_dir=None, out_path=None):
    """Writes the network as out_path, or under its own name in out_dir."""
    data = net.to_bytes()
    path = out_path or os.path.join(out_dir or ".", file_name(data))
    with open(path, "wb") as f:
        f.write(data)
    return path
