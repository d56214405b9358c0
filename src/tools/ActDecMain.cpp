// The "actdec" component: an adapter that runs ffmpeg (LFFmpegAdapter.h).
#include "tools/LFFmpegAdapter.h"

int main(int argc, char** argv) {
    return sonetto::LAdapterMain(sonetto::LAdapter::ActDec, argc, argv);
}
