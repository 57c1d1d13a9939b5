// velmor-batch: the headless program. Runs command-line jobs and command scripts with no display.
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("velmor-batch 0.1\n");
        return 0;
    }
    std::printf("usage: velmor-batch [options] [files...]\n");
    return 0;
}
