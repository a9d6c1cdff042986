#include <cstdio>
#include <cstring>

// Measures the goals that unit tests never time: one mode per measured path.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: plomvex-bench MODE [options]\n");
        return 2;
    }
    std::fprintf(stderr, "plomvex-bench: unknown mode %s\n", argv[1]);
    return 2;
}
