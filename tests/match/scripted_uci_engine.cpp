// A UCI engine for the match tests that plays a script instead of thinking.
// Each argument answers one "go", in order:
//   MOVE[@CP][/MS]  after MS milliseconds, "info ... score cp CP" if given,
//                   then "bestmove MOVE"
//   exit            exits without a reply
//   hang            never replies (reads on until the end of input)
// "ucinewgame" starts the script again. With --log=FILE first, every line
// received is appended to FILE. When the script runs out the engine exits.

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string> script(argv + 1, argv + argc);
    std::ofstream log;
    if (!script.empty() && script.front().starts_with("--log=")) {
        log.open(script.front().substr(6), std::ios::app);
        script.erase(script.begin());
    }
    std::size_t next = 0;
    std::string line;
    while (std::getline(std::cin, line)) {
        if (log.is_open()) log << line << std::endl;
        if (line == "uci") {
            std::cout << "id name Scripted\nuciok" << std::endl;
        } else if (line == "isready") {
            std::cout << "readyok" << std::endl;
        } else if (line == "ucinewgame") {
            next = 0;
        } else if (line == "quit") {
            return 0;
        } else if (line.starts_with("go")) {
            if (next >= script.size() || script[next] == "exit") return 1;
            std::string step = script[next++];
            if (step == "hang") {
                while (std::getline(std::cin, line)) {
                }
                return 0;
            }
            const std::size_t slash = step.find('/');
            if (slash != std::string::npos) {
                std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(step.c_str() + slash + 1)));
                step.resize(slash);
            }
            const std::size_t at = step.find('@');
            if (at != std::string::npos) {
                std::cout << "info depth 1 score cp " << step.substr(at + 1) << " pv " << step.substr(0, at) << "\n";
                step.resize(at);
            }
            std::cout << "bestmove " << step << std::endl;
        }
    }
    return 0;
}
