// The lazy loader of the screenshot module, and the files of screenshots.
#include "scenario/screenshot.h"

#include <dlfcn.h>

#include <cerrno>

#include <filesystem>
#include <system_error>

#include "scenario/file_io.h"

namespace {

struct Module {
    bool tried = false;
    std::string failure;
    ShotDrawFn draw = nullptr;
    ShotCompareFn compare = nullptr;
};

/* Opened once and kept for the life of the process: unloading Qt before exit
   gains nothing and risks its exit handlers. */
const Module& LoadedModule()
{
    static Module module;
    if (module.tried)
        return module;
    module.tried = true;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::vector<std::string> paths = ScreenshotModulePaths(error ? std::string() : self.string());
    if (paths.empty()) {
        module.failure = "cannot load the screenshot module: the folder of "
            + std::string(program_invocation_short_name) + " is unknown ("
            + (error ? error.message() : std::string("no path")) + ")";
        return module;
    }
    std::string path;
    for (const std::string& candidate : paths) {
        std::error_code unreadable; /* a folder that cannot be searched holds no module for us */
        if (std::filesystem::exists(candidate, unreadable)) {
            path = candidate;
            break;
        }
    }
    if (path.empty()) {
        module.failure
            = "cannot load the screenshot module: neither " + paths.front() + " nor " + paths.back() + " exists";
        return module;
    }
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        module.failure = "cannot load the screenshot module: " + std::string(why != nullptr ? why : path);
        return module;
    }
    module.draw = reinterpret_cast<ShotDrawFn>(dlsym(handle, "BrellixShotDraw"));
    module.compare = reinterpret_cast<ShotCompareFn>(dlsym(handle, "BrellixShotCompare"));
    if (module.draw == nullptr || module.compare == nullptr) {
        module.draw = nullptr;
        module.compare = nullptr;
        module.failure = path + " is not a screenshot module";
    }
    return module;
}

void KeepPng(void* context, const char* png, size_t size)
{
    static_cast<std::string*>(context)->assign(png, size);
}

} // namespace

std::vector<std::string> CompanionPaths(const std::string& executable, const std::string& name)
{
    const std::filesystem::path self(executable);
    if (!self.is_absolute() || !self.has_parent_path())
        return {};
    const std::filesystem::path folder = self.parent_path();
    return {(folder / name).string(), (folder / BRELLIX_MODULE_DIR / name).lexically_normal().string()};
}

int SaveScreenshot(const uint8_t* cells, const std::string& path, std::string& error)
{
    const Module& module = LoadedModule();
    if (module.draw == nullptr) {
        error = module.failure;
        return SHOT_ERROR;
    }
    std::string png;
    char reason[512] = "";
    if (module.draw(cells, KeepPng, &png, reason, sizeof reason) != SHOT_DONE) {
        error = reason;
        return SHOT_ERROR;
    }
    return WriteIntoFolder(path, png, error) ? SHOT_DONE : SHOT_ERROR;
}

int CompareScreenshot(
    const uint8_t* cells, const std::string& golden, const std::string& actualPath, std::string& error)
{
    const Module& module = LoadedModule();
    if (module.compare == nullptr) {
        error = module.failure;
        return SHOT_ERROR;
    }
    std::string expected;
    if (!ReadRegularFile(golden, expected, error)) {
        error = golden + ": " + error;
        return SHOT_ERROR;
    }
    std::string actual;
    char reason[512] = "";
    const int result = module.compare(
        cells, expected.data(), expected.size(), golden.c_str(), KeepPng, &actual, reason, sizeof reason);
    error = reason;
    if (result == SHOT_DONE)
        RemoveRegularFile(actualPath); /* an image of an earlier failure would mislead */
    if (result != SHOT_DIFFERS)
        return result;
    std::string why;
    if (!WriteIntoFolder(actualPath, actual, why)) {
        error += "; " + why;
        return SHOT_ERROR;
    }
    error += "; the actual image is " + actualPath;
    return SHOT_DIFFERS;
}
