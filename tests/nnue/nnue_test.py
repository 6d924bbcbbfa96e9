"""The network trainer: its data file, the network file and the engine's score.

Run by tests/nnue/run_tests.sh (ctest: nnue_trainer) with a Python that
has torch.
"""

import io
import os
import shutil
import struct
import sys
import tempfile
import unittest

import numpy as np
import torch

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tools", "nnue"))

import netfile  # noqa: E402
import positions  # noqa: E402
import synth  # noqa: E402
import train  # noqa: E402

FIXTURES = os.path.join(HERE, "fixtures")


def fixture_table():
    rows = []
    with open(os.path.join(FIXTURES, "fixture_scores.txt")) as f:
        for line in f:
            if line.strip() and not line.startswith("#"):
                fen, score = line.rsplit("|", 1)
                rows.append((fen.strip(), int(score)))
    return rows


class DataFile(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.dir)

    def convert(self, lines, workers=2):
        text = os.path.join(self.dir, "data.txt")
        with open(text, "w") as f:
            f.writelines(lines)
        out = os.path.join(self.dir, "data.bin")
        positions.convert([text], out, workers=workers, lines_per_chunk=2, log=io.StringIO())
        return positions.load(out)

    def test_lines_round_trip(self):
        # Every kind of man of both colours, both sides to move, each result,
        # a score beyond int16, a blank line, and the order of the lines kept
        # across chunks of two lines on two processes.
        lines = [
            "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2 | 35 | 0.5\n",
            "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1 | -120 | 0.0\n",
            "\n",
            "4k3/8/8/8/8/8/8/4K2R w K - 0 1 | 40000 | 1.0\n",
            "8/8/3k4/8/1r6/8/2R1K3/8 b - - 3 60 | -7 | 1\n",
            "1Q2k3/8/8/8/8/8/8/QQQ1K2Q b - - 0 1 | 2500 | 0\n",
        ]
        records = self.convert(lines)
        kept = [line for line in lines if line.strip()]
        self.assertEqual(len(records), len(kept))
        for record, line in zip(records, kept):
            fen, score, result = (part.strip() for part in line.split("|"))
            self.assertEqual(positions.record_fen_board(record["feat"]), fen.split()[0])
            feat = [f for f in record["feat"] if f >= 0]
            self.assertEqual(feat, sorted(feat))
            self.assertTrue(all(f == -1 for f in record["feat"][len(feat):]))
            self.assertEqual(record["stm"], 0 if fen.split()[1] == "w" else 1)
            self.assertEqual(record["score"], max(-32767, min(32767, int(score))))
            self.assertEqual(record["result"], int(float(result) * 2))

    def test_inputs_of_both_perspectives(self):
        # White king e1, white rook h1, black king e8, black pawn a7.
        white, stm = positions.fen_inputs("4k3/p7/8/8/8/8/8/4K2R b K - 0 1")
        self.assertEqual(stm, 1)
        self.assertEqual(white, [3 * 64 + 7, 5 * 64 + 4, 384 + 0 * 64 + 48, 384 + 5 * 64 + 60])
        # Black sees its own men first, from its own first rank.
        black = sorted(positions.BLACK_VIEW[white].tolist())
        self.assertEqual(black, [0 * 64 + 8, 5 * 64 + 4, 384 + 3 * 64 + 63, 384 + 5 * 64 + 60])
        self.assertEqual(positions.BLACK_VIEW[-1], -1)

    def test_bad_lines_are_refused_with_their_number(self):
        good = "4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 0 | 0.5\n"
        cases = [
            ("4k3/8/8/8/8/8/4K3 w - - 0 1 | 0 | 0.5", "rows"),
            ("4k3/8/8/8/8/8/8/4K3P w - - 0 1 | 0 | 0.5", "more than 8"),
            ("4k3/8/8/8/8/8/8/4K2 w - - 0 1 | 0 | 0.5", "8 squares"),
            ("4k3/8/8/8/8/8/8/4X3 w - - 0 1 | 0 | 0.5", "letter"),
            ("4k3/8/8/8/8/8/8/4K3 x - - 0 1 | 0 | 0.5", "side"),
            ("4k3/8/8/8/8/8/8/4K3 w - - 0 1 | ten | 0.5", "score"),
            ("4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 0 | 0.7", "result"),
            ("4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 0", "FEN | score | result"),
            ("rnbqkbnr/pppppppp/pppppppp/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1 | 0 | 0.5", "more than 32"),
        ]
        for line, reason in cases:
            with self.subTest(line=line):
                with self.assertRaisesRegex(positions.BadLine, f"line 3: .*{reason}"):
                    positions.parse_lines([good, good, line + "\n"])

    def test_file_size_must_match_its_header(self):
        records = self.convert(["4k3/8/8/8/8/8/8/4K3 w - - 0 1 | 0 | 0.5\n"] * 3)
        path = records.filename
        del records
        with open(path, "ab") as f:
            f.write(b"\0" * 10)
        with self.assertRaisesRegex(ValueError, "header says"):
            positions.load(path)


class NetworkFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(os.path.join(FIXTURES, "fixture.nnue"), "rb") as f:
            cls.data = f.read()
        cls.net = netfile.Network.from_bytes(cls.data)

    def test_header_and_checksum(self):
        self.assertEqual(netfile.fnv1a64(b""), 0xCBF29CE484222325)
        self.assertEqual(netfile.fnv1a64(b"a"), 0xAF63DC4C8601EC8C)
        self.assertEqual(netfile.fnv1a64(b"foobar"), 0x85944171F73967E8)
        self.assertEqual(len(self.data), 56 + 394756)
        fields = struct.unpack_from("<8s8IQQ", self.data)
        self.assertEqual(fields[:9], (b"KESTNNUE", 1, 768, 256, 1, 255, 64, 400, 0))
        self.assertEqual(fields[9], 394756)
        self.assertEqual(fields[10], netfile.fnv1a64(self.data[56:]))

    def test_payload_layout(self):
        # W input-major, then B, V (the side to move's half first), c.
        payload = self.data[56:]
        W = np.frombuffer(payload, "<i2", 768 * 256).reshape(768, 256)
        self.assertEqual(W[5, 7], self.net.W[5, 7])
        self.assertEqual(struct.unpack_from("<h", payload, 2 * (768 * 256 + 3))[0], self.net.B[3])
        self.assertEqual(struct.unpack_from("<h", payload, 2 * (768 * 256 + 256 + 300))[0], self.net.V[300])
        self.assertEqual(struct.unpack_from("<i", payload, len(payload) - 4)[0], self.net.c)

    def test_written_file_reads_back_the_same_integers(self):
        again = netfile.Network.from_bytes(self.net.to_bytes())
        for name in "WBV":
            np.testing.assert_array_equal(getattr(again, name), getattr(self.net, name))
        self.assertEqual(again.c, self.net.c)
        self.assertEqual(self.net.to_bytes(), self.data)

    def test_refused_files(self):
        def changed(offset, packed):
            data = bytearray(self.data)
            data[offset:offset + len(packed)] = packed
            return bytes(data)

        def with_payload(net):
            payload = net.payload()
            header = netfile.HEADER.pack(b"KESTNNUE", 1, 768, 256, 1, 255, 64, 400, 0, len(payload),
                                         netfile.fnv1a64(payload))
            return header + payload

        wide = netfile.Network(self.net.W, self.net.B.copy(), self.net.V, self.net.c)
        wide.B[0] = 32767 - 32 * int(np.abs(wide.W[:, 0]).max()) + 1
        heavy = netfile.Network(self.net.W, self.net.B, np.full(512, 65), self.net.c)
        cases = [
            (changed(0, b"KESTNNUF"), "magic"),
            (changed(8, struct.pack("<I", 2)), "version"),
            (changed(16, struct.pack("<I", 128)), "hidden"),
            (changed(24, struct.pack("<I", 256)), "QA"),
            (changed(32, struct.pack("<I", 100)), "output scale"),
            (self.data[:-1], "payload bytes"),
            (changed(1000, bytes([self.data[1000] ^ 1])), "checksum"),
            (with_payload(wide), "32767"),
            (with_payload(heavy), "2\\^31"),
        ]
        for data, reason in cases:
            with self.subTest(reason=reason):
                with self.assertRaisesRegex(ValueError, reason):
                    netfile.Network.from_bytes(data)


class EngineScore(unittest.TestCase):
    def test_fixture_table(self):
        # The scores the engine must give with the fixture network.
        net = netfile.Network.load(os.path.join(FIXTURES, "fixture.nnue"))
        table = fixture_table()
        self.assertGreater(len(table), 10)
        for fen, score in table:
            with self.subTest(fen=fen):
                self.assertEqual(net.evaluate(fen), score)
                # The integers follow the float network they stand for
                # within the truncations.
                self.assertAlmostEqual(net.evaluate(fen), netfile.float_evaluate(*net.dequantised(), fen),
                                       delta=1.0)

    def test_divisions_truncate_towards_zero(self):
        # One neuron on in both perspectives: a = 100, V = -3 for the side
        # to move. sum = -30000, sum / 255 = -117 (floor: -118),
        # (-117 + c) * 400 / 16320 with c = 0 is -2 (floor: -3); with
        # c = 1000, 883 * 400 / 16320 = 21.
        B = np.zeros(256, dtype=np.int64)
        B[0] = 100
        B[1] = 300   # clipped to 255 ...
        B[2] = -50   # ... and to 0
        V = np.zeros(512, dtype=np.int64)
        V[0] = -3
        V[256 + 2] = 127
        for c, score in ((0, -2), (1000, 21), (-1000, -27)):
            net = netfile.Network(np.zeros((768, 256)), B, V, c)
            self.assertEqual(net.evaluate("4k3/8/8/8/8/8/8/4K3 w - - 0 1"), score)
        # The side to move's accumulator meets the first half of V.
        W = np.zeros((768, 256), dtype=np.int64)
        W[5 * 64 + 4, 1] = 200            # White's king on e1, as White sees it
        V = np.zeros(512, dtype=np.int64)
        V[1] = 10                         # us
        net = netfile.Network(W, np.zeros(256), V, 0)
        self.assertEqual(net.evaluate("3k4/8/8/8/8/8/8/4K3 w - - 0 1"), 200 * 200 * 10 // 255 * 400 // 16320)
        self.assertEqual(net.evaluate("3k4/8/8/8/8/8/8/4K3 b - - 0 1"), 0)


class Trainer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        torch.set_num_threads(2)
        cls.dir = tempfile.mkdtemp()
        text = os.path.join(cls.dir, "data.txt")
        with open(text, "w") as f:
            f.writelines(synth.lines(30000, seed=5))
        cls.data = os.path.join(cls.dir, "data.bin")
        positions.convert([text], cls.data, workers=2, log=io.StringIO())
        cls.model = cls.trained(os.path.join(cls.dir, "a.pt"))
        cls.fens = [fen for fen, _ in fixture_table()]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.dir)

    @classmethod
    def trained(cls, path):
        return train.train([cls.data], path, epochs=8, batch_size=1024, threads=2, seed=3,
                           log=lambda *a: None)

    def test_same_seed_same_network(self):
        again = self.trained(os.path.join(self.dir, "b.pt"))
        for name, tensor in self.model.state_dict().items():
            self.assertTrue(torch.equal(tensor, again.state_dict()[name]), name)
        saved = train.load_model(os.path.join(self.dir, "a.pt"))
        self.assertTrue(torch.equal(saved.ft.weight, self.model.ft.weight))

    def test_model_is_the_documented_network(self):
        # The torch model (bags ordered side to move first, the transposed
        # bags' gradient) against the formula computed directly, and its
        # gradient against autograd's through the plain embedding.
        scores = train.model_scores(self.model, self.fens)
        arrays = self.model.arrays()
        for fen, score in zip(self.fens, scores):
            self.assertAlmostEqual(score, netfile.float_evaluate(*arrays, fen), delta=0.01)

        records = positions.load(self.data)[:512]
        batch = train.Batch(np.asarray(records))
        loss = train.loss_of(self.model, batch, 0.3, 400.0)
        grads = torch.autograd.grad(loss, [self.model.ft.weight, self.model.ft_bias])
        W = self.model.ft.weight.detach().clone().requires_grad_()
        B = self.model.ft_bias.detach().clone().requires_grad_()
        # The model computes with the first layer rounded to 1/255.
        Wr = W + (torch.round(W * 255) / 255 - W).detach()
        Br = B + (torch.round(B * 255) / 255 - B).detach()
        acc = torch.nn.functional.embedding_bag(batch.inputs, Wr, batch.offsets, mode="sum") + Br
        act = torch.clamp(acc, 0, 1) ** 2
        us, them = act.chunk(2)
        V = torch.from_numpy(arrays[2]).float()
        out = torch.cat([us, them], 1) @ V.unsqueeze(1) + arrays[3]
        target = 0.3 * batch.result + 0.7 * torch.sigmoid(batch.score / 400)
        plain = torch.nn.functional.mse_loss(torch.sigmoid(out.squeeze(1)), target)
        expected = torch.autograd.grad(plain, [W, B])
        self.assertAlmostEqual(loss.item(), plain.item(), places=6)
        for got, want in zip(grads, expected):
            torch.testing.assert_close(got, want, rtol=1e-4, atol=1e-7)

    def test_learns_the_side_to_move_view(self):
        # White a queen up is good for White to move and bad for Black to
        # move; the scores come from White's side in the data.
        white_up, black_up = train.model_scores(self.model, ["3qk3/8/8/8/8/8/8/3QK2Q w - - 0 1",
                                                             "3qk3/8/8/8/8/8/8/3QK2Q b - - 0 1"])
        self.assertGreater(white_up, 300)
        self.assertLess(black_up, -300)

    def test_weights_stay_within_the_engine_bounds(self):
        W, B, V, c = self.model.arrays()
        self.assertLessEqual(np.abs(W).max(), train.FIRST_LAYER_CLIP + 1e-6)
        self.assertLessEqual(np.abs(B).max(), train.FIRST_LAYER_CLIP + 1e-6)
        self.assertLessEqual(np.abs(V).max(), netfile.V_CLIP + 1e-6)
        self.assertEqual(netfile.quantise(W, B, V, c).problems(), [])

    def test_quantised_score_follows_the_float_model(self):
        net = netfile.quantise(*self.model.arrays())
        net = netfile.Network.from_bytes(net.to_bytes())
        for fen, score in zip(self.fens, train.model_scores(self.model, self.fens)):
            with self.subTest(fen=fen):
                # The model computes with the rounded weights: only the truncations
                # of the integer arithmetic remain.
                self.assertAlmostEqual(net.evaluate(fen), score, delta=1.1)


class Quantise(unittest.TestCase):
    def test_out_of_bounds_networks_are_brought_inside_and_said(self):
        rng = np.random.default_rng(1)
        W = rng.uniform(-1, 1, (768, 256))
        W[3, 9] = 5.0                          # 32 * 1275 > 32767
        B = rng.uniform(-1, 1, 256)
        V = rng.uniform(1.5, 1.98, 512)        # sum |V| * 64 * 255^2 > 2^31
        V[7] = 2.5                             # 160 > 127
        said = []
        net = netfile.quantise(W, B, V, 0.1, log=said.append)
        self.assertEqual(net.problems(), [])
        self.assertEqual(len(said), 3, said)
        self.assertEqual(net.W[4, 9], round(W[4, 9] * 255))
        self.assertEqual(net.W[3, 9], (32767 - abs(net.B[9])) // 32)
        # Scaled down as a whole: the order of the weights is kept.
        self.assertLess(net.output_bound(), 2 ** 31)
        self.assertGreater(net.output_bound(), 0.99 * 2 ** 31)
        clipped = np.clip(np.rint(V * 64), -127, 127)
        self.assertTrue((np.diff(net.V[np.argsort(clipped, kind="stable")]) >= 0).all())

    def test_rounds_to_nearest(self):
        W = np.zeros((768, 256))
        W[0, 0], W[0, 1], W[0, 2] = 0.7 / 255, -0.7 / 255, 0.3 / 255
        net = netfile.quantise(W, np.full(256, 10.4 / 255), np.full(512, -1.6 / 64), -2.6 / (255 * 64))
        self.assertEqual(list(net.W[0, :3]), [1, -1, 0])
        self.assertEqual((net.B[0], net.V[0], net.c), (10, -2, -3))


if __name__ == "__main__":
    unittest.main()
