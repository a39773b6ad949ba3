// The program's entry; everything else lives in run(), which tests also call.
#include <cstring>

#include "commands.h"
#include "provider_probe.h"

int main(int argc, char** argv) {
    // sdtool providers starts sdtool again to try one provider file.
    if (argc == 4 && std::strcmp(argv[1], sdtool::kProbeArgument) == 0)
        return sdtool::runProbeProcess(argv[2], argv[3]);
    return sdtool::run(argc, argv);
}
