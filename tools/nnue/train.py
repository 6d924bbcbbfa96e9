"""The network in float and its training (torch)."""

import math
import os
import sys
import threading
import time
from queue import Queue

import numpy as np
import torch
import torch.nn.functional as F

import netfile
from positions import BLACK_VIEW, INPUTS, load

HIDDEN = netfile.HIDDEN
# The first layer's weights and biases stay within this, so that no
# accumulator of 32 men can leave int16 once quantised (doc/network.md).
FIRST_LAYER_CLIP = 1.98


class FirstLayer(torch.autograd.Function):
    """Both perspectives' accumulators through the squared clipped ReLU.

    The bags list each position's inputs, the side to move's bags first. The
    gradient of W gathers, for each input, the rows of the bags that hold it:
    the same sum the forward pass does, over the transposed bags, which is
    several times faster here than the embedding's own backward pass."""

    @staticmethod
    def forward(ctx, W, B, inputs, offsets, t_rows, t_offsets):
        acc = F.embedding_bag(inputs, W, offsets, mode="sum").add_(B)
        saturated = acc > 1.0
        y = acc.clamp_(0.0, 1.0)
        activation = y * y
        slope = y.mul_(2.0).masked_fill_(saturated, 0.0)
        ctx.save_for_backward(slope, t_rows, t_offsets)
        return activation

    @staticmethod
    def backward(ctx, grad):
        slope, t_rows, t_offsets = ctx.saved_tensors
        grad_acc = grad * slope
        grad_W = F.embedding_bag(t_rows, grad_acc, t_offsets, mode="sum")
        return grad_W, grad_acc.sum(0), None, None, None, None


class Net(torch.nn.Module):
    """(768 -> 256) x 2 perspectives -> 1; the output times 400 is centipawns."""

    def __init__(self):
        super().__init__()
        self.ft = torch.nn.EmbeddingBag(INPUTS, HIDDEN, mode="sum")
        self.ft_bias = torch.nn.Parameter(torch.zeros(HIDDEN))
        self.out = torch.nn.Linear(2 * HIDDEN, 1)
        with torch.no_grad():
            self.ft.weight.normal_(0.0, 0.05)
            self.ft_bias.fill_(0.1)
            self.out.weight.uniform_(-0.05, 0.05)
            self.out.bias.zero_()

    def forward(self, batch):
        """The outputs of a Batch."""
        W, B, V, c = self.effective()
        activation = FirstLayer.apply(W, B, batch.inputs, batch.offsets, batch.t_rows, batch.t_offsets)
        # (us, them) x positions x 256 against the two halves of V.
        halves = activation.view(2, -1, HIDDEN)
        return torch.bmm(halves, V.view(2, HIDDEN, 1)).sum(0).squeeze(1) + c

    def effective(self):
        """W, B, V and c as the engine will have them, on the grids of
        1/QA, 1/QB and 1/(QA * QB): the model computes with the rounded
        weights and the gradient passes straight through the rounding to the
        float ones. A step of 1/64 is a large share of a typical output
        weight; computing with it keeps the engine's scores those of the
        model trained."""
        def rounded(x, q):
            return x + (torch.round(x * q) / q - x).detach()
        qa, qb = netfile.QA, netfile.QB
        return (rounded(self.ft.weight, qa), rounded(self.ft_bias, qa),
                rounded(self.out.weight, qb), rounded(self.out.bias, qa * qb))

    @torch.no_grad()
    def clip(self, first_layer=FIRST_LAYER_CLIP):
        self.ft.weight.clamp_(-first_layer, first_layer)
        self.ft_bias.clamp_(-first_layer, first_layer)
        V = self.out.weight
        V.clamp_(-netfile.V_CLIP, netfile.V_CLIP)
        # QA * QA * sum |V| must stay below 2^31 once quantised.
        limit = 0.99 * (netfile.INT32_LIMIT / (netfile.QA * netfile.QA)) / netfile.QB
        total = V.abs().sum()
        if total > limit:
            V.mul_(limit / total)

    @torch.no_grad()
    def arrays(self):
        """The network the model computes: W (768, 256), B, V (512), c as
        float64 numpy arrays."""
        W, B, V, c = (x.double().numpy() for x in self.effective())
        return W, B, V.reshape(-1), float(c[0])


class Batch:
    """A batch's bags (the side to move's of every position, then the
    other side's), the transposed bags, and the score and result from the
    side to move's view."""

    def __init__(self, records):
        feat = records["feat"].astype(np.int64)
        present = feat >= 0
        counts = present.sum(axis=1)
        white = feat[present]
        black = BLACK_VIEW[white]
        black_to_move = np.repeat(records["stm"] == 1, counts)
        us = np.where(black_to_move, black, white)
        them = np.where(black_to_move, white, black)
        inputs = np.concatenate([us, them])
        n = len(records)
        offsets = np.zeros(2 * n, dtype=np.int64)
        offsets[1:] = np.cumsum(np.concatenate([counts, counts]))[:-1]
        bag = np.repeat(np.arange(2 * n, dtype=np.int64), np.concatenate([counts, counts]))
        order = np.argsort(inputs, kind="stable")
        t_offsets = np.zeros(INPUTS, dtype=np.int64)
        t_offsets[1:] = np.cumsum(np.bincount(inputs, minlength=INPUTS))[:-1]
        stm_black = records["stm"] == 1
        score = records["score"].astype(np.float32)
        result = records["result"].astype(np.float32) / 2
        self.inputs = torch.from_numpy(inputs)
        self.offsets = torch.from_numpy(offsets)
        self.t_rows = torch.from_numpy(bag[order])
        self.t_offsets = torch.from_numpy(t_offsets)
        self.score = torch.from_numpy(np.where(stm_black, -score, score))
        self.result = torch.from_numpy(np.where(stm_black, 1 - result, result))
        self.size = n


def loss_of(model, batch, lam, scale):
    out = model(batch)
    target = lam * batch.result + (1 - lam) * torch.sigmoid(batch.score / scale)
    prediction = torch.sigmoid(out * netfile.OUTPUT_SCALE / scale)
    return F.mse_loss(prediction, target)


def select(records, max_score):
    """Indices of the records kept for training."""
    keep = np.ones(len(records), dtype=bool)
    if max_score is not None:
        keep &= np.abs(records["score"].astype(np.int32)) <= max_score
    return np.flatnonzero(keep)


def default_threads():
    """At most 4: a step is bound by memory, not arithmetic, and more
    threads have only made it slower here (README.md)."""
    return min(4, os.cpu_count() or 1)


def train(data_paths, out_path, epochs=10, batch_size=16384, lr=1e-3, final_lr_ratio=0.01,
          weight_decay=0.01, lam=0.3, scale=400.0, validation=0.01, max_score=10000,
          threads=None, seed=1, max_steps=None, first_layer_clip=FIRST_LAYER_CLIP, log=None):
    """Trains a network on data files; saves the model to out_path after every
    epoch and returns it. The same seed, data and thread count give the same
    network."""
    log = log or (lambda text: print(text, flush=True))
    torch.set_num_threads(threads or default_threads())
    torch.manual_seed(seed)
    rng = np.random.default_rng(seed)
    started = time.time()

    parts = [np.array(load(p)) for p in data_paths]
    records = parts[0] if len(parts) == 1 else np.concatenate(parts)
    kept = select(records, max_score)
    rule = "every score" if max_score is None else f"|score| <= {max_score}"
    log(f"{len(records)} positions read, {len(kept)} kept ({rule}), {time.time() - started:.1f} s")
    kept = rng.permutation(kept)
    n_val = int(round(len(kept) * validation))
    if validation > 0 and len(kept) > 1:
        n_val = max(1, min(n_val, len(kept) - 1))
    val_index, train_index = np.sort(kept[:n_val]), kept[n_val:]
    if len(train_index) == 0:
        raise ValueError("no positions to train on")

    model = Net()
    model.clip(first_layer_clip)
    optimiser = torch.optim.AdamW(model.parameters(), lr=lr, weight_decay=weight_decay)
    steps_per_epoch = math.ceil(len(train_index) / batch_size)
    total_steps = steps_per_epoch * epochs
    if max_steps is not None:
        total_steps = min(total_steps, max_steps)
    final_lr = lr * final_lr_ratio
    log(f"{len(train_index)} training and {len(val_index)} validation positions, {epochs} epochs"
        f" of {steps_per_epoch} steps, batch {batch_size}, {torch.get_num_threads()} threads")

    step = 0
    for epoch in range(1, epochs + 1):
        if step >= total_steps:
            break
        epoch_start = time.time()
        order = rng.permutation(train_index)
        total_loss, seen = 0.0, 0
        model.train()
        epoch_steps = min(steps_per_epoch, total_steps - step)
        slices = [np.sort(order[i * batch_size:(i + 1) * batch_size]) for i in range(epoch_steps)]
        for batch in prefetched(records, slices):
            rate = final_lr + 0.5 * (lr - final_lr) * (1 + math.cos(math.pi * step / total_steps))
            for group in optimiser.param_groups:
                group["lr"] = rate
            loss = loss_of(model, batch, lam, scale)
            optimiser.zero_grad(set_to_none=True)
            loss.backward()
            optimiser.step()
            model.clip(first_layer_clip)
            step += 1
            total_loss += loss.item() * batch.size
            seen += batch.size
        seconds = time.time() - epoch_start
        val_loss = validation_loss(model, records, val_index, batch_size, lam, scale)
        val_text = f"{val_loss:.6f}" if val_loss is not None else "-"
        log(f"epoch {epoch}: train loss {total_loss / max(seen, 1):.6f}, validation loss {val_text},"
            f" lr {rate:.2e}, {seen / seconds:.0f} positions/s, {time.time() - started:.0f} s")
        save(model, out_path, epoch=epoch, step=step)
    log(f"done: {step} steps in {time.time() - started:.1f} s; model in {out_path}")
    return model


def prefetched(records, slices, ahead=3):
    """The batches of the records at each slice of indices, made on a
    thread of their own while the model trains on the ones before."""
    queue = Queue(maxsize=ahead)

    def make():
        for index in slices:
            queue.put(Batch(records[index]))
        queue.put(None)

    worker = threading.Thread(target=make, daemon=True)
    worker.start()
    while (batch := queue.get()) is not None:
        yield batch
    worker.join()


@torch.no_grad()
def validation_loss(model, records, index, batch_size, lam, scale):
    if len(index) == 0:
        return None
    model.eval()
    total = 0.0
    for start in range(0, len(index), batch_size):
        part = index[start:start + batch_size]
        total += loss_of(model, Batch(records[part]), lam, scale).item() * len(part)
    return total / len(index)


def save(model, path, **info):
    tmp = path + ".part"
    torch.save({"model": model.state_dict(), **info}, tmp)
    os.replace(tmp, path)


def load_model(path):
    checkpoint = torch.load(path, map_location="cpu")
    model = Net()
    model.load_state_dict(checkpoint["model"])
    return model


@torch.no_grad()
def model_scores(model, fens):
    """The float model's scores, centipawns for the side to move."""
    from positions import parse_lines
    records = parse_lines([f"{fen} | 0 | 0.5" for fen in fens])
    model.eval()
    return (model(Batch(records)) * netfile.OUTPUT_SCALE).tolist()


if __name__ == "__main__":
    sys.exit("run tools/nnue/nnue.py train")
