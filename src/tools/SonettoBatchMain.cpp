// sonetto-batch: converts audio files from the command line (LBatchRun.h).
#include "tools/LBatchRun.h"

int main(int argc, char** argv) {
    return sonetto::LBatchMain(argc, argv);
}
