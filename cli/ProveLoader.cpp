// --prove in a build with Arb: loads the proof module on first use, from the install's
// own folders only (as --plot loads its drawing), so that a plain integration never pays
// for loading Arb, FLINT and GMP.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "cli/ProveModule.h"
#include "cli/Proving.h"
#include "platform/Cp1250.h"
#include "platform/Exceptions.h"

namespace quadint::cli {
namespace {

using ProveEntry = decltype(&quadint_prove_run);

std::string& ModuleOverride() {
    static std::string path;
    return path;
}

// Beside the drawing module, relative to the running program (QUADINT_MODULE_DIR: from
// the programs' folder to the modules'), found through /proc/self/exe, never through the
// working folder or the environment.
std::string ModulePath() {
    if (!ModuleOverride().empty()) return ModuleOverride();
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        throw platform::Exception("quadint-cli: --prove cannot find its own program file: " +
                                  error.message());
    return (program.parent_path() / QUADINT_MODULE_DIR / "quadint-prove.so")
        .lexically_normal()
        .string();
}

// Loaded once and kept for the life of the process.
ProveEntry LoadEntry() {
    static ProveEntry entry = nullptr;
    if (entry) return entry;
    const std::string path = ModulePath();
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        const char* why = dlerror();
        throw platform::Exception(platform::Utf8ToCp1250(
            "quadint-cli: --prove cannot load its proof module: " + std::string(why ? why : path)));
    }
    entry = reinterpret_cast<ProveEntry>(dlsym(module, kProveEntryName));
    if (!entry)
        throw platform::Exception(
            platform::Utf8ToCp1250("quadint-cli: --prove found no proof in " + path));
    return entry;
}

}  // namespace

void UseProveModule(const std::string& path) {
    ModuleOverride() = path;
}

proof::ProofResult RunProof(std::string_view formula, const FieldTexts& fields,
                            char decimalSeparator, const proof::ProofOptions& options,
                            const SetGaugeFn& gauge) {
    proof::ProofResult result;
    std::string error;
    if (!LoadEntry()(formula, fields, decimalSeparator, options, gauge, result, error))
        throw platform::Exception(error);
    return result;
}

}  // namespace quadint::cli
