// jetaudio_host: a stand-in for the jetAudio player. It loads the plug-in DLL, creates the
// plug-in through JPluginCreate and plays a 16-bit WAV file through it by slot position only,
// writing the rendered samples as a 16-bit WAV file.
//
//   jetaudio_host [--dll <path>] [--set <number>=<value>]... [--partial-tail]
//                 [--report <file>] <input.wav> <output.wav>
//   jetaudio_host [--dll <path>] --page [--screenshot <file.png>]
//   jetaudio_host --help
//
//   --dll           the plug-in (default: corvane_headphones.dll beside this program)
//   --set           setParameter(number, value) before the format is set, e.g. --set 201=60
//   --partial-tail  hand every block over with a partial frame after it and check that it
//                   stays untouched
//   --report        write what the plug-in said (information texts, parameters 200 and 201
//                   at start and end) as key=value lines
//   --page          open the plug-in's property page (through the tray manager it starts)
//                   and wait until it is closed; no files
//   --screenshot    with --page: write the open page to a PNG file and close it
//
// Exit status: 0 rendered, 1 a check or the plug-in failed, 2 wrong usage or unreadable files.

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/jetaudio_host/host_render.h"
#include "tools/jetaudio_host/jetaudio_client.h"
#include "tools/jetaudio_host/property_page_session.h"
#include "tools/jetaudio_host/wav_file.h"
#include "tools/common/beside_this_program.h"

namespace {

using namespace corvane::jetaudio_host;

constexpr const char* kUsage =
    "Usage: jetaudio_host [--dll PATH] [--set N=V]... [--partial-tail] [--report FILE]\n"
    "                     INPUT.wav OUTPUT.wav\n"
    "       jetaudio_host [--dll PATH] --page [--screenshot FILE.png]\n"
    "\n"
    "Stands in for the jetAudio player: loads the plug-in DLL, creates the plug-in through\n"
    "JPluginCreate and plays a 16-bit PCM WAV file through it in player-sized blocks, calling\n"
    "its table by slot position only, then writes the result as a 16-bit WAV file. The\n"
    "plug-in keeps its settings in the registry between runs, as in the player.\n"
    "\n"
    "  --dll PATH      the plug-in (default: corvane_headphones.dll beside this program)\n"
    "  --set N=V       setParameter(N, V) before the format is set, e.g. --set 201=60\n"
    "  --partial-tail  hand every block over with a partial frame after it and check that\n"
    "                  it stays untouched\n"
    "  --report FILE   write what the plug-in said (information texts, parameters 200 and\n"
    "                  201 at start and end) as key=value lines\n"
    "  --page          instead of playing a file: open the plug-in's property page\n"
    "                  (through the tray manager veduvuvu.exe, which the plug-in starts\n"
    "                  beside itself) and wait until it is closed; a manager that had\n"
    "                  to be started for it is ended again\n"
    "  --screenshot FILE.png  with --page: write the open page as the screen shows it\n"
    "                  to FILE.png and close it\n"
    "  -h, --help      show this help and exit\n"
    "\n"
    "Exit status: 0 rendered, 1 a check or the plug-in failed, 2 wrong usage or unreadable\n"
    "files.\n";

int usage(const char* why) {
    std::fprintf(stderr,
                 "jetaudio_host: %s\nusage: jetaudio_host [--dll <path>] [--set <n>=<v>]... "
                 "[--partial-tail] [--report <file>] <input.wav> <output.wav>\n"
                 "       jetaudio_host [--dll <path>] --page [--screenshot <file.png>]\n",
                 why);
    return 2;
}

bool parseSetting(const std::string& text, std::pair<int32_t, int32_t>* setting) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size()) return false;
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + equals) return false;
    const long value = std::strtol(text.c_str() + equals + 1, &end, 10);
    if (*end != '\0') return false;
    *setting = {static_cast<int32_t>(number), static_cast<int32_t>(value)};
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dll = corvane::besideThisProgram(corvane::kPluginDllName);
    std::string reportPath, input, output;
    RenderOptions options;
    bool page = false;
    std::string screenshot;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--dll" && i + 1 < argc) {
            dll = argv[++i];
        } else if (arg == "--set" && i + 1 < argc) {
            std::pair<int32_t, int32_t> setting;
            if (!parseSetting(argv[++i], &setting)) return usage("--set wants <number>=<value>");
            options.parameters.push_back(setting);
        } else if (arg == "--partial-tail") {
            options.partialTail = true;
        } else if (arg == "--page") {
            page = true;
        } else if (arg == "--screenshot" && i + 1 < argc) {
            screenshot = argv[++i];
        } else if (arg == "--report" && i + 1 < argc) {
            reportPath = argv[++i];
        } else if (!arg.empty() && arg[0] == '-') {
            return usage(("unknown option " + arg).c_str());
        } else if (input.empty()) {
            input = arg;
        } else if (output.empty()) {
            output = arg;
        } else {
            return usage("too many files");
        }
    }
    if (page) {
        if (!input.empty()) return usage("--page takes no files");
        JetAudioClient client;
        std::string error;
        if (!client.load(dll, &error)) {
            std::fprintf(stderr, "jetaudio_host: %s\n", error.c_str());
            return 1;
        }
        return showPropertyPage(client, screenshot);
    }
    if (!screenshot.empty()) return usage("--screenshot goes with --page");
    if (output.empty()) return usage("an input and an output file are needed");

    std::string error;
    WavFile wav;
    if (!readWav(input, &wav, &error)) {
        std::fprintf(stderr, "jetaudio_host: %s\n", error.c_str());
        return 2;
    }
    JetAudioClient client;
    if (!client.load(dll, &error)) {
        std::fprintf(stderr, "jetaudio_host: %s\n", error.c_str());
        return 1;
    }
    RenderReport report;
    const bool rendered = renderThroughPlugin(client, wav, options, &report);
    if (!reportPath.empty()) {
        const std::string text = formatReport(report);
        std::FILE* file = std::fopen(reportPath.c_str(), "wb");
        if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
            std::fprintf(stderr, "jetaudio_host: cannot write %s\n", reportPath.c_str());
            if (file) std::fclose(file);
            return 2;
        }
        std::fclose(file);
    }
    if (!rendered) {
        std::fprintf(stderr, "jetaudio_host: %s\n", report.failure.c_str());
        return 1;
    }
    if (!writeWav(output, wav, &error)) {
        std::fprintf(stderr, "jetaudio_host: %s\n", error.c_str());
        return 2;
    }
    const uint32_t frameBytes = wav.blockAlign();
    std::printf("jetaudio_host: rendered %u frames (%u Hz, %u channels) of %s through %s in %d "
                "blocks into %s\n",
                static_cast<unsigned>(frameBytes > 0 ? wav.data.size() / frameBytes : 0),
                static_cast<unsigned>(wav.sampleRate), static_cast<unsigned>(wav.channels),
                input.c_str(), dll.c_str(), static_cast<int>(report.blocks), output.c_str());
    return 0;
}
