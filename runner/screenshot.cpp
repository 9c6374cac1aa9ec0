// The lazy loader of the screenshot module.
#include "screenshot.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace {

// After the first attempt either both functions are set and failure is empty, or both are null and
// failure holds the reason.
struct Module {
    bool tried = false;
    std::string failure;
    ShotSaveFn save = nullptr;
    ShotCompareFn compare = nullptr;
};

// Reads the link to the running program, so the module is found whatever the working directory is.
// If the link cannot be read, the current folder is used.
std::string ExecutableDir()
{
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

/* Opened once and kept for the life of the process: unloading Qt before exit
   gains nothing and risks its exit handlers. */
const Module& LoadedModule()
{
    static Module module;
    if (module.tried)
        return module;
    // Set before the attempt, so a failed load is not repeated and later calls report the same
    // reason.
    module.tried = true;
    const std::string path = ExecutableDir() + "/brellix_screenshot.so";
    // The path contains a slash, so dlopen skips its library search. RTLD_NOW makes unresolved
    // functions fail here and not in the middle of a run; RTLD_LOCAL keeps the module's symbols
    // out of later lookups.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // Read once into a variable, because dlerror clears the message as it returns it.
        const char* why = dlerror();
        module.failure = "cannot load the screenshot module: " + std::string(why != nullptr ? why : path);
        return module;
    }
    module.save = reinterpret_cast<ShotSaveFn>(dlsym(handle, "BrellixShotSave"));
    module.compare = reinterpret_cast<ShotCompareFn>(dlsym(handle, "BrellixShotCompare"));
    // A module with only one of the two functions is refused whole, so callers never meet a
    // half-usable one.
    if (module.save == nullptr || module.compare == nullptr) {
        module.save = nullptr;
        module.compare = nullptr;
        module.failure = path + " is not a screenshot module";
    }
    return module;
}

} // namespace

int SaveScreenshot(const uint8_t* cells, const std::string& path, std::string& error)
{
    const Module& module = LoadedModule();
    if (module.save == nullptr || module.compare == nullptr) {
        error = module.failure;
        return SHOT_ERROR;
    }
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    std::error_code ignored; /* a folder that cannot be made shows as a failed save */
    // A bare "p2.png" has no folder part, so there is nothing to create.
    if (!folder.empty())
        std::filesystem::create_directories(folder, ignored);
    // Starts empty, so error ends up empty if the module writes no reason.
    char reason[512] = "";
    const int result = module.save(cells, path.c_str(), reason, sizeof reason);
    error = reason;
    return result;
}

int CompareScreenshot(
    const uint8_t* cells, const std::string& golden, const std::string& actualPath, std::string& error)
{
    const Module& module = LoadedModule();
    if (module.save == nullptr || module.compare == nullptr) {
        error = module.failure;
        return SHOT_ERROR;
    }
    char reason[512] = "";
    const int result = module.compare(cells, golden.c_str(), actualPath.c_str(), reason, sizeof reason);
    error = reason;
    // After a difference or an error the file is left alone. Usually there is none to remove, so
    // the result of unlink is ignored.
    if (result == SHOT_DONE)
        unlink(actualPath.c_str()); /* an image of an earlier failure would mislead */
    return result;
}
