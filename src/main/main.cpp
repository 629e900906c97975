// glimmark: the desktop game. Everything but this entry point lives in libraries (see app_bootstrap.h).
#include "main/app_bootstrap.h"

int main(int argc, char** argv) {
    return Quillmoor::Main::Main(argc, argv);
}
