// The program's entry; everything else lives in run(), which tests also call.
#include "commands.h"

int main(int argc, char** argv) {
    return sdtool::run(argc, argv);
}
