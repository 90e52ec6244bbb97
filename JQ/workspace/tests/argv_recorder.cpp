// Started as an external tool by the tests: writes each argument on a line of
// its own to "argv.txt" in its working folder.

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    std::ofstream out("argv.txt.part", std::ios::binary);
    for (int i = 1; i < argc; ++i) {
        out << argv[i] << '\n';
    }
    out.close();
    // Appears whole or not at all.
    return std::rename("argv.txt.part", "argv.txt");
}
