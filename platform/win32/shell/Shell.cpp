// The desktop's side of ShellExecuteW and WinExec. GIO is used here, so this file includes no Qt
// header (Qt's keywords clash with GLib's declarations).

#include "platform/win32/shell/Shell.h"

#include "platform/win32/kernel/CodePage.h"
#include "platform/win32/shell/Gio.h"


#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

// Both calls report success as a value above 32, which leaves the smaller values for error codes.
constexpr UINT kShellSuccess = 42;
constexpr UINT kWinExecSuccess = 33;

// An empty function means that no handler is set, and ShellExecuteW then turns to the desktop.
std::function<UINT(const platform::ShellExecuteRequest&)>& shellHandler()
{
    static std::function<UINT(const platform::ShellExecuteRequest&)> handler;
    return handler;
}

platform::ProcessLauncher& processLauncher()
{
    static platform::ProcessLauncher launcher;
    return launcher;
}

// The length is tested first because a view need not end in NUL and the comparison must not read
// past it.
bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && g_ascii_strncasecmp(text.data(), prefix.data(), prefix.size()) == 0;
}

// A URI scheme: a letter, then letters, digits, '+', '-' or '.', then ':'. One letter before the
// colon is a drive, not a scheme.
bool hasScheme(std::string_view text)
{
    if (text.empty() || !g_ascii_isalpha(text[0]))
        return false;
    // For mailto:x the loop stops at 6, on the colon, and the text has a scheme. For C:\x it stops
    // at 1, below the two characters asked for, so the text can still be a path.
    size_t i = 1;
    while (i < text.size() && (g_ascii_isalnum(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.'))
        ++i;
    return i >= 2 && i < text.size() && text[i] == ':';
}

bool isMailAddress(std::string_view text)
{
    // There must be exactly one @ with text on both sides of it. The characters refused below are
    // signs of a phrase, a path or a scheme.
    const size_t at = text.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == text.size() || text.find('@', at + 1) != std::string_view::npos)
        return false;
    return text.find_first_of(" \t/\\:") == std::string_view::npos;
}

// GIO and spawn failures as the shell's codes.
UINT shellCodeForError(const GError* error)
{
    // A failure that brings no error object still needs a code, and the lines below read through
    // the pointer.
    if (!error)
        return SE_ERR_ASSOCINCOMPLETE;
    // GLib is called directly, so its spawn domain can be named by its macro. The GIO and D-Bus
    // domains below are fetched through the loader, because their macros would call the library
    // directly.
    if (error->domain == G_SPAWN_ERROR) {
        switch (error->code) {
        case G_SPAWN_ERROR_NOENT:
            return SE_ERR_FNF;
        case G_SPAWN_ERROR_NOTDIR:
        case G_SPAWN_ERROR_LOOP:
        case G_SPAWN_ERROR_NAMETOOLONG:
            return SE_ERR_PNF;
        case G_SPAWN_ERROR_ACCES:
        case G_SPAWN_ERROR_PERM:
        case G_SPAWN_ERROR_ISDIR:
            return SE_ERR_ACCESSDENIED;
        case G_SPAWN_ERROR_NOMEM:
        case G_SPAWN_ERROR_TOO_BIG:
        case G_SPAWN_ERROR_MFILE:
        case G_SPAWN_ERROR_NFILE:
        case G_SPAWN_ERROR_FORK:
            return SE_ERR_OOM;
        case G_SPAWN_ERROR_NOEXEC:
            return ERROR_BAD_FORMAT;
        case G_SPAWN_ERROR_LIBBAD:
            return SE_ERR_DLLNOTFOUND;
        case G_SPAWN_ERROR_TXTBUSY:
            return SE_ERR_SHARE;
        default:
            return SE_ERR_ASSOCINCOMPLETE;
        }
    }
    if (error->domain == GIO_FUNCTION(g_io_error_quark)()) {
        switch (error->code) {
        case G_IO_ERROR_NOT_FOUND:
            return SE_ERR_FNF;
        case G_IO_ERROR_NOT_DIRECTORY:
            return SE_ERR_PNF;
        case G_IO_ERROR_PERMISSION_DENIED:
            return SE_ERR_ACCESSDENIED;
        case G_IO_ERROR_BUSY:
            return SE_ERR_SHARE;
        case G_IO_ERROR_TIMED_OUT:
            return SE_ERR_DDETIMEOUT;
        case G_IO_ERROR_NO_SPACE:
        case G_IO_ERROR_TOO_MANY_OPEN_FILES:
            return SE_ERR_OOM;
        default:
            return SE_ERR_ASSOCINCOMPLETE;
        }
    }
    if (error->domain == GIO_FUNCTION(g_dbus_error_quark)()) {
        // D-Bus activation takes the place of the DDE conversation that opens a document on Windows.
        if (error->code == G_DBUS_ERROR_TIMEOUT || error->code == G_DBUS_ERROR_TIMED_OUT || error->code == G_DBUS_ERROR_NO_REPLY)
            return SE_ERR_DDETIMEOUT;
        return SE_ERR_DDEFAIL;
    }
    return SE_ERR_ASSOCINCOMPLETE;
}

// The code for a file that cannot be looked at: missing file, missing folder, or no permission.
UINT shellCodeForFile(GFile* file, const GError* error)
{
    // Not found has two meanings for a shell caller, so the parent folder is looked up: for /a/b
    // with /a present the file is missing, and without /a the path is. A file that has no parent
    // counts as having its folder.
    if (error && error->domain == GIO_FUNCTION(g_io_error_quark)() && error->code == G_IO_ERROR_NOT_FOUND) {
        GFile* parent = GIO_FUNCTION(g_file_get_parent)(file);
        const bool folderExists = !parent || GIO_FUNCTION(g_file_query_file_type)(parent, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY;
        if (parent)
            g_object_unref(parent);
        return folderExists ? SE_ERR_FNF : SE_ERR_PNF;
    }
    return shellCodeForError(error);
}

UINT launch(GAppInfo* app, const std::string& uri)
{
    // The list is one node on the stack that points at the characters of uri, so nothing of it
    // needs freeing, and uri must last for the call.
    GList uris = { const_cast<char*>(uri.c_str()), nullptr, nullptr };
    GError* error = nullptr;
    const bool launched = GIO_FUNCTION(g_app_info_launch_uris)(app, &uris, nullptr, &error);
    const UINT code = launched ? kShellSuccess : shellCodeForError(error);
    if (error)
        g_error_free(error);
    return code;
}

UINT openUri(const std::string& uri)
{
    if (!platform::gio::Load())
        return SE_ERR_NOASSOC;
    char* scheme = g_uri_parse_scheme(uri.c_str());
    if (!scheme)
        return SE_ERR_FNF;
    // Schemes ignore letter case, so HTTP and http must find the same application. Only the lookup
    // key is lowered; the URI itself is launched as given.
    char* lowered = g_ascii_strdown(scheme, -1);
    GAppInfo* app = GIO_FUNCTION(g_app_info_get_default_for_uri_scheme)(lowered);
    g_free(lowered);
    g_free(scheme);
    if (!app)
        return SE_ERR_NOASSOC;
    const UINT code = launch(app, uri);
    g_object_unref(app);
    return code;
}

UINT openPath(const std::string& path, const std::wstring& directory)
{
    if (!platform::gio::Load())
        return SE_ERR_NOASSOC;
    std::string full = path;
    // A relative path is resolved against the caller's directory. Without one it stays relative,
    // and GIO takes it from the current directory of the process.
    if (!g_path_is_absolute(path.c_str()) && !directory.empty()) {
        char* joined = g_build_filename(platform::ToUtf8(directory).c_str(), path.c_str(), nullptr);
        full = joined;
        g_free(joined);
    }
    GFile* file = GIO_FUNCTION(g_file_new_for_path)(full.c_str());
    GError* error = nullptr;
    // This query is also the test that the file exists and can be examined. When it gives no info
    // it sets the error, which is turned into a code before it is freed.
    GFileInfo* info = GIO_FUNCTION(g_file_query_info)(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, &error);
    if (!info) {
        const UINT code = shellCodeForFile(file, error);
        g_error_free(error);
        g_object_unref(file);
        return code;
    }
    const char* contentType = GIO_FUNCTION(g_file_info_get_content_type)(info);
    // The content type belongs to info, so the application is looked up before info is released.
    GAppInfo* app = contentType ? GIO_FUNCTION(g_app_info_get_default_for_type)(contentType, FALSE) : nullptr;
    g_object_unref(info);
    UINT code = SE_ERR_NOASSOC;
    if (app) {
        // The launch takes URIs, so the path is turned into one, which also escapes blanks and
        // other special characters.
        char* uri = GIO_FUNCTION(g_file_get_uri)(file);
        code = launch(app, uri);
        g_free(uri);
        g_object_unref(app);
    }
    g_object_unref(file);
    return code;
}

UINT desktopShellExecute(const platform::ShellExecuteRequest& request)
{
    // Only the open verb has a handler on this desktop.
    if (!request.operation.empty() && g_ascii_strcasecmp(platform::ToUtf8(request.operation).c_str(), "open") != 0)
        return SE_ERR_NOASSOC;
    if (request.file.empty())
        return SE_ERR_FNF;
    // A path is opened by the content type of its file, any other target by its scheme alone. The
    // directory therefore matters only for paths.
    const platform::ShellTarget target = platform::CompleteShellTarget(platform::ToUtf8(request.file));
    return target.isPath ? openPath(target.text, request.directory) : openUri(target.text);
}

// A failed start of a program as WinExec's code.
UINT winExecCodeForErrno(int error, const std::string& program)
{
    switch (error) {
    case ENOENT: {
        // A missing program in an existing folder is a missing file; a missing folder is a missing path.
        const size_t slash = program.rfind('/');
        // A bare name was searched for on the PATH, and a slash at 0 puts the program in the root
        // folder, which exists. Either way it is the file that is missing.
        if (slash == std::string::npos || slash == 0)
            return ERROR_FILE_NOT_FOUND;
        struct stat folder {};
        // For /opt/x/run this is /opt/x.
        const std::string directory = program.substr(0, slash);
        return stat(directory.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    case ENOTDIR:
    case ELOOP:
    case ENAMETOOLONG:
        return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR:
    case ETXTBSY:
        return ERROR_ACCESS_DENIED;
    case ENOEXEC:
    case ELIBBAD:
        return ERROR_BAD_FORMAT;
    default:
        // WinExec's value for a lack of memory or resources, given here for any error without a
        // closer code.
        return 0;
    }
}

// Starts the program directly: no shell, stdin from /dev/null, no descriptors of ours beyond the
// standard three, default signal handling, and a session of its own, as a program started on
// Windows is independent of its starter. glibc reports a failed exec as posix_spawn's result.
UINT spawnProcess(const std::vector<std::string>& argv)
{
    // A blank command line splits into no arguments, and one that begins with an empty pair of
    // quotes gives an empty program name. Neither names anything to start.
    if (argv.empty() || argv.front().empty())
        return ERROR_FILE_NOT_FOUND;
    // The pointers lead into the strings of argv, which must stay unchanged until the spawn
    // returns. The list ends in a null pointer, as exec requires.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals pass through exec to the new program. The empty mask unblocks
    // them all, and the full set puts each back to its default action.
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The mask and the default set count only because their flags are named here; the new session
    // needs just its flag.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);

    pid_t pid = 0;
    // The PATH is searched when the program name has no slash. The error comes back as the result
    // and not in errno.
    const int error = posix_spawnp(&pid, args.front(), &actions, &attributes, args.data(), environ);
    // Both objects are released before the result is examined, so the failure path frees them too.
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return winExecCodeForErrno(error, argv.front());
    // The started program outlives nothing of ours; its exit status is collected off the UI thread
    // so that it leaves no zombie behind.
    std::thread([pid] {
        int status = 0;
        // A wait that a signal interrupts is tried again; any other failure ends the thread. The
        // pid is captured by value because spawnProcess may have returned by then.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return kWinExecSuccess;
}

} // namespace

namespace platform {

void SetShellExecuteHandler(std::function<UINT(const ShellExecuteRequest&)> handler)
{
    shellHandler() = std::move(handler);
}

void SetProcessLauncher(ProcessLauncher launcher)
{
    processLauncher() = std::move(launcher);
}

ShellTarget CompleteShellTarget(std::string_view target)
{
    if (hasScheme(target))
        return { std::string(target), false };
    if (startsWithNoCase(target, "www."))
        return { "http://" + std::string(target), false };
    if (startsWithNoCase(target, "ftp."))
        return { "ftp://" + std::string(target), false };
    if (isMailAddress(target))
        return { "mailto:" + std::string(target), false };
    return { std::string(target), true };
}

} // namespace platform

HINSTANCE ShellExecuteW(HWND, LPCWSTR operation, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int showCommand)
{
    platform::ShellExecuteRequest request;
    request.operation = operation ? operation : L"";
    request.file = file ? file : L"";
    request.parameters = parameters ? parameters : L"";
    request.directory = directory ? directory : L"";
    request.showCommand = showCommand;
    // Null strings have become empty ones by now, so neither side has to test for null. A handler
    // that is set takes the whole request, and the desktop is not asked.
    const UINT code = shellHandler() ? shellHandler()(request) : desktopShellExecute(request);
    // The code travels as the value of the handle, which callers compare with 32 and never use as
    // a module.
    return reinterpret_cast<HINSTANCE>(static_cast<uintptr_t>(code));
}

UINT WinExec(const char* commandLine, UINT)
{
    const std::string_view line = commandLine ? commandLine : "";
    const std::vector<std::string> argv = platform::SplitCommandLine(line);
    // A launcher gets the raw line beside its split form, and its result is returned unchanged.
    // The raw line is only a view of the caller's text, so a launcher that keeps it must copy it.
    if (processLauncher())
        return processLauncher()(line, argv);
    return spawnProcess(argv);
}
