#!/usr/bin/python3
"""Makes the strong search's network: convert data, train, export, evaluate.

    nnue.py convert data.txt [more.txt ...] -o data.bin
    nnue.py train data.bin -o model.pt [--epochs 10 --threads N --seed 1 ...]
    nnue.py export model.pt [--out-dir nets | -o FILE]
    nnue.py eval NET.nnue FEN [FEN ...]
    nnue.py synth COUNT -o lines.txt [--seed 1]

`train` and `export` need torch (Debian's python3-torch: run this with
/usr/bin/python3); the others need numpy only.
"""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import netfile  # noqa: E402
import positions  # noqa: E402


def cmd_convert(args):
    positions.convert(args.text, args.output, workers=args.workers)


def cmd_train(args):
    import train
    train.train(args.data, args.output, epochs=args.epochs, batch_size=args.batch, lr=args.lr,
                final_lr_ratio=args.final_lr_ratio, weight_decay=args.weight_decay, lam=args.lam,
                scale=args.scale, validation=args.validation,
                max_score=None if args.keep_mates else args.max_score, threads=args.threads,
                seed=args.seed, max_steps=args.max_steps, first_layer_clip=args.first_layer_clip)


def cmd_export(args):
    import train
    model = train.load_model(args.model)
    net = netfile.quantise(*model.arrays(), log=lambda text: print(f"warning: {text}", file=sys.stderr))
    if args.out_dir:
        os.makedirs(args.out_dir, exist_ok=True)
    path = netfile.write(net, out_dir=args.out_dir, out_path=args.output)
    print(f"accumulator bound {net.accumulator_bound()} (<= 32767),"
          f" output bound {net.output_bound()} (< 2^31)", file=sys.stderr)
    print(path)


def cmd_eval(args):
    net = netfile.Network.load(args.net)
    for fen in args.fen:
        print(f"{net.evaluate(fen)} {fen}")


def cmd_synth(args):
    import synth
    with open(args.output, "w") as f:
        f.writelines(synth.lines(args.count, args.seed))


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)

    p = sub.add_parser("convert", help="data text (FEN | score | result) to a data file")
    p.add_argument("text", nargs="+")
    p.add_argument("-o", "--output", required=True)
    p.add_argument("--workers", type=int, default=None, help="processes (default: all cores)")
    p.set_defaults(run=cmd_convert)

    p = sub.add_parser("train", help="train a network on data files")
    p.add_argument("data", nargs="+")
    p.add_argument("-o", "--output", required=True, help="the model, saved after every epoch")
    p.add_argument("--epochs", type=int, default=10)
    p.add_argument("--batch", type=int, default=16384)
    p.add_argument("--lr", type=float, default=1e-3)
    p.add_argument("--final-lr-ratio", type=float, default=0.01,
                   help="the cosine schedule's last rate as a share of --lr")
    p.add_argument("--weight-decay", type=float, default=0.01)
    p.add_argument("--lam", type=float, default=0.3, help="the result's share of the target")
    p.add_argument("--scale", type=float, default=400.0,
                   help="centipawns of the sigmoid's unit: prediction sigmoid(cp / scale)")
    p.add_argument("--validation", type=float, default=0.01, help="share of positions held out")
    p.add_argument("--max-score", type=int, default=10000, help="drop positions scored beyond this")
    p.add_argument("--keep-mates", action="store_true", help="keep every score")
    p.add_argument("--first-layer-clip", type=float, default=1.98)
    p.add_argument("--threads", type=int, default=None,
                   help="torch's threads (default: 4, or the cores if fewer)")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--max-steps", type=int, default=None, help="stop after this many steps")
    p.set_defaults(run=cmd_train)

    p = sub.add_parser("export", help="quantise a model into a network file")
    p.add_argument("model")
    group = p.add_mutually_exclusive_group()
    group.add_argument("--out-dir", default=None, help="write kestrova-<sha256>.nnue here (default .)")
    group.add_argument("-o", "--output", default=None, help="write this file instead")
    p.set_defaults(run=cmd_export)

    p = sub.add_parser("eval", help="the engine's score of FENs, centipawns for the side to move")
    p.add_argument("net")
    p.add_argument("fen", nargs="+")
    p.set_defaults(run=cmd_eval)

    p = sub.add_parser("synth", help="random positions with a made-up score, as data text")
    p.add_argument("count", type=int)
    p.add_argument("-o", "--output", required=True)
    p.add_argument("--seed", type=int, default=1)
    p.set_defaults(run=cmd_synth)

    args = parser.parse_args(argv)
    try:
        args.run(args)
    except (ValueError, OSError) as e:
        sys.exit(f"nnue.py {args.command}: {e}")


if __name__ == "__main__":
    main()
