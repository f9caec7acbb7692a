/*
 * Builds a private desktop on disk and points the process environment at it, so that looking up an
 * application leads to entries whose Exec line runs the recorder. Sandbox() does the work on its
 * first call and hands out the same paths after that. The environment variables are process-wide
 * and stay set, so code that reads them earlier sees the real desktop instead.
 */
#include "platform/tests/DesktopSandbox.h"

#include "platform/tests/Recording.h"

#include <cstdlib>

namespace testsupport {

namespace {

DesktopSandbox makeSandbox()
{
    DesktopSandbox sandbox;
    sandbox.root = MakeTempDirectory("desktop");
    sandbox.out = sandbox.root + "/out";
    WriteFile(sandbox.out + "/.keep", "");
    const std::string data = sandbox.root + "/data";
    const std::string config = sandbox.root + "/config";
    setenv("HOME", (sandbox.root + "/home").c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // The system-wide search path names the same directory as the user's own, which keeps
    // applications installed on the machine out of the lookups.
    setenv("XDG_DATA_DIRS", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("XDG_CONFIG_DIRS", config.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", sandbox.root.c_str(), 1);
    // No session bus: launching does not wait for one.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + sandbox.root + "/no-bus").c_str(), 1);

    const std::string recorder = RecorderPath();
    // The recorder's first argument is the file it records into and the field code comes last, so
    // "browser" with "%u" gives Exec=<recorder> <out>/browser %u.
    auto entry = [&](const char* id, const char* name, const char* out, const char* code, const char* types) {
        WriteFile(data + "/applications/" + id,
                  std::string("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=" + recorder + " " + sandbox.out + "/" + out
                      + " " + code + "\nMimeType=" + types + "\n");
    };
    entry("recbrowser.desktop", "Recording Browser", "browser", "%u", "text/html;");
    entry("recmail.desktop", "Recording Mail", "mail", "%u", "x-scheme-handler/mailto;");
    entry("recweb.desktop", "Recording Web", "web", "%U", "x-scheme-handler/https;");
    entry("recfiles.desktop", "Recording Files", "files", "%f", "text/plain;");
    // These entries carry no MimeType, so no type leads to them. The body supplies Name and Exec
    // and must end its own last line.
    auto hidden = [&](const char* id, const std::string& body) {
        WriteFile(data + "/applications/" + id, "[Desktop Entry]\nType=Application\nNoDisplay=true\n" + body);
    };
    // The text is joined, not formatted, so %%x reaches the file with both percent signs; in an
    // Exec line that pair stands for one literal percent.
    hidden("conv-quoted.desktop", "Name=Quoted\nExec=\"" + recorder + "\" \"two words\" --flag=%%x %u\n");
    hidden("conv-codes.desktop", "Name=Rec Name\nIcon=linkicon\nExec=" + recorder + " %i --name=%c %k --url=%u %d %F\n");
    hidden("conv-noicon.desktop", "Name=No Icon\nExec=" + recorder + " %i %u\n");
    hidden("conv-nofile.desktop", "Name=No File\nExec=" + recorder + " --version\n");
    hidden("conv-terminal.desktop", "Name=In Terminal\nTerminal=true\nExec=" + recorder + " --in-terminal %f\n");
    WriteFile(config + "/mimeapps.list",
              "[Default Applications]\ntext/html=recbrowser.desktop\nx-scheme-handler/mailto=recmail.desktop\n"
              "x-scheme-handler/https=recweb.desktop\ntext/plain=recfiles.desktop\n");
    return sandbox;
}

} // namespace

const DesktopSandbox& Sandbox()
{
    // The static's initialisation runs once even if threads race here, and the reference stays
    // valid until the process exits.
    static const DesktopSandbox sandbox = makeSandbox();
    return sandbox;
}

} // namespace testsupport
