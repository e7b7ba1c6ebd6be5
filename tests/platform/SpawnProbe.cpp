// Started by the tests of StartExternalProgram: writes its arguments, one
// per line, to the file named by its first argument. With "--gate FILE" as
// the next two, it first waits (at most a minute) until FILE exists.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (argc >= 4 && std::strcmp(argv[2], "--gate") == 0) {
        struct stat st {};
        for (int i = 0; i < 6000 && stat(argv[3], &st) != 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Written beside and renamed, so the test never sees half a file.
    const std::string temp = std::string(argv[1]) + ".part";
    FILE* f = std::fopen(temp.c_str(), "w");
    if (f == nullptr) return 1;
    for (int i = 0; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    std::fclose(f);
    return std::rename(temp.c_str(), argv[1]) == 0 ? 0 : 1;
}
