#pragma once

#include <string>

// Loading a library by name at run time (dlopen), behind a table so that tests
// can stand in for the system loader.
struct DynamicLoader {
    void* (*open)(const char* path);                   // nullptr when it cannot be loaded
    void* (*symbol)(void* library, const char* name);  // nullptr when missing
    void (*close)(void* library);
};

const DynamicLoader& CurrentDynamicLoader();
// Puts `loader` in place (it must outlive its use); nullptr restores the
// system loader.
void SetDynamicLoader(const DynamicLoader* loader);

// The folder of the running executable (/proc/self/exe), ending in "/";
// empty when it cannot be told.
std::string ExecutableFolder();
