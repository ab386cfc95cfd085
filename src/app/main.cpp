#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("kelvano %s\n", KELVANO_VERSION);
        return 0;
    }
    std::fprintf(stderr, "kelvano: no interactive frontend is built yet; use --headless --script FILE\n");
    return 1;
}
