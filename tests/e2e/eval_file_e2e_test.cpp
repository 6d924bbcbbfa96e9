// The EvalFile option through the engine's pipes, in both protocols: a file
// is loaded and searched with, a refused one is named with its reason and
// the network in use is kept, the built-in network's name brings it back.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/engine_process.h"
#include "nnue/builtin_network.h"
#include "nnue/network_fixtures.h"

namespace kestrova::testing {
namespace {

// A network that scores every position 250 centipawns for the side to move:
// no output weights, a bias of 250 * QA * QB / 400. A search of depth 1
// then scores -250 (each reply is worth 250 to the other side).
std::vector<unsigned char> flatNetworkBytes() {
    auto net = nnue::randomNetwork(41);
    for (std::int16_t& v : net->outputWeights) v = 0;
    net->outputBias = 250 * nnue::QA * nnue::QB / nnue::OUTPUT_SCALE;
    return nnue::networkBytes(*net);
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The lines that begin with one of the prefixes, in order.
std::vector<std::string> linesBeginning(const std::string& text, const std::vector<std::string>& prefixes) {
    std::vector<std::string> found;
    for (const std::string& line : linesOf(text)) {
        for (const std::string& prefix : prefixes) {
            if (startsWith(line, prefix)) {
                found.push_back(line);
                break;
            }
        }
    }
    return found;
}

struct Files {
    TempFile flat{"e2e-flat.nnue", flatNetworkBytes()};
    TempFile damaged{"e2e-damaged.nnue", [] {
                         std::vector<unsigned char> bytes = networkFileBytes(42);
                         bytes[1000] ^= 4;
                         return bytes;
                     }()};
    const std::string builtIn = nnue::builtInNetworkName;
};

// Sends a line and returns the replies up to the one that begins with prefix.
std::vector<std::string> ask(EngineProcess& engine, const std::string& line, const std::string& prefix) {
    EXPECT_TRUE(engine.send(line));
    return engine.readUntil(prefix, 30000 * SLOWDOWN);
}

TEST(EvalFile, UciLoadsSearchesWithAndKeepsTheNetworkOnARefusal) {
    const Files f;
    const std::string missing = "/nonexistent/kestrova.nnue";
    EngineProcess engine;
    const std::vector<std::string> hello = ask(engine, "uci", "uciok");
    EXPECT_NE(std::find(hello.begin(), hello.end(), "option name EvalFile type string default " + f.builtIn),
              hello.end());
    ASSERT_TRUE(engine.send("setoption name Search value strong"));
    // The search's score, up to its node count.
    auto searched = [&] {
        const std::vector<std::string> lines = ask(engine, "go depth 1", "bestmove");
        for (const std::string& line : lines) {
            if (startsWith(line, "info depth 1 ")) return line.substr(0, line.find(" nodes"));
        }
        return std::string("no line of depth 1");
    };
    const std::string setFile = "setoption name EvalFile value ";

    EXPECT_EQ(ask(engine, setFile + f.flat.path(), "info string").back(),
              "info string EvalFile " + f.flat.path() + " loaded");
    EXPECT_EQ(ask(engine, "eval", "NNUE"),
              (std::vector<std::string>{"Network: " + f.flat.path(), "NNUE evaluation: 250 (White to move)"}));
    EXPECT_EQ(searched(), "info depth 1 seldepth 1 score cp -250");

    // Refused: the reason, and the network in use stays.
    EXPECT_EQ(ask(engine, setFile + f.damaged.path(), "info string").back(),
              "info string EvalFile " + f.damaged.path() +
                  " refused: checksum mismatch (the payload is damaged); keeping " + f.flat.path());
    EXPECT_EQ(ask(engine, setFile + missing, "info string").back(),
              "info string EvalFile " + missing + " refused: cannot open it (No such file or directory); keeping " +
                  f.flat.path());
    EXPECT_EQ(ask(engine, "eval", "NNUE"),
              (std::vector<std::string>{"Network: " + f.flat.path(), "NNUE evaluation: 250 (White to move)"}));
    EXPECT_EQ(searched(), "info depth 1 seldepth 1 score cp -250");

    // The built-in network by its name, by "<default>" and by no value.
    for (const std::string& name : {f.builtIn, std::string("<default>"), std::string()}) {
        SCOPED_TRACE(name);
        ask(engine, setFile + f.flat.path(), "info string");
        const std::string line = name.empty() ? "setoption name EvalFile" : setFile + name;
        EXPECT_EQ(ask(engine, line, "info string").back(), "info string EvalFile " + f.builtIn + " (built in) in use");
        EXPECT_EQ(ask(engine, "eval", "NNUE").front(), "Network: " + f.builtIn);
        EXPECT_NE(searched(), "info depth 1 seldepth 1 score cp -250");
    }

    // Under the classic search, its own evaluation, whatever the network.
    ASSERT_TRUE(engine.send("setoption name Search value classic"));
    const std::vector<std::string> classic = ask(engine, "eval", "Total:");
    EXPECT_EQ(classic.back(), "Total: 0 (White to move)");
    for (const std::string& line : classic) EXPECT_FALSE(startsWith(line, "Network:")) << line;
    // Limited strength plays the strong search, network and all.
    ASSERT_TRUE(engine.send("setoption name UCI_LimitStrength value true"));
    EXPECT_EQ(ask(engine, "eval", "NNUE").front(), "Network: " + f.builtIn);
    ASSERT_TRUE(engine.send("quit"));
}

TEST(EvalFile, XboardOffersTheOptionLoadsAndTellsTheUserOfARefusal) {
    const Files f;
    EngineProcess engine;
    const auto out = engine.exchange(
        "xboard\n"
        "protover 2\n"
        "option Search=strong\n"
        "option EvalFile=" + f.flat.path() + "\n"
        "eval\n"
        "option EvalFile=" + f.damaged.path() + "\n"
        "eval\n"
        "option EvalFile=" + f.builtIn + "\n"
        "eval\n"
        "quit\n",
        30000 * SLOWDOWN);
    ASSERT_TRUE(out);
    EXPECT_NE(out->find("option=\"EvalFile -file " + f.builtIn + "\""), std::string::npos) << *out;
    const std::vector<std::string> expected = {
        "Network: " + f.flat.path(),
        "NNUE evaluation: 250 (White to move)",
        "tellusererror EvalFile " + f.damaged.path() +
            " refused: checksum mismatch (the payload is damaged); keeping " + f.flat.path(),
        "Network: " + f.flat.path(),
        "NNUE evaluation: 250 (White to move)",
        "Network: " + f.builtIn,
    };
    std::vector<std::string> seen = linesBeginning(*out, {"tellusererror", "Network:", "NNUE evaluation:"});
    ASSERT_EQ(seen.size(), expected.size() + 1) << *out;
    seen.pop_back();
    EXPECT_EQ(seen, expected) << *out;
}

}  // namespace
}  // namespace kestrova::testing
