#pragma once

#include <memory>

#include <glib-object.h>

namespace host {

// One owned reference of a GObject, released when the owner goes away, on every path.
struct ObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
template <typename T>
using ObjectPtr = std::unique_ptr<T, ObjectUnref>;

// Keeps a borrowed object alive with a reference of its own.
template <typename T>
ObjectPtr<T> hold(T* borrowed) {
    if (borrowed != nullptr) g_object_ref(borrowed);
    return ObjectPtr<T>(borrowed);
}

// The same for the GLib types that are not GObjects (GBytes, GVariant, GError, gchar*, ...).
template <auto Release>
struct GlibRelease {
    template <typename T>
    void operator()(T* value) const {
        Release(value);
    }
};
template <typename T, auto Release>
using GlibPtr = std::unique_ptr<T, GlibRelease<Release>>;

using TextPtr = GlibPtr<gchar, g_free>;

} // namespace host
