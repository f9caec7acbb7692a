#pragma once

// GIO, the desktop's application associations, loaded on the first question rather than with the
// program: links are opened rarely, and the library with what it pulls in takes about a megabyte
// from the start. Its types and constants come from its headers as usual; its functions are
// reached through GIO_FUNCTION(name), and only after platform::gio::Load() has returned true.

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>

namespace platform::gio {

// Loads GIO and checks that every function this layer calls is there; false where it cannot be
// loaded (then the desktop has no associations to offer). Thread-safe; the work is done once.
bool Load();
// The address of a GIO function, once Load() has succeeded.
void* Symbol(const char* name);

template <typename Function>
Function Resolve(const char* name)
{
    return reinterpret_cast<Function>(Symbol(name));
}

} // namespace platform::gio

#define GIO_FUNCTION(name) (platform::gio::Resolve<decltype(&name)>(#name))
