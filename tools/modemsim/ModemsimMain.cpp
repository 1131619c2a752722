// modemsim: a dial-up modem on a pseudo-terminal with a recorder behind its line, for trying the
// modem way by hand and for the tests that run it as a child process. Prints the modem's device
// on its first line; name it for a port in the settings ("Communication\Ports", "COM1"), then
// connect. Serves until SIGINT or SIGTERM.
//
//   modemsim [--guard MS] [--dial NUMBER=DELAY_MS:CODE]... [--drop-after K] [--node N]
//     --guard       silence around "+++" (default 1000 ms)
//     --dial        the script of a number: after DELAY_MS the result CODE, or "none" for silence
//                   (numbers without a script connect at once at 9600 Bd)
//     --drop-after  the line drops after K relayed requests
//     --node        the recorder answers only frames for this node

#include "tools/modemsim/ModemSim.h"
#include "tools/recsim/RecorderSim.h"
#include "tools/recsim/SimProgram.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: modemsim [--guard MS] [--dial NUMBER=DELAY_MS:CODE]... "
                         "[--drop-after K] [--node N]\n");
    return 2;
}

bool ToInt(const std::string& text, long* value) {
    char* end = nullptr;
    *value = std::strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == 0;
}

// NUMBER=DELAY_MS:CODE
bool AddScript(modemsim::ModemSim& modem, const std::string& text) {
    const size_t eq = text.find('=');
    const size_t colon = text.find(':', eq == std::string::npos ? 0 : eq);
    if (eq == std::string::npos || colon == std::string::npos) return false;
    long delay = 0, code = 0;
    if (!ToInt(text.substr(eq + 1, colon - eq - 1), &delay) || delay < 0) return false;
    const std::string codeText = text.substr(colon + 1);
    if (codeText == "none")
        code = modemsim::kSilence;
    else if (!ToInt(codeText, &code) || code < 0 || code > 255)
        return false;
    modem.SetScript(text.substr(0, eq), {static_cast<unsigned>(delay), static_cast<int>(code)});
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const sigset_t stop = recsim::BlockStopSignals();
    try {
        recsim::RecorderSim recorder;
        recorder.SetIdentification(recsim::kProgramIdentification);
        modemsim::ModemSim modem(recorder.SlavePath());
        for (int i = 1; i < argc; i += 2) {
            const std::string arg = argv[i];
            if (i + 1 >= argc) return Usage();
            const std::string value = argv[i + 1];
            long number = 0;
            if (arg == "--guard" && ToInt(value, &number) && number >= 0) {
                modem.SetGuardTime(static_cast<unsigned>(number));
            } else if (arg == "--dial") {
                if (!AddScript(modem, value)) return Usage();
            } else if (arg == "--drop-after" && ToInt(value, &number)) {
                modem.DropLineAfter(static_cast<int>(number));
            } else if (arg == "--node" && ToInt(value, &number)) {
                recorder.SetNode(static_cast<int>(number));
            } else {
                return Usage();
            }
        }
        recorder.Start();
        modem.Start();
        recsim::ServeUntilStopped(modem.SlavePath(), stop);
        modem.Stop();
        recorder.Stop();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "modemsim: %s\n", e.what());
        return 1;
    }
    return 0;
}
