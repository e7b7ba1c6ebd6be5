#pragma once

#include <string>
#include <vector>

// For a target whose inputs are slow (a whole panel per input): puts
// "-max_total_time=<seconds>" in front of libFuzzer's own flags, which it
// reads after LLVMFuzzerInitialize. A run then ends at the suite's number
// of inputs or after that time, whichever comes first; a -max_total_time
// given on the command line (bench/fuzz-long) comes later and wins.
inline void PrependFuzzTimeCap(int* argc, char*** argv, int seconds) {
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    words.assign(*argv, *argv + *argc);
    words.insert(words.begin() + 1, "-max_total_time=" + std::to_string(seconds));
    pointers.clear();
    for (std::string& w : words) pointers.push_back(w.data());
    pointers.push_back(nullptr);
    *argc = int(words.size());
    *argv = pointers.data();
}
