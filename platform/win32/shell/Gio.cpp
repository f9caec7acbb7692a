/*
 * Loads GIO at run time and hands out the addresses of its functions. Load does its work once and
 * sets g_library only after each name in kFunctions has been found, so a library lacking one of
 * them counts as absent for the life of the process. Symbol looks names up through that handle and
 * aborts when it gets no address, so Load must have returned true first.
 */
#include "platform/win32/shell/Gio.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace platform::gio {

namespace {

// Every GIO function the shell and the registry view call.
constexpr const char* kFunctions[] = {
    "g_app_info_get_commandline", "g_app_info_get_default_for_type", "g_app_info_get_default_for_uri_scheme",
    "g_app_info_get_id", "g_app_info_get_name", "g_app_info_launch_uris", "g_content_type_guess",
    "g_dbus_error_quark", "g_desktop_app_info_get_boolean", "g_desktop_app_info_get_filename",
    "g_desktop_app_info_get_string", "g_desktop_app_info_new", "g_file_get_parent", "g_file_get_uri",
    "g_file_info_get_content_type", "g_file_new_for_path", "g_file_query_file_type", "g_file_query_info",
    "g_io_error_quark",
};

void* g_library = nullptr;

} // namespace

bool Load()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libgio-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        // Checking every name here lets an older library fail at loading, where callers can handle
        // it, rather than abort in Symbol.
        for (const char* name : kFunctions) {
            if (!dlsym(library, name)) {
                dlclose(library);
                return;
            }
        }
        g_library = library;
    });
    return g_library != nullptr;
}

void* Symbol(const char* name)
{
    void* symbol = g_library ? dlsym(g_library, name) : nullptr;
    if (!symbol) {
        // A function missing from the list above: a fault of this layer, not of the desktop.
        (void)std::fprintf(stderr, "GIO function %s called before loading or not listed\n", name);
        std::abort();
    }
    return symbol;
}

} // namespace platform::gio
