// The lazy loader of the screenshot module, and the files of screenshots.
#include "scenario/screenshot.h"

#include <dlfcn.h>

#include <cerrno>

#include <filesystem>
#include <system_error>

#include "module/lcd_look.h"
#include "scenario/file_io.h"

namespace {

// The outcome of the single load attempt. A null draw means the module cannot be used and failure
// holds the reason; draw and compare are either both set or both null, so testing draw covers
// both.
struct Module {
    bool tried = false;
    std::string failure;
    ShotDrawFn draw = nullptr;
    ShotCompareFn compare = nullptr;
    ShotEncodeArgbFn encodeArgb = nullptr; /* optional: only the module look needs them */
    ShotCompareArgbFn compareArgb = nullptr;
};

/* Opened once and kept for the life of the process: unloading Qt before exit
   gains nothing and risks its exit handlers. */
const Module& LoadedModule()
{
    static Module module;
    if (module.tried)
        return module;
    // Set before the attempt, so a failure is kept as well: each later screenshot gets the same
    // reason without a new search.
    module.tried = true;
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    // If the link could not be read, the empty string is passed on; it is no absolute path, so the
    // list comes back empty and the branch below reports the error.
    const std::vector<std::string> paths = ScreenshotModulePaths(error ? std::string() : self.string());
    if (paths.empty()) {
        module.failure = "cannot load the screenshot module: the folder of "
            + std::string(program_invocation_short_name) + " is unknown ("
            + (error ? error.message() : std::string("no path")) + ")";
        return module;
    }
    std::string path;
    // The first candidate that exists is final: if it then fails to load, the second is not tried.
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
    // RTLD_NOW resolves the module's undefined functions here, so a missing one is reported as a
    // load failure instead of ending the process at a later call. RTLD_LOCAL keeps its symbols
    // from serving libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        // dlerror may return null, from which no std::string can be built; the path then stands in
        // for the reason.
        const char* why = dlerror();
        module.failure = "cannot load the screenshot module: " + std::string(why != nullptr ? why : path);
        return module;
    }
    module.draw = reinterpret_cast<ShotDrawFn>(dlsym(handle, "BrellixShotDraw"));
    module.compare = reinterpret_cast<ShotCompareFn>(dlsym(handle, "BrellixShotCompare"));
    module.encodeArgb = reinterpret_cast<ShotEncodeArgbFn>(dlsym(handle, "BrellixShotEncodeArgb"));
    module.compareArgb = reinterpret_cast<ShotCompareArgbFn>(dlsym(handle, "BrellixShotCompareArgb"));
    // With one of the two missing, both are cleared, which keeps the rule that Usable relies on
    // when it tests draw alone.
    if (module.draw == nullptr || module.compare == nullptr) {
        module.draw = nullptr;
        module.compare = nullptr;
        module.failure = path + " is not a screenshot module";
    }
    return module;
}

// The ShotPngFn given to the module, with context pointing at the caller's std::string. The bytes
// are copied by size, since a PNG contains zero bytes, so the module may release its buffer after
// the call.
void KeepPng(void* context, const char* png, size_t size)
{
    static_cast<std::string*>(context)->assign(png, size);
}

/* The module's functions for the look of panel, or why there are none. */
bool Usable(const Module& module, const ShotPanel& panel, std::string& error)
{
    if (module.draw == nullptr) {
        error = module.failure;
        return false;
    }
    // A module without the ARGB functions still serves the classic look, so their absence is an
    // error just for a panel that carries an image.
    if (panel.argb != nullptr && (module.encodeArgb == nullptr || module.compareArgb == nullptr)) {
        error = "the screenshot module cannot take the module look (it has no BrellixShotEncodeArgb)";
        return false;
    }
    return true;
}

} // namespace

std::vector<std::string> CompanionPaths(const std::string& executable, const std::string& name)
{
    // A relative path would be searched from the current folder, so it yields no candidates. For
    // "/a/bin/run" and "m.so" the first is "/a/bin/m.so"; in the second, lexically_normal folds
    // any ".." by text alone.
    const std::filesystem::path self(executable);
    if (!self.is_absolute() || !self.has_parent_path())
        return {};
    const std::filesystem::path folder = self.parent_path();
    return {(folder / name).string(), (folder / BRELLIX_MODULE_DIR / name).lexically_normal().string()};
}

int SaveScreenshot(const ShotPanel& panel, const std::string& path, std::string& error)
{
    const Module& module = LoadedModule();
    if (!Usable(module, panel, error))
        return SHOT_ERROR;
    std::string png;
    char reason[512] = "";
    const int drawn = panel.argb != nullptr
        ? module.encodeArgb(panel.argb, panel.width, panel.height, KeepPng, &png, reason, sizeof reason)
        : module.draw(panel.cells, KeepPng, &png, reason, sizeof reason);
    if (drawn != SHOT_DONE) {
        error = reason;
        return SHOT_ERROR;
    }
    // The file is touched only once the whole PNG is in memory, so a failed drawing leaves an
    // earlier image at path as it was.
    return WriteIntoFolder(path, png, error) ? SHOT_DONE : SHOT_ERROR;
}

int CompareScreenshot(
    const ShotPanel& panel, const std::string& golden, const std::string& actualPath, std::string& error)
{
    const Module& module = LoadedModule();
    if (!Usable(module, panel, error))
        return SHOT_ERROR;
    std::string expected;
    if (!ReadRegularFile(golden, expected, error)) {
        error = golden + ": " + error;
        return SHOT_ERROR;
    }
    std::string actual;
    char reason[512] = "";
    const int result = panel.argb != nullptr ? module.compareArgb(panel.argb, panel.width, panel.height,
                           expected.data(), expected.size(), golden.c_str(), KeepPng, &actual, reason, sizeof reason)
                                             : module.compare(panel.cells, expected.data(), expected.size(),
                                                 golden.c_str(), KeepPng, &actual, reason, sizeof reason);
    error = reason;
    if (result == SHOT_DONE)
        RemoveRegularFile(actualPath); /* an image of an earlier failure would mislead */
    // SHOT_ERROR leaves here too: nothing is written, and an actual image from an earlier run
    // stays, since no comparison took place.
    if (result != SHOT_DIFFERS)
        return result;
    std::string why;
    if (!WriteIntoFolder(actualPath, actual, why)) {
        // A difference whose image cannot be written turns into SHOT_ERROR, with both reasons in
        // error; TakeScreenshot then reports the step as Broken, not Failed.
        error += "; " + why;
        return SHOT_ERROR;
    }
    error += "; the actual image is " + actualPath;
    return SHOT_DIFFERS;
}
